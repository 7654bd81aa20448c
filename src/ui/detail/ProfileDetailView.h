#pragma once

#include "persistence/DeviceProfile.h"

#include <QWidget>

#include <string>

class QVariantAnimation;

namespace orvanta::ui {

class CoordinatorModel;
class FactRow;
class GlassButton;
class Label;
class LogConsole;
class PlainButton;
class PushButton;
class SectionCard;
class StatusBadge;
class StatusIcon;
class Switch;

// The main window's pane for one selected profile: the header with its status and bridge
// switch, the Bonjour facts with the port scan, the provider facts, the application's user
// log, the danger zone and the version footer, in one scrolling column on the backdrop.
// One pane shows one profile id for its whole life (the main window makes a new pane for
// another selection), and follows that profile's stored state in place: a new status, a
// saved port or name, a new log line change what it shows, never its scroll position or
// whether the log is open. Every action acts on the profile as stored at that moment.
class ProfileDetailView : public QWidget {
    Q_OBJECT
public:
    ProfileDetailView(CoordinatorModel& model, const DeviceProfile& profile, QWidget* parent = nullptr);

    const std::string& profileID() const { return profileID_; }
    // The profile last shown: the stored one, or the last copy seen once it is gone.
    const DeviceProfile& profile() const { return profile_; }
    bool isLogExpanded() const { return logExpanded_; }

    // "Orvanta - v" version " Build(" build ")", with "0.0.0" and "0" for missing values.
    static QString footerText(const std::string& version, const std::string& build);
    // The build number compiled in, "0" when there is none.
    static std::string appBuild();

    // The parts, for tests and the screenshot scenes.
    Switch* bridgeSwitch() const { return switch_; }
    StatusBadge* statusBadge() const { return badge_; }
    StatusIcon* deviceIcon() const { return icon_; }
    Label* nameLabel() const { return name_; }
    SectionCard* providerCard() const { return providerCard_; }
    FactRow* portRow() const { return port_; }
    FactRow* rangeRow() const { return range_; }
    GlassButton* scanButton() const { return scan_; }
    PlainButton* clearLogButton() const { return clearLog_; }
    PlainButton* collapseButton() const { return collapse_; }
    SectionCard* logCard() const { return logCard_; }
    LogConsole* logConsole() const { return console_; }
    PushButton* deleteButton() const { return delete_; }
    Label* footerLabel() const { return footer_; }

private:
    void refresh();
    void setLogExpanded(bool expanded);

    CoordinatorModel& model_;
    const std::string profileID_;
    DeviceProfile profile_;
    bool logExpanded_ = true;

    StatusIcon* icon_;
    Label* name_;
    StatusBadge* badge_;
    Switch* switch_;
    FactRow* serviceName_;
    FactRow* host_;
    FactRow* port_;
    GlassButton* scan_;
    SectionCard* providerCard_;
    FactRow* device_;
    FactRow* ip_;
    FactRow* range_;
    SectionCard* logCard_;
    PlainButton* clearLog_;
    PlainButton* collapse_;
    LogConsole* console_;
    PushButton* delete_;
    Label* footer_;
    QVariantAnimation* chevronTurn_;
};

}  // namespace orvanta::ui
