#pragma once

#include "ui/design/Colors.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace orvanta::ui {

// One symbol (Symbols.h) at a size in design points and in a design colour, optionally turned
// about its centre (a chevron pointing right is "chevron.down" turned by -90 degrees).
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(const QString& symbol, int size = 16, ColorName color = ColorName::primary,
                        QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setColor(ColorName color);
    ColorName color() const { return color_; }
    void setRotation(qreal degrees);
    qreal rotation() const { return rotation_; }
    void setSymbolSize(int size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int size_;
    ColorName color_;
    qreal rotation_ = 0;
};

}  // namespace orvanta::ui
