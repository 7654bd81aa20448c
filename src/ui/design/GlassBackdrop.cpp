#include "ui/design/GlassBackdrop.h"

#include "ui/design/Colors.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanta::ui {

namespace {

constexpr qreal accentOpacity = 0.22;
constexpr qreal accentRadius = 420;
constexpr qreal purpleOpacity = 0.16;
constexpr qreal purpleRadius = 480;

// A 4 × 4 ordered dither, in fractions of one level.
constexpr float bayer[4][4] = {{0.0f / 16, 8.0f / 16, 2.0f / 16, 10.0f / 16},
                               {12.0f / 16, 4.0f / 16, 14.0f / 16, 6.0f / 16},
                               {3.0f / 16, 11.0f / 16, 1.0f / 16, 9.0f / 16},
                               {15.0f / 16, 7.0f / 16, 13.0f / 16, 5.0f / 16}};

}  // namespace

GlassBackdrop::GlassBackdrop(QWidget* parent) : SurfaceHost(parent) {}

QImage GlassBackdrop::render(QSize size, const QPalette& palette, qreal scale) {
    QImage image(size, QImage::Format_RGB32);
    const QColor fill = windowFill(palette);
    const QColor accent = designColor(ColorName::accent, palette);
    const QColor purple = designColor(ColorName::purple, palette);
    const float base[3] = {float(fill.redF()), float(fill.greenF()), float(fill.blueF())};
    const float glowA[3] = {float(accent.redF()), float(accent.greenF()), float(accent.blueF())};
    const float glowB[3] = {float(purple.redF()), float(purple.greenF()), float(purple.blueF())};
    const int width = size.width();
    const int height = size.height();
    const float radiusA = float(accentRadius * scale);
    const float radiusB = float(purpleRadius * scale);
    const QRgb plain = qRgb(fill.red(), fill.green(), fill.blue());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float dyA = float(y);
        const float dyB = float(height - y);
        for (int x = 0; x < width; ++x) {
            // Two radial gradients, linear in the radius, over the fill: the accent from the
            // top-left corner, purple from the bottom-right. Most of a large window lies
            // beyond both and is the plain fill.
            const float dxA = float(x);
            const float dxB = float(width - x);
            const float squareA = dxA * dxA + dyA * dyA;
            const float squareB = dxB * dxB + dyB * dyB;
            const bool inA = squareA < radiusA * radiusA;
            const bool inB = squareB < radiusB * radiusB;
            if (!inA && !inB) {
                line[x] = plain;
                continue;
            }
            const float a = inA ? float(accentOpacity) * (1.0f - std::sqrt(squareA) / radiusA) : 0.0f;
            const float b = inB ? float(purpleOpacity) * (1.0f - std::sqrt(squareB) / radiusB) : 0.0f;
            const float dither = bayer[y & 3][x & 3] - 0.5f;
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                float value = base[c];
                value = value * (1 - a) + glowA[c] * a;
                value = value * (1 - b) + glowB[c] * b;
                channel[c] = std::clamp(int(std::lround(value * 255.0f + dither)), 0, 255);
            }
            line[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

void GlassBackdrop::paint(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    painter.drawImage(rect.topLeft(), render(rect.size().toSize(), palette));
}

void GlassBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QWidget* top = window();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(top->size()) * ratio).toSize();
    if (cached_.size() != pixels || cachedPalette_ != palette()) {
        cached_ = render(pixels, palette(), ratio);
        cached_.setDevicePixelRatio(ratio);
        cachedPalette_ = palette();
    }
    // The part of the window's backdrop that lies under this widget.
    painter.drawImage(QPointF(-mapTo(top, QPoint(0, 0))), cached_);
    paintCasterShadows(painter);
}

void GlassBackdrop::moveEvent(QMoveEvent* event) {
    SurfaceHost::moveEvent(event);
    update();
}

void GlassBackdrop::showEvent(QShowEvent* event) {
    SurfaceHost::showEvent(event);
    // A window that grows moves its far glow, also over a backdrop whose own size stays.
    if (QWidget* top = window(); top != this && top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
}

bool GlassBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) update();
    return SurfaceHost::eventFilter(watched, event);
}

}  // namespace orvanta::ui
