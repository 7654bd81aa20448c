#include "ui/sheet/ProviderIcons.h"

#include <QFont>

#include <algorithm>
#include <array>

namespace orvanta::ui {
namespace {

struct Mark {
    const char* assetName;
    QChar letter;
    QRgb colour;
};

// Colours of our own choosing, one per provider, dark enough for a white letter.
constexpr std::array marks{
    Mark{"ProviderIcon-Tailscale", QChar('T'), 0xFF3B4A6B},
    Mark{"ProviderIcon-ZeroTier", QChar('Z'), 0xFFB8730A},
    Mark{"ProviderIcon-Netbird", QChar('N'), 0xFF1F7A6D},
};

const Mark* find(const QString& assetName) {
    for (const auto& mark : marks)
        if (assetName == QLatin1String(mark.assetName)) return &mark;
    return nullptr;
}

}  // namespace

bool ProviderIcons::has(const QString& assetName) { return find(assetName) != nullptr; }

bool ProviderIcons::paint(QPainter& painter, const QRectF& rect, const QString& assetName) {
    const Mark* mark = find(assetName);
    if (!mark) return false;
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(mark->colour));
    painter.drawRoundedRect(square, side * 0.26, side * 0.26);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, qRound(side * 0.62)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, QString(mark->letter));
    painter.restore();
    return true;
}

}  // namespace orvanta::ui
