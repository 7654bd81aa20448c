#pragma once

#include "ui/design/Colors.h"
#include "ui/design/SurfaceHost.h"

#include <optional>

namespace orvanta::ui {

// A container standing on the design's glass: the layered surface (GlassPainter.h) in its
// shape, with an optional tint, and its shadow on the host below. It takes the size of its
// content; give it a layout with the padding you need. Surfaces inside it cast their
// shadows onto it.
class GlassSurface : public SurfaceHost, public ShadowCaster {
    Q_OBJECT
public:
    explicit GlassSurface(SurfaceShape shape, std::optional<ColorName> tint = std::nullopt, QWidget* parent = nullptr);

    // The glassPanel form: a rounded rectangle, not interactive.
    static GlassSurface* panel(qreal cornerRadius, std::optional<ColorName> tint = std::nullopt,
                               QWidget* parent = nullptr);

    void setTint(std::optional<ColorName> tint);
    std::optional<ColorName> tint() const { return tint_; }
    SurfaceShape surfaceShape() const override { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SurfaceShape shape_;
    std::optional<ColorName> tint_;
};

}  // namespace orvanta::ui
