#include "ui/design/SurfaceHost.h"

#include "ui/design/GlassPainter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

namespace {

SurfaceHost* hostOf(const QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* host = qobject_cast<SurfaceHost*>(parent)) return host;
    return nullptr;
}

// Watches its parent, the caster's widget, for what moves the shadow.
class ShadowWatcher : public QObject {
public:
    explicit ShadowWatcher(QWidget* caster) : QObject(caster) { caster->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                if (SurfaceHost* host = hostOf(static_cast<QWidget*>(watched))) host->update();
                break;
            default: break;
        }
        return false;
    }
};

}  // namespace

ShadowCaster::ShadowCaster(QWidget* self) { new ShadowWatcher(self); }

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
