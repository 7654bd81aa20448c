#pragma once

#include <QPainterPath>
#include <QRectF>

#include <algorithm>

namespace orvanta::ui {

// The outline of a glass surface: a rounded rectangle of a corner radius, a capsule (ends
// fully round) or a circle, fitted to the rectangle it is given.
struct SurfaceShape {
    enum class Kind { roundedRect, capsule, circle };
    Kind kind = Kind::roundedRect;
    qreal cornerRadius = 0;

    static SurfaceShape roundedRect(qreal cornerRadius) { return {Kind::roundedRect, cornerRadius}; }
    static SurfaceShape capsule() { return {Kind::capsule, 0}; }
    static SurfaceShape circle() { return {Kind::circle, 0}; }

    QPainterPath path(const QRectF& rect) const {
        QPainterPath result;
        switch (kind) {
            case Kind::roundedRect: result.addRoundedRect(rect, cornerRadius, cornerRadius); break;
            case Kind::capsule: {
                const qreal radius = std::min(rect.width(), rect.height()) / 2;
                result.addRoundedRect(rect, radius, radius);
                break;
            }
            case Kind::circle: {
                const qreal side = std::min(rect.width(), rect.height());
                result.addEllipse(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
                break;
            }
        }
        return result;
    }

    bool operator==(const SurfaceShape&) const = default;
};

}  // namespace orvanta::ui
