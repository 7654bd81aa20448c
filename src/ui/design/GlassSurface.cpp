#include "ui/design/GlassSurface.h"

#include "ui/design/GlassPainter.h"

#include <QPainter>

namespace orvanta::ui {

GlassSurface::GlassSurface(SurfaceShape shape, std::optional<ColorName> tint, QWidget* parent)
    : SurfaceHost(parent), shape_(shape), tint_(tint) {}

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

void GlassSurface::moveEvent(QMoveEvent* event) {
    SurfaceHost::moveEvent(event);
    notifyHost(this);
}

void GlassSurface::resizeEvent(QResizeEvent* event) {
    SurfaceHost::resizeEvent(event);
    notifyHost(this);
}

void GlassSurface::showEvent(QShowEvent* event) {
    SurfaceHost::showEvent(event);
    notifyHost(this);
}

void GlassSurface::hideEvent(QHideEvent* event) {
    SurfaceHost::hideEvent(event);
    notifyHost(this);
}

}  // namespace orvanta::ui
