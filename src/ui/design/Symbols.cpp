#include "ui/design/Symbols.h"

#include "ui/design/SymbolDrawing.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <array>
#include <cmath>
#include <utility>

namespace orvanta::ui {

namespace {

struct Entry {
    const char* symbol;
    const char* themeIcon;
};

// The design's symbols and the freedesktop icons that carry the same meaning. Where the
// freedesktop set has no icon of that meaning (an antenna, a stethoscope, a chevron rather
// than a filled triangle) the name is empty and the drawn shape is the symbol.
constexpr std::array entries{
    Entry{"antenna.radiowaves.left.and.right", ""},
    Entry{"antenna.radiowaves.left.and.right.slash", ""},
    Entry{"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    Entry{"iphone", ""},
    Entry{"iphone.gen3", ""},
    Entry{"iphone.and.arrow.forward", ""},
    Entry{"sidebar.left", "sidebar-show-symbolic"},
    Entry{"plus", "list-add-symbolic"},
    Entry{"plus.circle", ""},
    Entry{"pencil", "document-edit-symbolic"},
    Entry{"textformat", ""},
    Entry{"trash", "user-trash-symbolic"},
    Entry{"wifi", "network-wireless-signal-excellent-symbolic"},
    Entry{"network", ""},
    Entry{"stethoscope", ""},
    Entry{"chevron.down", ""},
    Entry{"chevron.right", ""},
    Entry{"arrow.down.circle", ""},
    Entry{"arrow.down.circle.fill", ""},
    Entry{"arrow.clockwise", "view-refresh-symbolic"},
    Entry{"checkmark.circle", ""},
    Entry{"circle.fill", "media-record-symbolic"},
    Entry{"circle", ""},
    Entry{"info.circle", "help-about-symbolic"},
    Entry{"gearshape", "emblem-system-symbolic"},
    Entry{"power", "system-shutdown-symbolic"},
    Entry{"keyboard", "input-keyboard-symbolic"},
    Entry{"lifepreserver", "help-browser-symbolic"},
    Entry{"paperplane", ""},
};

const Entry* find(const QString& symbol) {
    for (const auto& entry : entries)
        if (symbol == QLatin1String(entry.symbol)) return &entry;
    return nullptr;
}

// The theme's icon tinted: its shape (alpha) filled with the colour.
QImage tintedThemeIcon(const QString& iconName, int pixels, const QColor& color) {
    if (iconName.isEmpty()) return {};
    const QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull()) return {};
    const QPixmap source = icon.pixmap(QSize(pixels, pixels));
    if (source.isNull()) return {};
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

}  // namespace

QStringList Symbols::names() {
    QStringList result;
    for (const auto& entry : entries) result << QLatin1String(entry.symbol);
    return result;
}

bool Symbols::isKnown(const QString& symbol) { return find(symbol) != nullptr; }

QString Symbols::themeIconName(const QString& symbol) {
    const Entry* entry = find(symbol);
    return entry ? QLatin1String(entry->themeIcon) : QString();
}

void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0 || !isKnown(symbol)) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = std::max(1, static_cast<int>(std::lround(side)));
    const QRectF square(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0, size, size);
    painter.drawPixmap(square, pixmap(symbol, size, color, ratio), QRectF());
}

QPixmap Symbols::pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio) {
    const int pixels = std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio)));
    const QString key = QStringLiteral("orvanta-symbol:%1:%2:%3").arg(symbol).arg(pixels).arg(color.rgba(), 0, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QImage image;
    if (const Entry* entry = find(symbol)) image = tintedThemeIcon(QLatin1String(entry->themeIcon), pixels, color);
    if (image.isNull()) {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintFallback(painter, QRectF(0, 0, pixels, pixels), symbol, color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon Symbols::icon(const QString& symbol, const QColor& color, int size) {
    QIcon result;
    result.addPixmap(pixmap(symbol, size, color, 1.0));
    result.addPixmap(pixmap(symbol, size, color, 2.0));
    return result;
}

void Symbols::paintFallback(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    SymbolDrawing::paint(painter, rect, symbol, color);
}

}  // namespace orvanta::ui
