#pragma once

#include "ui/design/Colors.h"
#include "ui/design/TextStyle.h"

#include <QLabel>

namespace orvanta::ui {

// A label in a text style and a design colour, always plain text: outside text (a device's
// name, a host, an error) is never read as markup. Elided labels stay on one line and cut
// what does not fit with "…" instead of widening the window; wrapping labels take the height
// they need. The colour follows light and dark.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& text = {}, TextStyle style = TextStyle::body, ColorName color = ColorName::primary,
                   QWidget* parent = nullptr);

    void setTextStyle(TextStyle style);
    void setTextStyle(TextStyle style, QFont::Weight weight);
    void setMonospaced(TextStyle style);
    void setColor(ColorName color);
    ColorName color() const { return color_; }
    // One line, cut short at the end with "…"; line breaks in the text read as spaces.
    void setElided(bool elided);
    bool isElided() const { return elided_; }
    // The user may select and copy the text.
    void setSelectable(bool selectable);
    // What is drawn: the text, elided to the current width when the label elides.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    ColorName color_;
    bool elided_ = false;
    bool applyingColor_ = false;
};

}  // namespace orvanta::ui
