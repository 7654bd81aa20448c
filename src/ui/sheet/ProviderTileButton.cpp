#include "ui/sheet/ProviderTileButton.h"

#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/GlassPainter.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"
#include "ui/sheet/ProviderIcons.h"

#include <QPainter>

namespace orvanta::ui {
namespace {
constexpr int iconSide = 22;
constexpr int iconTextGap = 4;
constexpr qreal outlineWidth = 1.5;
}  // namespace

ProviderTileButton::ProviderTileButton(const QString& displayName, const QString& iconAssetName,
                                       const QString& iconSystemImage, QWidget* parent)
    : QAbstractButton(parent), ShadowCaster(this), iconAssetName_(iconAssetName), iconSystemImage_(iconSystemImage) {
    setText(displayName);
    setAccessibleName(displayName);
    setCheckable(true);
    setFont(textFont(TextStyle::caption2));
    ButtonChrome::prepare(*this);
    setFixedSize(sizeHint());
}

QString ProviderTileButton::shownIcon() const {
    if (!iconAssetName_.isEmpty() && ProviderIcons::has(iconAssetName_)) return iconAssetName_;
    return iconSystemImage_.isEmpty() ? QStringLiteral("network") : iconSystemImage_;
}

SurfaceShape ProviderTileButton::surfaceShape() const { return SurfaceShape::roundedRect(10); }

void ProviderTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath outline = surfaceShape().path(bounds);
    GlassPainter::paintSurface(painter, bounds, surfaceShape(),
                               isChecked() ? std::optional(designFill(ColorName::accent, palette())) : std::nullopt,
                               palette());
    ButtonChrome::paintVeil(painter, outline, *this);
    if (isChecked()) {
        // Drawn inside the edge: the pen straddles a path inset by half its width.
        const qreal inset = outlineWidth / 2;
        painter.setPen(QPen(designColor(ColorName::accent, palette()), outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
    } else {
        ButtonChrome::paintFocusRing(painter, outline, *this);
    }

    const QColor ink = ButtonChrome::foreground(*this, ColorName::primary);
    const QFontMetrics metrics = fontMetrics();
    const qreal columnHeight = iconSide + iconTextGap + metrics.height();
    const qreal top = (bounds.height() - columnHeight) / 2;
    const QRectF iconRect((bounds.width() - iconSide) / 2, top, iconSide, iconSide);
    // The drawn shapes, so the connectors' glyphs and the symbols read as one set.
    const QString icon = shownIcon();
    if (!ProviderIcons::paint(painter, iconRect, icon, ink)) Symbols::paintFallback(painter, iconRect, icon, ink);
    painter.setPen(ink);
    const QRectF textRect(4, top + iconSide + iconTextGap, bounds.width() - 8, metrics.height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
}

}  // namespace orvanta::ui
