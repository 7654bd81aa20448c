#pragma once

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/TextStyle.h"

#include <QAbstractButton>

namespace orvanta::ui {

// A borderless button: an optional symbol and an optional text in one colour (the accent
// unless told otherwise), dimmed while pressed or disabled; under the pointer a secondary one
// turns primary and any other a shade lighter. The symbol may be turned about its centre.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(const QString& symbol, const QString& text = {}, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setColor(ColorName color);
    ColorName color() const { return color_; }
    void setTextStyle(TextStyle style, QFont::Weight weight = QFont::Normal);
    // Size of the symbol in design points; the text's height when 0.
    void setSymbolSize(int size);
    void setSymbolRotation(qreal degrees);
    qreal symbolRotation() const { return rotation_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ButtonContent content() const;

    QString symbol_;
    ColorName color_ = ColorName::accentText;
    int symbolSize_ = 0;
    qreal rotation_ = 0;
};

}  // namespace orvanta::ui
