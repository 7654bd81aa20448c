#include "ui/mainwindow/RemoveConfirmation.h"

#include "ui/design/Label.h"
#include "ui/design/PushButton.h"

#include <QBoxLayout>
#include <QDialogButtonBox>

#include <algorithm>

namespace orvanta::ui {

RemoveConfirmation::RemoveConfirmation(const QString& displayName, QWidget* parent) : QDialog(parent) {
    const QString title = QStringLiteral("Remove ") + displayName + QStringLiteral("?");
    setWindowTitle(title);
    // Laid out as the rename alert is.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    title_ = new Label(title, TextStyle::headline, ColorName::primary);
    title_->setWordWrap(true);
    column->addWidget(title_);
    message_ =
        new Label(QStringLiteral("The profile and bridge settings will be permanently deleted. This can't be undone."),
                  TextStyle::body, ColorName::primary);
    message_->setWordWrap(true);
    column->addWidget(message_);
    // Room that wrapping leaves over goes above the buttons.
    column->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    auto* remove = new PushButton(QStringLiteral("Remove"));
    remove->setRole(PushButton::Role::destructive);
    // Return is Cancel's wherever the focus is, and the focus starts there.
    remove->setAutoDefault(false);
    remove_ = remove;
    cancel_ = new PushButton(QStringLiteral("Cancel"));
    cancel_->setDefault(true);
    buttons->addButton(remove_, QDialogButtonBox::DestructiveRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    // As wide as the longer text needs, up to the 500 pixels past which a message box wraps.
    const QMargins margins = column->contentsMargins();
    const int needed = std::max(title_->fontMetrics().horizontalAdvance(title),
                                message_->fontMetrics().horizontalAdvance(message_->text())) +
                       margins.left() + margins.right();
    setMinimumWidth(std::min(needed, 500));

    connect(remove_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void RemoveConfirmation::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cancel_->setFocus();
}

QString RemoveConfirmation::title() const { return title_->text(); }

QString RemoveConfirmation::message() const { return message_->text(); }

}  // namespace orvanta::ui
