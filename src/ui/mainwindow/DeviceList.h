#pragma once

#include "persistence/DeviceProfile.h"

#include <QScrollArea>

#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace orvanta::ui {

class CoordinatorModel;
class DeviceSidebarRow;

// The sidebar's list: one row per stored profile, in store order, updated in place by
// profile id so a republish keeps scroll position and focus. It shows as selected the row
// whose id the main window holds, and never picks another by itself: when that profile
// goes, no row is selected. Clicks and the arrow keys ask for a new selection; with nothing
// selected, Down takes the first row and Up does nothing.
class DeviceList : public QScrollArea {
    Q_OBJECT
public:
    explicit DeviceList(QWidget* parent = nullptr);

    // The rows' statuses come from the model.
    void setProfiles(const std::vector<DeviceProfile>& profiles, const CoordinatorModel& model);
    void setSelection(const std::optional<std::string>& profileID);
    // The rows in order, for tests.
    std::vector<DeviceSidebarRow*> rows() const;
    DeviceSidebarRow* row(const std::string& profileID) const;

signals:
    // The user chose a row, by click or key.
    void selectionRequested(const std::string& profileID);
    void contextMenuRequested(const std::string& profileID, const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintSelection();

    QWidget* content_;
    QVBoxLayout* column_;
    std::vector<DeviceSidebarRow*> rows_;
    std::optional<std::string> selection_;
};

}  // namespace orvanta::ui
