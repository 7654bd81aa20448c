#pragma once

#include <QWidget>

namespace orvanta::ui {

class Label;

// A label and a value on one baseline: the label (callout, secondary) on the left, at least
// 16 apart, the value (callout; monospaced, else medium) on the right, selectable, wrapping
// over several lines when long and staying aligned to the right edge.
class FactRow : public QWidget {
    Q_OBJECT
public:
    FactRow(const QString& label, const QString& value, bool monospaced, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString label() const;
    Label* valueLabel() const { return value_; }

private:
    Label* label_;
    Label* value_;
};

}  // namespace orvanta::ui
