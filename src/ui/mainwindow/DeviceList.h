#pragma once

#include "persistence/DeviceProfile.h"

#include <QListWidget>

#include <optional>
#include <string>
#include <vector>

namespace orvanta::ui {

class CoordinatorModel;

// The sidebar's list: one row per stored profile, in store order, updated in place by
// profile id so a republish keeps scroll position and focus; DeviceRowDelegate paints the
// rows on the sidebar's backdrop. It shows as selected the row whose id the main window
// holds, and never picks another by itself: when that profile goes, no row is selected.
// Clicks and the arrow keys ask for a new selection; with nothing selected, Down takes the
// first row and Up does nothing. While a row's bridge runs its tooltip says to stop it
// before editing.
class DeviceList : public QListWidget {
    Q_OBJECT
public:
    explicit DeviceList(QWidget* parent = nullptr);

    // The rows' statuses come from the model.
    void setProfiles(const std::vector<DeviceProfile>& profiles, const CoordinatorModel& model);
    void setSelection(const std::optional<std::string>& profileID);

    // The rows in order and by id, for tests.
    std::vector<QListWidgetItem*> rows() const;
    QListWidgetItem* row(const std::string& profileID) const;
    static std::string profileID(const QListWidgetItem* row);
    static QString nameText(const QListWidgetItem* row);
    static QString statusText(const QListWidgetItem* row);
    static bool isSelected(const QListWidgetItem* row);

signals:
    // The user chose a row, by click or key.
    void selectionRequested(const std::string& profileID);
    void contextMenuRequested(const std::string& profileID, const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintSelection();

    std::optional<std::string> selection_;
};

}  // namespace orvanta::ui
