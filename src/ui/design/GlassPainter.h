#pragma once

#include "ui/design/SurfaceShape.h"

#include <QColor>
#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;

namespace orvanta::ui {

// Paints the layered glass surface of the design, back to front: the tint at 14 % (nothing
// without a tint), a translucent fill standing in for the ultra-thin material, and a 1-point
// border inside the outline fading from white 50 % at the top to white 6 % at the bottom.
// The shadow is painted separately, by the widget the surface stands on (SurfaceHost.h),
// because it falls outside the surface's own rectangle.
class GlassPainter {
public:
    static void paintSurface(QPainter& painter, const QRectF& rect, const SurfaceShape& shape,
                             const std::optional<QColor>& tint, const QPalette& palette);
    // The surface's shadow: black 18 %, blur radius 14, shifted 6 down. Cached per size and
    // shape, so a list of equal rows blurs once.
    static void paintShadow(QPainter& painter, const QRectF& rect, const SurfaceShape& shape);
    // How far the shadow reaches past the surface's rectangle on each side.
    static constexpr qreal shadowBlur = 14;
    static constexpr qreal shadowOffsetY = 6;
};

}  // namespace orvanta::ui
