#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

namespace orvanta::ui {

// The application's own image resources named by the provider types' iconAssetName
// ("ProviderIcon-Tailscale", ...): a small mark of ours per provider, a monogram on a
// coloured rounded square. No maker's artwork.
class ProviderIcons {
public:
    static bool has(const QString& assetName);
    // Paints the mark, scaled to fit the rectangle with its aspect ratio kept; false (and
    // nothing painted) when there is no resource of that name.
    static bool paint(QPainter& painter, const QRectF& rect, const QString& assetName);
};

}  // namespace orvanta::ui
