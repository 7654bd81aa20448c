#include "ui/sheet/ProviderTileButton.h"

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
}  // namespace

ProviderTileButton::ProviderTileButton(const QString& displayName, const QString& iconAssetName,
                                       const QString& iconSystemImage, QWidget* parent)
    : QAbstractButton(parent), iconAssetName_(iconAssetName), iconSystemImage_(iconSystemImage) {
    setText(displayName);
    setAccessibleName(displayName);
    setFont(textFont(TextStyle::caption2));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ProviderTileButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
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
    const QColor accent = designColor(ColorName::accent, palette());
    GlassPainter::paintSurface(painter, bounds, surfaceShape(), selected_ ? std::optional(accent) : std::nullopt,
                               palette());
    if (isDown() || underMouse()) {
        // The interactive glass answers the pointer: a faint veil, darker while pressed.
        const int alpha = isDown() ? 40 : 16;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDarkPalette(palette()) ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
        painter.drawPath(surfaceShape().path(bounds));
    }
    if (selected_ || hasFocus()) {
        // Drawn inside the edge: the pen straddles a path inset by half its width.
        const qreal width = 1.5;
        painter.setPen(QPen(selected_ ? accent : withOpacity(accent, 0.6), width));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = width / 2;
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
    }

    const QFontMetrics metrics = fontMetrics();
    const qreal columnHeight = iconSide + iconTextGap + metrics.height();
    const qreal top = (bounds.height() - columnHeight) / 2;
    const QRectF iconRect((bounds.width() - iconSide) / 2, top, iconSide, iconSide);
    const QString icon = shownIcon();
    if (!ProviderIcons::paint(painter, iconRect, icon)) {
        Symbols::paint(painter, iconRect, icon, designColor(ColorName::primary, palette()));
    }
    painter.setPen(designColor(ColorName::primary, palette()));
    const QRectF textRect(4, top + iconSide + iconTextGap, bounds.width() - 8, metrics.height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
}

void ProviderTileButton::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    notifyHost(this);
}

void ProviderTileButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    notifyHost(this);
}

void ProviderTileButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    notifyHost(this);
}

void ProviderTileButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    notifyHost(this);
}

}  // namespace orvanta::ui
