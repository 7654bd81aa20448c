#include "ui/mainwindow/RenameDialog.h"

#include "ui/design/Label.h"
#include "ui/design/PushButton.h"
#include "ui/design/TextField.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace orvanta::ui {

RenameDialog::RenameDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rename Device"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* title = new Label(QStringLiteral("Rename Device"), TextStyle::headline, ColorName::primary);
    column->addWidget(title);
    field_ = new TextField(text);
    field_->setPlaceholderText(QStringLiteral("Device name"));
    field_->setMinimumWidth(260);
    field_->selectAll();
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new PushButton(QStringLiteral("Cancel"));
    save_ = new PushButton(QStringLiteral("Save"), PushButton::Style::prominent);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString RenameDialog::text() const { return field_->text(); }

}  // namespace orvanta::ui
