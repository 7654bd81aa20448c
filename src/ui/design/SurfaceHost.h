#pragma once

#include "ui/design/SurfaceShape.h"

#include <QWidget>

namespace orvanta::ui {

// A widget that casts the design's glass shadow: it names its outline, and the SurfaceHost
// it stands on paints the shadow behind it. The caster watches its own widget and has the
// host repaint whenever it moves, resizes, shows or hides, so the shadow follows it.
class ShadowCaster {
public:
    virtual ~ShadowCaster() = default;
    virtual SurfaceShape surfaceShape() const = 0;

protected:
    // `self` is the widget that is this caster.
    explicit ShadowCaster(QWidget* self);
};

// A widget on which glass surfaces stand. A shadow falls outside its surface's rectangle,
// where a Qt widget cannot paint, so the nearest SurfaceHost ancestor paints the shadows of
// the ShadowCasters below it (not those standing on a nearer host) before its children.
// GlassBackdrop, GlassSurface and the content of a scrolling column are hosts.
class SurfaceHost : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceHost(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the shadows of the casters standing on this host.
    void paintCasterShadows(QPainter& painter);
};

}  // namespace orvanta::ui
