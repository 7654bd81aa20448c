#include "ui/sheet/DiscoveryRowDelegate.h"

#include "ui/design/Colors.h"
#include "ui/design/TextStyle.h"

#include <QApplication>
#include <QPainter>

namespace orvanta::ui {
namespace {
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int gap = 8;
}  // namespace

QString DiscoveryRowDelegate::badgeText() { return QStringLiteral("Discovered earlier"); }

QSize DiscoveryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics title(textFont(TextStyle::body));
    const QFontMetrics subtitle(textFont(TextStyle::caption));
    return {option.rect.width(), verticalPadding * 2 + title.height() + 1 + subtitle.height()};
}

void DiscoveryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    // The selection in the accent deepened until white text on it reads, as on a filled button.
    background.palette.setColor(QPalette::Highlight, prominentFill(option.palette));
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor primary =
        selected ? palette.color(QPalette::HighlightedText) : designColor(ColorName::primary, palette);
    // On the selection both lines are the selection's text colour: fainter would not read.
    const QColor secondary =
        selected ? palette.color(QPalette::HighlightedText) : designColor(ColorName::secondary, palette);

    QRect content = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    if (index.data(discoveredEarlierRole).toBool()) {
        const QFont badgeFont = textFont(TextStyle::caption2);
        const QFontMetrics metrics(badgeFont);
        const QSize badge(metrics.horizontalAdvance(badgeText()) + 12, metrics.height() + 4);
        const QRect badgeRect(content.right() - badge.width() + 1, content.center().y() - badge.height() / 2 + 1,
                              badge.width(), badge.height());
        painter->setPen(Qt::NoPen);
        // On a selected row the capsule is a shade darker than the selection and its text
        // is the selection's own, so the badge reads on the accent as well as off it.
        painter->setBrush(selected ? QColor(0, 0, 0, 46) : withOpacity(secondary, 0.15));
        painter->drawRoundedRect(badgeRect, badge.height() / 2.0, badge.height() / 2.0);
        painter->setFont(badgeFont);
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : secondary);
        painter->drawText(badgeRect, Qt::AlignCenter | Qt::TextSingleLine, badgeText());
        content.setRight(badgeRect.left() - gap);
    }

    const QFont titleFont = textFont(TextStyle::body);
    const QFont subtitleFont = textFont(TextStyle::caption);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int top = option.rect.center().y() - (titleMetrics.height() + 1 + subtitleMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(primary);
    painter->drawText(QRect(content.left(), top, content.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::TextSingleLine,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, content.width()));
    painter->setFont(subtitleFont);
    painter->setPen(secondary);
    painter->drawText(QRect(content.left(), top + titleMetrics.height() + 1, content.width(), subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::TextSingleLine,
                      subtitleMetrics.elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, content.width()));
    painter->restore();
}

}  // namespace orvanta::ui
