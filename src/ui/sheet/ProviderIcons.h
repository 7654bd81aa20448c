#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace orvanta::ui {

// The application's own image resources named by the provider types' iconAssetName
// ("ProviderIcon-Tailscale", ...): a simple line glyph of ours per provider, drawn like the
// design's symbols so the tiles read as one set. No maker's artwork: a mesh of three nodes,
// a stack of three tiers, a bird's wings over a node.
class ProviderIcons {
public:
    static bool has(const QString& assetName);
    // Paints the glyph in `color`, scaled to fit the rectangle with its aspect ratio kept;
    // false (and nothing painted) when there is no resource of that name.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& assetName, const QColor& color);
};

}  // namespace orvanta::ui
