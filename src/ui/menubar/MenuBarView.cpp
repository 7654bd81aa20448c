#include "ui/menubar/MenuBarView.h"

#include "ui/design/Divider.h"
#include "ui/design/EmptyStateView.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusDot.h"
#include "ui/menubar/ProfileRow.h"
#include "ui/menubar/UpdateBanner.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/OpenDownloadAction.h"
#include "ui/models/UpdateModel.h"
#include "ui/sheet/DeviceListView.h"

#include <QBoxLayout>

namespace orvanta::ui {
namespace {

QWidget* padded(QLayout* layout, int horizontal, int top, int bottom) {
    auto* holder = new QWidget;
    holder->setLayout(layout);
    layout->setContentsMargins(horizontal, top, horizontal, bottom);
    return holder;
}

}  // namespace

MenuBarView::MenuBarView(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop, Actions actions,
                         QWidget* parent)
    : GlassBackdrop(parent), model_(model), updates_(updates), desktop_(desktop), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("menuBarView"));
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    dot_ = new StatusDot(model_.overallLook(), 9);
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    header->addWidget(new Label(QStringLiteral("Orvanta"), TextStyle::headline), 0, Qt::AlignVCenter);
    header->addStretch(1);
    badge_ = new StatusBadge;
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    column->addWidget(padded(header, 16, 16, 12));
    column->addWidget(new Divider);

    banner_ = new UpdateBanner;
    connect(banner_, &QAbstractButton::clicked, this, [this] {
        // The update on offer when pressed.
        if (const auto update = updates_.available()) {
            emit dismissRequested();
            openDownload(desktop_, *update);
        }
    });
    column->addWidget(banner_);
    bannerDivider_ = new Divider;
    column->addWidget(bannerDivider_);

    emptyState_ = new EmptyStateView(QStringLiteral("iphone.and.arrow.forward"), QStringLiteral("No device added yet"),
                                     std::nullopt, QString::fromUtf8("Add Device\u2026"), [this] { showDeviceList(); });
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    emptyState_->setContentsMargins(0, 8, 0, 8);
    column->addWidget(emptyState_);

    rowsSection_ = new QWidget;
    auto* section = new QVBoxLayout(rowsSection_);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    auto* rowsHolder = new QWidget;
    rows_ = new QVBoxLayout(rowsHolder);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    section->addWidget(rowsHolder);
    auto* add = new PlainButton(QStringLiteral("plus.circle"), QString::fromUtf8("Add Device\u2026"));
    add->setObjectName(QStringLiteral("addDevice"));
    add->setColor(ColorName::primary);
    connect(add, &QAbstractButton::clicked, this, &MenuBarView::showDeviceList);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(add);
    addRow->addStretch(1);
    section->addWidget(padded(addRow, 16, 8, 8));
    column->addWidget(rowsSection_);
    column->addWidget(new Divider);

    auto* logs = new QVBoxLayout;
    logs->setSpacing(4);
    auto* caption = new Label(QStringLiteral("Recent logs"), TextStyle::caption, ColorName::secondary);
    caption->setTextStyle(TextStyle::caption, QFont::DemiBold);
    logs->addWidget(caption);
    console_ = new LogConsole(90);
    console_->setObjectName(QStringLiteral("recentLogs"));
    logs->addWidget(console_);
    column->addWidget(padded(logs, 16, 12, 12));
    column->addWidget(new Divider);

    auto* footer = new QHBoxLayout;
    auto* settings = new PlainButton(QStringLiteral("gearshape"), QString::fromUtf8("Settings\u2026"));
    settings->setObjectName(QStringLiteral("settings"));
    settings->setColor(ColorName::primary);
    connect(settings, &QAbstractButton::clicked, this, [this] {
        emit dismissRequested();
        if (actions_.openSettings) actions_.openSettings();
    });
    footer->addWidget(settings);
    footer->addStretch(1);
    auto* quit = new PlainButton(QStringLiteral("power"), QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setColor(ColorName::secondary);
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (actions_.quit) actions_.quit();
    });
    footer->addWidget(quit);
    column->addWidget(padded(footer, 16, 12, 12));

    refresh();
    connect(&model_, &CoordinatorModel::changed, this, &MenuBarView::refresh);
    connect(&updates_, &UpdateModel::changed, this, &MenuBarView::refresh);
}

MenuBarView::~MenuBarView() = default;

QStringList MenuBarView::newestLines(const QStringList& lines) {
    const qsizetype count = std::min<qsizetype>(lines.size(), static_cast<qsizetype>(recentLogLines));
    return lines.mid(lines.size() - count);
}

bool MenuBarView::isShowingDeviceList() const { return !deviceList_.isNull(); }

DeviceListView* MenuBarView::deviceList() const { return deviceList_.data(); }

void MenuBarView::showDeviceList() {
    emit dismissRequested();
    if (!deviceList_) {
        // A dialog of its own, blocking no window: the popup it came from has closed.
        deviceList_ = new DeviceListView(model_, std::nullopt, nullptr);
        deviceList_->show();
    }
    deviceList_->raise();
    deviceList_->activateWindow();
}

void MenuBarView::refresh() {
    const StatusLook overall = model_.overallLook();
    dot_->setLook(overall);
    badge_->setLook(overall);

    const auto update = updates_.available();
    if (update) banner_->setUpdate(*update);
    banner_->setVisible(update.has_value());
    bannerDivider_->setVisible(update.has_value());

    refreshDevices();

    const QStringList lines = newestLines(model_.userLines());
    if (lines != console_->lines()) console_->setLines(lines);
    // Shown on its own (a picture of it), the view fits its content; in the popup, the popup does.
    if (isWindow()) resize(sizeHint());
}

void MenuBarView::refreshDevices() {
    const auto& profiles = model_.profiles();
    emptyState_->setVisible(profiles.empty());
    rowsSection_->setVisible(!profiles.empty());

    std::vector<std::string> ids;
    for (const auto& profile : profiles) ids.push_back(profile.id());
    if (ids != shownIDs_) {
        // A device added or removed: the rows are laid out anew, dividers between them.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        rowWidgets_.clear();
        const std::string lastID = ids.empty() ? std::string() : ids.back();
        for (const auto& profile : profiles) {
            auto* row = new ProfileRow(model_, profile);
            rows_->addWidget(row);
            rowWidgets_.push_back(row);
            if (profile.id() != lastID) {
                auto* divider = new Divider;
                divider->setLeadingIndent(54);
                rows_->addWidget(divider);
            }
        }
        shownIDs_ = ids;
        return;
    }
    for (std::size_t i = 0; i < profiles.size(); ++i) rowWidgets_[i]->update(profiles[i]);
}

}  // namespace orvanta::ui
