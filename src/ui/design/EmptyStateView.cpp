#include "ui/design/EmptyStateView.h"

#include "ui/design/Label.h"
#include "ui/design/PushButton.h"
#include "ui/design/SymbolView.h"

#include <QBoxLayout>

namespace orvanta::ui {

EmptyStateView::EmptyStateView(const QString& symbol, const QString& title, std::optional<QString> message,
                               std::optional<QString> actionTitle, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);

    auto* column = new QWidget;
    column->setMaximumWidth(320);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);

    auto* image = new SymbolView(symbol, 36, ColorName::tertiary);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    title_ = new Label(title, TextStyle::headline, ColorName::primary);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    if (message) {
        message_ = new Label(*message, TextStyle::callout, ColorName::secondary);
        message_->setAlignment(Qt::AlignHCenter);
        message_->setWordWrap(true);
        layout->addWidget(message_);
    }
    if (actionTitle && action) {
        layout->addSpacing(4);
        button_ = new PushButton(*actionTitle, PushButton::Style::prominent, PushButton::Size::large);
        connect(button_, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        layout->addWidget(button_, 0, Qt::AlignHCenter);
    }

    auto* centring = new QHBoxLayout;
    centring->addStretch(1);
    centring->addWidget(column, 0);
    centring->addStretch(1);
    outer->addLayout(centring);
    outer->addStretch(1);
}

QString EmptyStateView::title() const { return title_->text(); }

QString EmptyStateView::message() const { return message_ ? message_->text() : QString(); }

}  // namespace orvanta::ui
