#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPushButton;

namespace orvanta::ui {

class Label;

// The question before "Remove": "Remove " and the device's name and "?" in the headline
// style, which is also the window title (window managers often hide a dialog's title), then
// "The profile and bridge settings will be permanently deleted. This can't be undone." and the
// buttons "Remove" (destructive) and "Cancel" (the default, and what Escape presses) in the
// platform's order. The name is plain text. accept() is "Remove"; every other end is Cancel.
class RemoveConfirmation : public QDialog {
    Q_OBJECT
public:
    explicit RemoveConfirmation(const QString& displayName, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    QPushButton* removeButton() const { return remove_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Label* title_;
    Label* message_;
    QPushButton* remove_;
    QPushButton* cancel_;
};

}  // namespace orvanta::ui
