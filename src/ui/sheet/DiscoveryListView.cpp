#include "ui/sheet/DiscoveryListView.h"

#include "ui/design/Colors.h"
#include "ui/design/PlainText.h"
#include "ui/design/ScrollBarStyle.h"
#include "ui/sheet/DiscoveryRowDelegate.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {
namespace {

constexpr qreal cornerRadius = 10;

void fill(QListWidgetItem& item, const DiscoveryRow& row) {
    item.setData(DiscoveryRowDelegate::idRole, qs(row.id));
    item.setData(Qt::DisplayRole, qs(row.title));
    item.setData(DiscoveryRowDelegate::subtitleRole, qs(row.subtitle));
    item.setData(DiscoveryRowDelegate::discoveredEarlierRole, row.isDiscoveredEarlier);
    item.setToolTip(plainTextToolTip(qs(row.title) + QLatin1Char('\n') + qs(row.subtitle)));
}

std::string idOf(const QListWidgetItem* item) {
    return item->data(DiscoveryRowDelegate::idRole).toString().toStdString();
}

}  // namespace

DiscoveryListView::DiscoveryListView(QWidget* parent) : QWidget(parent), list_(new QListWidget) {
    auto* layout = new QVBoxLayout(this);
    // The one-point ring this widget paints around the list is its border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(list_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAlternatingRowColors(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    applySlimScrollBar(list_);
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new DiscoveryRowDelegate(list_));
    list_->setAccessibleName(QStringLiteral("iPhones found on the local network"));
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!updating_) emit rowChosen(selectedID());
    });
}

void DiscoveryListView::setRows(const std::vector<DiscoveryRow>& rows, const std::optional<std::string>& selectedID) {
    updating_ = true;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const DiscoveryRow& row = rows[static_cast<std::size_t>(i)];
        int found = -1;
        for (int j = i; j < list_->count(); ++j) {
            if (idOf(list_->item(j)) == row.id) {
                found = j;
                break;
            }
        }
        QListWidgetItem* item = nullptr;
        if (found < 0) {
            item = new QListWidgetItem;
            list_->insertItem(i, item);
        } else if (found != i) {
            item = list_->takeItem(found);
            list_->insertItem(i, item);
        } else {
            item = list_->item(i);
        }
        fill(*item, row);
    }
    while (list_->count() > static_cast<int>(rows.size())) delete list_->takeItem(list_->count() - 1);
    select(selectedID);
    updating_ = false;
}

std::vector<DiscoveryRow> DiscoveryListView::rows() const {
    std::vector<DiscoveryRow> result;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        result.push_back({idOf(item), item->data(Qt::DisplayRole).toString().toStdString(),
                          item->data(DiscoveryRowDelegate::subtitleRole).toString().toStdString(),
                          item->data(DiscoveryRowDelegate::discoveredEarlierRole).toBool()});
    }
    return result;
}

std::optional<std::string> DiscoveryListView::selectedID() const {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return idOf(selected.front());
}

void DiscoveryListView::select(const std::optional<std::string>& id) {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const bool chosen = id && idOf(item) == *id;
        if (item->isSelected() != chosen) item->setSelected(chosen);
        if (chosen) list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
}

void DiscoveryListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDarkPalette(palette()) ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void DiscoveryListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Clip the list, its scroll bar included, to the rounded shape inside the border.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(rect().adjusted(1, 1, -1, -1).size())), cornerRadius - 1,
                         cornerRadius - 1);
    list_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace orvanta::ui
