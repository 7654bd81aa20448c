#include "ui/sheet/ProviderIcons.h"

#include "ui/design/SymbolDrawing.h"

#include <QPainterPath>

#include <algorithm>
#include <array>

namespace orvanta::ui {
namespace {

// Each glyph on a 24-unit grid, stroked 2 units wide with round ends like the symbols.
void node(QPainter& p, qreal x, qreal y, qreal r = 2.6) {
    const QColor color = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), r, r);
    p.restore();
}

// Three nodes joined in a triangle: a mesh.
void mesh(QPainter& p) {
    const QPointF top(12, 5.5), left(5, 18), right(19, 18);
    p.drawLine(top, left);
    p.drawLine(left, right);
    p.drawLine(right, top);
    for (const QPointF& point : {top, left, right}) node(p, point.x(), point.y(), 3);
}

// Three flat tiers stacked, as seen from above.
void tiers(QPainter& p) {
    for (const qreal y : {6.5, 12.0, 17.5}) {
        QPainterPath plane;
        plane.moveTo(12, y - 3.5);
        plane.lineTo(21, y);
        plane.lineTo(12, y + 3.5);
        plane.lineTo(3, y);
        plane.closeSubpath();
        p.drawPath(plane);
    }
}

// A bird's two wings over the node it watches.
void wings(QPainter& p) {
    QPainterPath path;
    path.moveTo(2.5, 10);
    path.quadTo(7.5, 4, 12, 10.5);
    path.quadTo(16.5, 4, 21.5, 10);
    p.drawPath(path);
    p.drawLine(QPointF(12, 10.5), QPointF(12, 15.5));
    node(p, 12, 18.5);
}

struct Glyph {
    const char* assetName;
    void (*draw)(QPainter&);
};

constexpr std::array glyphs{
    Glyph{"ProviderIcon-Tailscale", mesh},
    Glyph{"ProviderIcon-ZeroTier", tiers},
    Glyph{"ProviderIcon-Netbird", wings},
};

const Glyph* find(const QString& assetName) {
    for (const auto& glyph : glyphs)
        if (assetName == QLatin1String(glyph.assetName)) return &glyph;
    return nullptr;
}

}  // namespace

bool ProviderIcons::has(const QString& assetName) { return find(assetName) != nullptr; }

bool ProviderIcons::paint(QPainter& painter, const QRectF& rect, const QString& assetName, const QColor& color) {
    const Glyph* glyph = find(assetName);
    if (!glyph) return false;
    SymbolDrawing::paintOnGrid(painter, rect, color, [&](QPainter& p) { glyph->draw(p); });
    return true;
}

}  // namespace orvanta::ui
