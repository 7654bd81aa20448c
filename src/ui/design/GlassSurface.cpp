#include "ui/design/GlassSurface.h"

#include "ui/design/GlassPainter.h"

#include <QPainter>

namespace orvanta::ui {

GlassSurface::GlassSurface(SurfaceShape shape, std::optional<ColorName> tint, QWidget* parent)
    : SurfaceHost(parent), ShadowCaster(this), shape_(shape), tint_(tint) {}

GlassSurface* GlassSurface::panel(qreal cornerRadius, std::optional<ColorName> tint, QWidget* parent) {
    return new GlassSurface(SurfaceShape::roundedRect(cornerRadius), tint, parent);
}

void GlassSurface::setTint(std::optional<ColorName> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void GlassSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::optional<QColor> tint = tint_ ? std::optional(designFill(*tint_, palette())) : std::nullopt;
    GlassPainter::paintSurface(painter, rect(), shape_, tint, palette());
    paintCasterShadows(painter);
}

}  // namespace orvanta::ui
