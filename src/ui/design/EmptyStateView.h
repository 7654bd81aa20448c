#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvanta::ui {

class Label;
class PushButton;

// A placeholder centred in all the space it gets: a large light symbol (36, tertiary), a
// title (headline), an optional message (callout, secondary, centred, wrapping) and, only
// when both a title and an action are given, a prominent large button that runs the action.
// At most 320 wide, padding 32, 12 between the parts.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& symbol, const QString& title, std::optional<QString> message = std::nullopt,
                   std::optional<QString> actionTitle = std::nullopt, std::function<void()> action = nullptr,
                   QWidget* parent = nullptr);

    QString title() const;
    // Empty when there is no message line.
    QString message() const;
    // The action button, or null when the view has none.
    PushButton* actionButton() const { return button_; }

private:
    Label* title_;
    Label* message_ = nullptr;
    PushButton* button_ = nullptr;
};

}  // namespace orvanta::ui
