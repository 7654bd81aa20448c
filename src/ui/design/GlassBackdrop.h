#pragma once

#include "ui/design/SurfaceHost.h"

#include <QImage>
#include <QPalette>
#include <QPointer>

namespace orvanta::ui {

// The background of a whole window's content: the window fill, an accent glow (22 %, radius
// 420) from the top-left corner and a purple glow (16 %, radius 480) from the bottom-right.
// Put the window's content in it; surfaces on it cast their shadows onto it. The glows are
// laid out on the window, not on the widget, so several backdrops side by side (the sidebar
// and the detail pane) show one backdrop with no seam between them.
class GlassBackdrop : public SurfaceHost {
    Q_OBJECT
public:
    explicit GlassBackdrop(QWidget* parent = nullptr);

    // Paints the backdrop into any rectangle, for widgets that draw it behind themselves.
    static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette);
    // The backdrop as an image of `size` pixels at `scale` pixels a point, the glows dithered
    // so that their faint slopes show no bands on an 8-bit screen.
    static QImage render(QSize size, const QPalette& palette, qreal scale = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage cached_;  // the last render of the whole window, kept while its size and palette stay
    QPalette cachedPalette_;
    QPointer<QWidget> watchedWindow_;
};

}  // namespace orvanta::ui
