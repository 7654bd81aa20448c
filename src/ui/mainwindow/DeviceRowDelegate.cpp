#include "ui/mainwindow/DeviceRowDelegate.h"

#include "ui/design/Colors.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"

#include <QPainter>

#include <algorithm>

namespace orvanta::ui {
namespace {

// 4 above and below the row, and room at the sides for the selection's inset.
constexpr int left = 16;
constexpr int right = 12;
constexpr int vertical = 4 + 4;
constexpr int spacing = 12;
constexpr int iconSide = 30;
constexpr int iconSymbolSize = 13;

QFont nameFont() { return textFont(TextStyle::body, QFont::Medium); }
QFont statusFont() { return textFont(TextStyle::caption); }

// Line breaks read as spaces: each text stays on its line.
QString oneLine(QString text) {
    for (const QChar breakChar :
         {QChar('\n'), QChar('\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(breakChar, QLatin1Char(' '));
    return text;
}

int textHeight() { return QFontMetrics(nameFont()).height() + 1 + QFontMetrics(statusFont()).height(); }

}  // namespace

QSize DeviceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), std::max(iconSide, textHeight()) + 2 * vertical};
}

void DeviceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    if (index.data(selectedRole).toBool()) {
        const bool focused = option.widget && option.widget->hasFocus();
        painter->setBrush(focused ? withOpacity(designColor(ColorName::accent, palette), 0.28)
                                  : withOpacity(designColor(ColorName::primary, palette), 0.10));
        painter->drawRoundedRect(QRectF(row).adjusted(8, 2, -8, -2), 7, 7);
    }

    const QRect content = row.adjusted(left, vertical, -right, -vertical);
    const auto color = static_cast<ColorName>(index.data(statusColorRole).toInt());
    const QRectF icon(content.left(), content.top() + (content.height() - iconSide) / 2, iconSide, iconSide);
    painter->setBrush(withOpacity(designFill(color, palette), 0.15));
    painter->drawEllipse(icon);
    // The design's symbol sizes are font sizes; a phone's glyph stands a little taller.
    const qreal glyph = iconSymbolSize * 1.25;
    Symbols::paint(*painter, QRectF(icon.center().x() - glyph / 2, icon.center().y() - glyph / 2, glyph, glyph),
                   QStringLiteral("iphone"), designColor(color, palette));

    const QFontMetrics name(nameFont());
    const QFontMetrics status(statusFont());
    const int textLeft = content.left() + iconSide + spacing;
    const int width = content.right() + 1 - textLeft;
    const int top = content.top() + (content.height() - textHeight()) / 2;
    painter->setFont(nameFont());
    painter->setPen(designColor(ColorName::primary, palette));
    painter->drawText(QRect(textLeft, top, width, name.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      name.elidedText(oneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, width));
    painter->setFont(statusFont());
    painter->setPen(designColor(ColorName::secondary, palette));
    painter->drawText(QRect(textLeft, top + name.height() + 1, width, status.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      status.elidedText(oneLine(index.data(statusTextRole).toString()), Qt::ElideRight, width));
    painter->restore();
}

}  // namespace orvanta::ui
