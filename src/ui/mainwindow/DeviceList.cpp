#include "ui/mainwindow/DeviceList.h"

#include "ui/design/ScrollBarStyle.h"
#include "ui/mainwindow/DeviceSidebarRow.h"
#include "ui/models/CoordinatorModel.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace orvanta::ui {

DeviceList::DeviceList(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    applySlimScrollBar(this);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 6, 0, 6);
    column_->setSpacing(0);
    column_->addStretch(1);
    setWidget(content_);
    // setWidget() turns the widget's background filling on; the list has no background of
    // its own, so the sidebar's backdrop shows through.
    content_->setAutoFillBackground(false);
}

void DeviceList::setProfiles(const std::vector<DeviceProfile>& profiles, const CoordinatorModel& model) {
    std::map<std::string, DeviceSidebarRow*> existing;
    for (DeviceSidebarRow* row : rows_) existing.emplace(row->profileID(), row);

    std::vector<DeviceSidebarRow*> ordered;
    for (const auto& profile : profiles) {
        const std::string id = profile.id();
        if (std::any_of(ordered.begin(), ordered.end(), [&](auto* row) { return row->profileID() == id; }))
            continue;  // one row per id
        DeviceSidebarRow* row = nullptr;
        if (const auto found = existing.find(id); found != existing.end()) {
            row = found->second;
            existing.erase(found);
            row->setProfile(profile, model.status(id));
        } else {
            row = new DeviceSidebarRow(profile, model.status(id), content_);
            connect(row, &DeviceSidebarRow::pressed, this, [this, row] {
                setFocus(Qt::MouseFocusReason);
                emit selectionRequested(row->profileID());
            });
            connect(row, &DeviceSidebarRow::contextMenuRequested, this,
                    [this, row](const QPoint& position) { emit contextMenuRequested(row->profileID(), position); });
        }
        ordered.push_back(row);
    }
    for (auto& [id, row] : existing) delete row;

    // Lay the rows out in store order; a row already in place is not moved.
    for (int index = 0; index < static_cast<int>(ordered.size()); ++index) {
        if (column_->indexOf(ordered[static_cast<std::size_t>(index)]) == index) continue;
        column_->removeWidget(ordered[static_cast<std::size_t>(index)]);
        column_->insertWidget(index, ordered[static_cast<std::size_t>(index)]);
    }
    rows_ = std::move(ordered);
    paintSelection();
}

void DeviceList::setSelection(const std::optional<std::string>& profileID) {
    const bool moved = profileID != selection_;
    selection_ = profileID;
    paintSelection();
    // Only a new selection scrolls to its row: the same one set again on a republish leaves
    // the list where the user scrolled it.
    if (DeviceSidebarRow* selected = moved && profileID ? row(*profileID) : nullptr)
        ensureWidgetVisible(selected, 0, 0);
}

std::vector<DeviceSidebarRow*> DeviceList::rows() const { return rows_; }

DeviceSidebarRow* DeviceList::row(const std::string& profileID) const {
    for (DeviceSidebarRow* row : rows_)
        if (row->profileID() == profileID) return row;
    return nullptr;
}

void DeviceList::keyPressEvent(QKeyEvent* event) {
    const bool up = event->key() == Qt::Key_Up;
    const bool down = event->key() == Qt::Key_Down;
    if ((!up && !down) || event->modifiers() & ~Qt::KeypadModifier) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (rows_.empty()) return;
    const auto current = std::find_if(rows_.begin(), rows_.end(),
                                      [&](auto* row) { return selection_ && row->profileID() == *selection_; });
    if (current == rows_.end()) {
        if (down) emit selectionRequested(rows_.front()->profileID());
        return;
    }
    if (up && current != rows_.begin()) emit selectionRequested((*std::prev(current))->profileID());
    if (down && std::next(current) != rows_.end()) emit selectionRequested((*std::next(current))->profileID());
}

void DeviceList::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    paintSelection();
}

void DeviceList::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    paintSelection();
}

void DeviceList::paintSelection() {
    for (DeviceSidebarRow* row : rows_) row->setSelected(selection_ && row->profileID() == *selection_, hasFocus());
}

}  // namespace orvanta::ui
