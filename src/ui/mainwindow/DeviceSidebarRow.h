#pragma once

#include "app/BridgeStatus.h"
#include "persistence/DeviceProfile.h"

#include <QWidget>

namespace orvanta::ui {

class Label;
class StatusIcon;

// One row of the sidebar: the "iphone" status icon, the name (body, medium) over the status
// text (caption, secondary), both on one line and cut short when too long. It paints its own
// selection. While the bridge runs its tooltip says to stop it before editing.
class DeviceSidebarRow : public QWidget {
    Q_OBJECT
public:
    DeviceSidebarRow(const DeviceProfile& profile, const BridgeStatus& status, QWidget* parent = nullptr);

    void setProfile(const DeviceProfile& profile, const BridgeStatus& status);
    const DeviceProfile& profile() const { return profile_; }
    const BridgeStatus& status() const { return status_; }
    std::string profileID() const { return profile_.id(); }
    // Drawn selected; `focused` is whether the list has the keyboard.
    void setSelected(bool selected, bool focused);
    bool isSelected() const { return selected_; }
    QString nameText() const;
    QString statusText() const;

signals:
    void pressed();
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DeviceProfile profile_;
    BridgeStatus status_;
    bool selected_ = false;
    bool focused_ = false;
    StatusIcon* icon_;
    Label* name_;
    Label* statusLabel_;
};

}  // namespace orvanta::ui
