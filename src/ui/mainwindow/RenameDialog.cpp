#include "ui/mainwindow/RenameDialog.h"

#include "ui/design/Label.h"
#include "ui/design/PushButton.h"
#include "ui/design/TextField.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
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
    cancel_ = new PushButton(QStringLiteral("Cancel"));
    save_ = new PushButton(QStringLiteral("Save"), PushButton::Style::prominent);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    cancel_->setAutoDefault(false);
    // In the order the desktop puts a dialog's buttons, as every dialog of the app does.
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(save_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString RenameDialog::text() const { return field_->text(); }

}  // namespace orvanta::ui
