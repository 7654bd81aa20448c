#pragma once

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/SurfaceHost.h"
#include "ui/design/TextStyle.h"

#include <QAbstractButton>

#include <optional>

namespace orvanta::ui {

// A button standing on a glass surface of its own shape (the interactive glass of the design):
// an optional symbol and an optional text, padded as given. The whole shape is the hit area.
// A capsule with a symbol and a text is the scan button; a circle with a symbol alone is the
// round add button.
class GlassButton : public QAbstractButton, public ShadowCaster {
    Q_OBJECT
public:
    GlassButton(SurfaceShape shape, const QString& symbol, const QString& text = {}, QWidget* parent = nullptr);

    void setTextStyle(TextStyle style, QFont::Weight weight = QFont::Normal);
    // Size of the symbol in design points; the text's height when 0.
    void setSymbolSize(int size);
    void setSymbolWeightBold(bool bold);
    void setPadding(int horizontal, int vertical);
    // A fixed size, e.g. 24 × 24 for a circle; empty to size by content.
    void setFixedButtonSize(QSize size);
    void setTint(std::optional<ColorName> tint);
    void setForeground(ColorName color);
    SurfaceShape surfaceShape() const override { return shape_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    ButtonContent content() const;

    SurfaceShape shape_;
    QString symbol_;
    int symbolSize_ = 0;
    bool symbolBold_ = false;
    int paddingX_ = 8;
    int paddingY_ = 5;
    QSize fixedSize_;
    std::optional<ColorName> tint_;
    ColorName foreground_ = ColorName::primary;
};

}  // namespace orvanta::ui
