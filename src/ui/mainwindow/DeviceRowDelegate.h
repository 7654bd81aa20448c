#pragma once

#include <QStyledItemDelegate>

namespace orvanta::ui {

// Paints one row of the sidebar: the "iphone" status icon (a 30-point circle of the status
// colour's fill at 15 %), the name (body, medium) over the status text (caption, secondary),
// both on one line and cut short with "…", and the selection the list says the row has:
// the accent at 28 % while the list has the keyboard, the foreground at 10 % otherwise.
class DeviceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item data roles the list fills (the name is the display role).
    enum Role { idRole = Qt::UserRole, statusTextRole, statusColorRole, selectedRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orvanta::ui
