#pragma once

#include "app/DeviceDraft.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace orvanta::ui {

using DiscoveryRow = DeviceDraft::DiscoveryRow;

// The sheet's list of found iPhones: a bordered list with rounded corners, alternating row
// backgrounds and single selection. Each row shows its title over its subtitle and, for a
// device discovered earlier, a badge. Rows are updated in place by id, so a refresh keeps
// the selection and the scroll position; only the user's choice emits rowChosen().
class DiscoveryListView : public QWidget {
    Q_OBJECT
public:
    explicit DiscoveryListView(QWidget* parent = nullptr);

    // Shows these rows, in this order, with the row whose id is `selectedID` selected.
    void setRows(const std::vector<DiscoveryRow>& rows, const std::optional<std::string>& selectedID);
    std::vector<DiscoveryRow> rows() const;
    std::optional<std::string> selectedID() const;
    QListWidget* list() const { return list_; }

signals:
    // The user selected a row (its id) or cleared the selection (none).
    void rowChosen(std::optional<std::string> id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(const std::optional<std::string>& id);

    QListWidget* list_;
    bool updating_ = false;
};

}  // namespace orvanta::ui
