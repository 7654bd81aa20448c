#pragma once

#include <QStyledItemDelegate>

namespace orvanta::ui {

// Paints one found iPhone: the title (body) over the subtitle (caption, secondary), 1 apart,
// and, for a device discovered earlier, the "Discovered earlier" badge at the right end.
// Texts are drawn as plain text and cut short with "…".
class DiscoveryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item data roles the list fills.
    enum Role { idRole = Qt::UserRole, subtitleRole, discoveredEarlierRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QString badgeText();
};

}  // namespace orvanta::ui
