#include "ui/mainwindow/DeviceList.h"

#include "ui/design/PlainText.h"
#include "ui/design/ScrollBarStyle.h"
#include "ui/mainwindow/DeviceRowDelegate.h"
#include "ui/models/CoordinatorModel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace orvanta::ui {

DeviceList::DeviceList(QWidget* parent) : QListWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list keeps the selection the main window gives it and paints it itself.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    // No background of its own, so the sidebar's backdrop shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 6, 0, 6);
    applySlimScrollBar(this);
    setItemDelegate(new DeviceRowDelegate(this));
}

std::string DeviceList::profileID(const QListWidgetItem* row) {
    return row->data(DeviceRowDelegate::idRole).toString().toStdString();
}

QString DeviceList::nameText(const QListWidgetItem* row) { return row->text(); }

QString DeviceList::statusText(const QListWidgetItem* row) {
    return row->data(DeviceRowDelegate::statusTextRole).toString();
}

bool DeviceList::isSelected(const QListWidgetItem* row) { return row->data(DeviceRowDelegate::selectedRole).toBool(); }

void DeviceList::setProfiles(const std::vector<DeviceProfile>& profiles, const CoordinatorModel& model) {
    std::map<std::string, QListWidgetItem*> existing;
    for (QListWidgetItem* row : rows()) existing.emplace(profileID(row), row);

    std::vector<QListWidgetItem*> ordered;
    for (const auto& profile : profiles) {
        const std::string id = profile.id();
        if (std::any_of(ordered.begin(), ordered.end(), [&](auto* row) { return profileID(row) == id; }))
            continue;  // one row per id
        QListWidgetItem* row = nullptr;
        if (const auto found = existing.find(id); found != existing.end()) {
            row = found->second;
            existing.erase(found);
        } else {
            row = new QListWidgetItem;
            row->setData(DeviceRowDelegate::idRole, qs(id));
        }
        const StatusLook look = model.statusLook(id);
        row->setText(qs(profile.displayName));
        row->setData(DeviceRowDelegate::statusTextRole, look.text);
        row->setData(DeviceRowDelegate::statusColorRole, static_cast<int>(look.color));
        row->setData(Qt::AccessibleTextRole, row->text() + QStringLiteral(", ") + look.text);
        row->setToolTip(model.status(id).isRunning() ? QStringLiteral("Stop the bridge before editing this device.")
                                                     : QString());
        ordered.push_back(row);
    }
    for (auto& [id, row] : existing) delete row;

    // Lay the rows out in store order; a row already in place is not moved.
    for (int index = 0; index < static_cast<int>(ordered.size()); ++index) {
        QListWidgetItem* row = ordered[static_cast<std::size_t>(index)];
        const int at = indexFromItem(row).row();
        if (at == index) continue;
        if (at >= 0) takeItem(at);
        insertItem(index, row);
    }
    paintSelection();
}

void DeviceList::setSelection(const std::optional<std::string>& profileID) {
    const bool moved = profileID != selection_;
    selection_ = profileID;
    paintSelection();
    // Only a new selection scrolls to its row: the same one set again on a republish leaves
    // the list where the user scrolled it.
    if (QListWidgetItem* selected = moved && profileID ? row(*profileID) : nullptr) scrollToItem(selected);
}

std::vector<QListWidgetItem*> DeviceList::rows() const {
    std::vector<QListWidgetItem*> result;
    for (int i = 0; i < count(); ++i) result.push_back(item(i));
    return result;
}

QListWidgetItem* DeviceList::row(const std::string& profileID) const {
    for (int i = 0; i < count(); ++i)
        if (DeviceList::profileID(item(i)) == profileID) return item(i);
    return nullptr;
}

void DeviceList::keyPressEvent(QKeyEvent* event) {
    const bool up = event->key() == Qt::Key_Up;
    const bool down = event->key() == Qt::Key_Down;
    if ((!up && !down) || event->modifiers() & ~Qt::KeypadModifier) {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const auto all = rows();
    if (all.empty()) return;
    const auto current =
        std::find_if(all.begin(), all.end(), [&](auto* row) { return selection_ && profileID(row) == *selection_; });
    if (current == all.end()) {
        if (down) emit selectionRequested(profileID(all.front()));
        return;
    }
    if (up && current != all.begin()) emit selectionRequested(profileID(*std::prev(current)));
    if (down && std::next(current) != all.end()) emit selectionRequested(profileID(*std::next(current)));
}

void DeviceList::mousePressEvent(QMouseEvent* event) {
    QListWidgetItem* pressed = itemAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !pressed) {
        QListWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    setFocus(Qt::MouseFocusReason);
    emit selectionRequested(profileID(pressed));
}

void DeviceList::contextMenuEvent(QContextMenuEvent* event) {
    if (QListWidgetItem* pressed = itemAt(event->pos()))
        emit contextMenuRequested(profileID(pressed), event->globalPos());
}

void DeviceList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void DeviceList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

void DeviceList::paintSelection() {
    for (QListWidgetItem* row : rows()) {
        const bool selected = selection_ && profileID(row) == *selection_;
        if (isSelected(row) != selected) row->setData(DeviceRowDelegate::selectedRole, selected);
    }
}

}  // namespace orvanta::ui
