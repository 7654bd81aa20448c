#include "ui/design/GlassPainter.h"

#include "ui/design/Colors.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace orvanta::ui {

namespace {

// One horizontal and one vertical pass of a box blur over the alpha of a premultiplied image
// whose colour is black, so alpha is all there is to blur.
void boxBlurAlpha(QImage& image, int radius) {
    const int width = image.width();
    const int height = image.height();
    const int window = 2 * radius + 1;
    std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
    auto pass = [&](bool horizontal) {
        const int length = horizontal ? width : height;
        const int count = horizontal ? height : width;
        for (int i = 0; i < count; ++i) {
            auto pixel = [&](int j) -> QRgb& {
                const int x = horizontal ? j : i;
                const int y = horizontal ? i : j;
                return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
            };
            for (int j = 0; j < length; ++j) line[static_cast<std::size_t>(j)] = qAlpha(pixel(j));
            int sum = 0;
            for (int j = -radius; j <= radius; ++j)
                sum += (j >= 0 && j < length) ? line[static_cast<std::size_t>(j)] : 0;
            for (int j = 0; j < length; ++j) {
                pixel(j) = qRgba(0, 0, 0, sum / window);
                const int out = j - radius;
                const int in = j + radius + 1;
                if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
                if (in < length) sum += line[static_cast<std::size_t>(in)];
            }
        }
    };
    pass(true);
    pass(false);
}

}  // namespace

void GlassPainter::paintSurface(QPainter& painter, const QRectF& rect, const SurfaceShape& shape,
                                const std::optional<QColor>& tint, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath outline = shape.path(rect);
    if (tint) {
        painter.setBrush(withOpacity(*tint, 0.14));
        painter.drawPath(outline);
    }
    painter.setBrush(glassMaterial(palette));
    painter.drawPath(outline);

    // The border lies wholly inside the outline: the shape inset by half the line width.
    const QRectF inset = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    SurfaceShape insetShape = shape;
    if (insetShape.kind == SurfaceShape::Kind::roundedRect)
        insetShape.cornerRadius = std::max<qreal>(0, shape.cornerRadius - 0.5);
    QPen border(QBrush(glassBorderGradient(rect)), 1.0);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(insetShape.path(inset));
    painter.restore();
}

void GlassPainter::paintShadow(QPainter& painter, const QRectF& rect, const SurfaceShape& shape) {
    const QSize size = rect.size().toSize();
    if (size.isEmpty()) return;
    // Three box passes of radius 6 approximate a Gaussian of sigma 7, the blur radius 14.
    constexpr int boxRadius = 6;
    const int margin = 3 * boxRadius + 2;
    const QString key = QStringLiteral("orvanta-shadow:%1x%2:%3:%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(static_cast<int>(shape.kind))
                            .arg(shape.cornerRadius);
    QPixmap shadow;
    if (!QPixmapCache::find(key, &shadow)) {
        QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter shapePainter(&image);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.setPen(Qt::NoPen);
            shapePainter.setBrush(QColor(0, 0, 0, 46));  // 18 %
            shapePainter.drawPath(shape.path(QRectF(margin, margin, size.width(), size.height())));
        }
        for (int pass = 0; pass < 3; ++pass) boxBlurAlpha(image, boxRadius);
        shadow = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, shadow);
    }
    painter.drawPixmap(QPointF(rect.left() - margin, rect.top() - margin + shadowOffsetY), shadow);
}

}  // namespace orvanta::ui
