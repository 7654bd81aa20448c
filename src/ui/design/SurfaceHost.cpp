#include "ui/design/SurfaceHost.h"

#include "ui/design/GlassPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

namespace {

SurfaceHost* hostOf(const QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* host = qobject_cast<SurfaceHost*>(parent)) return host;
    return nullptr;
}

}  // namespace

void ShadowCaster::notifyHost(QWidget* caster) {
    if (SurfaceHost* host = hostOf(caster)) host->update();
}

SurfaceHost::SurfaceHost(QWidget* parent) : QWidget(parent) {}

void SurfaceHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCasterShadows(painter);
}

void SurfaceHost::paintCasterShadows(QPainter& painter) {
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        auto* caster = dynamic_cast<ShadowCaster*>(widget);
        if (!caster || !widget->isVisibleTo(this) || hostOf(widget) != this) continue;
        const QRect rect(widget->mapTo(this, QPoint(0, 0)), widget->size());
        // Only around the surface: through its translucent fill the shadow would show as a
        // dark band along its inner edges.
        QPainterPath outside;
        outside.addRect(QRectF(this->rect()));
        outside = outside.subtracted(caster->surfaceShape().path(rect));
        painter.save();
        painter.setClipPath(outside);
        GlassPainter::paintShadow(painter, rect, caster->surfaceShape());
        painter.restore();
    }
}

}  // namespace orvanta::ui
