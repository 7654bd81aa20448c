#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvanta::ui {

// The small "Rename Device" alert: a field with the placeholder "Device name" and the
// buttons "Save" (the default) and "Cancel". Its title is also drawn inside it, as window
// managers often hide a dialog's title.
class RenameDialog : public QDialog {
    Q_OBJECT
public:
    RenameDialog(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* field_;
    QPushButton* save_;
    QPushButton* cancel_;
};

}  // namespace orvanta::ui
