#include "ui/sheet/DeviceListView.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "ui/design/Divider.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/Label.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PushButton.h"
#include "ui/design/ScrollColumn.h"
#include "ui/design/SectionCard.h"
#include "ui/design/SymbolView.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/sheet/ActivityIndicator.h"
#include "ui/sheet/DiscoveryListView.h"
#include "ui/sheet/ProviderTileButton.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

#include <algorithm>

namespace orvanta::ui {
namespace {

constexpr const char* manualID = "manual";

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Spaces and tabs only: a typed address keeps any line break it was given.
std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// White space and line breaks at both ends, as the platform counts them.
std::string trimmedName(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

QString peerItemText(const MeshVPNDevice& device) {
    return qs(device.hostName) + (device.online ? QStringLiteral(" (online)") : QStringLiteral(" (offline)"));
}

}  // namespace

DeviceListView::DeviceListView(AppCoordinatorInterface& coordinator, std::optional<DeviceProfile> editingProfile,
                               QWidget* parent)
    : QDialog(parent),
      coordinator_(coordinator),
      model_(new CoordinatorModel(coordinator, this)),
      editingProfile_(std::move(editingProfile)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("deviceListView"));
    setWindowTitle(isEditing() ? QStringLiteral("Edit Device") : QStringLiteral("Add Device"));
    if (parent) setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    setMinimumHeight(520);
    resize(460, 620);

    if (const auto& profile = editingProfile_) {
        selectedServiceID_ = profile->bonjourHost;
        selectedProviderID_ = profile->providerID;
        if (isTypedConnector(profile->providerID))
            manualIPText_ = profile->providerIP;
        else
            selectedProviderHost_ = profile->providerHostName;
        displayName_ = profile->displayName;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new GlassBackdrop;
    outer->addWidget(backdrop);
    auto* column = new QVBoxLayout(backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto* scroll = new ScrollColumn(16, 0);
    scroll->column()->setContentsMargins(24, 0, 24, 16);
    scroll->column()->addWidget(buildServiceCard());
    scroll->column()->addWidget(buildConnectorCard());
    scroll->column()->addWidget(buildNameCard());
    scroll->column()->addStretch(1);
    column->addWidget(scroll, 1);
    column->addWidget(new Divider);
    column->addWidget(buildFooter());

    // The state as published when the sheet opens; only later changes trigger reactions.
    lastServices_ = coordinator_.capturedServices();
    coordinatorChanged();
    connect(model_, &CoordinatorModel::changed, this, &DeviceListView::coordinatorChanged);
}

DeviceListView::~DeviceListView() = default;

QString DeviceListView::collisionMessage() {
    return QStringLiteral("Another saved device already uses this iPhone with this network connector.");
}

bool DeviceListView::isTypedConnector(const std::optional<std::string>& providerID) {
    if (!providerID) return false;
    if (*providerID == manualID) return true;
    const auto type = MeshVPNProviderRegistry::provider(*providerID);
    return type && !type->supportsDeviceDiscovery;
}

bool DeviceListView::isManualEntryMode() const { return isTypedConnector(selectedProviderID_); }

QWidget* DeviceListView::buildHeader() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(4);
    auto* title =
        new Label(isEditing() ? QStringLiteral("Edit Device") : QStringLiteral("Add Device"), TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::Bold);
    title->setObjectName(QStringLiteral("sheetTitle"));
    layout->addWidget(title);
    auto* subtitle = new Label(
        isEditing() ? QStringLiteral("Update this device's name or re-pair it with a different network peer.")
                    : QStringLiteral("Find an iPhone on your local network and pair it with its network peer."),
        TextStyle::callout, ColorName::secondary);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    return header;
}

QWidget* DeviceListView::buildServiceCard() {
    auto* card =
        new SectionCard(QString::fromUtf8("1 \u00B7 iPhones found on the local network"), QStringLiteral("wifi"));
    auto* refresh = new PlainButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("refreshNames"));
    refresh->setTextStyle(TextStyle::caption);
    connect(refresh, &QAbstractButton::clicked, this, [this] { coordinator_.refreshDeviceNames(); });
    card->setTrailing(refresh);

    scanningRow_ = new QWidget;
    scanningRow_->setObjectName(QStringLiteral("scanningRow"));
    auto* scanning = new QHBoxLayout(scanningRow_);
    scanning->setContentsMargins(0, 8, 0, 8);
    scanning->setSpacing(8);
    scanning->addWidget(new ActivityIndicator(14), 0, Qt::AlignTop);
    auto* text = new Label(QString::fromUtf8("Scanning\u2026 Make sure the iPhone is connected via USB or on the same "
                                             "Wi-Fi network."),
                           TextStyle::callout, ColorName::secondary);
    text->setWordWrap(true);
    scanning->addWidget(text, 1);
    card->contentLayout()->addWidget(scanningRow_);

    serviceList_ = new DiscoveryListView;
    serviceList_->setObjectName(QStringLiteral("serviceList"));
    serviceList_->setFixedHeight(120);
    connect(serviceList_, &DiscoveryListView::rowChosen, this, &DeviceListView::chooseService);
    card->contentLayout()->addWidget(serviceList_);
    return card;
}

QWidget* DeviceListView::buildConnectorCard() {
    auto* card = new SectionCard(QString::fromUtf8("2 \u00B7 Network connector"), QStringLiteral("network"));
    auto* refresh = new PlainButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("refreshProviders"));
    refresh->setTextStyle(TextStyle::caption);
    connect(refresh, &QAbstractButton::clicked, this, [this] { coordinator_.refreshAllInstalledProviders(); });
    card->setTrailing(refresh);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);

    tileRow_ = new QHBoxLayout;
    tileRow_->setSpacing(8);
    auto* manual = new ProviderTileButton(QStringLiteral("Manual IP"), {}, QStringLiteral("keyboard"));
    manual->setObjectName(QStringLiteral("tile.manual"));
    connect(manual, &QAbstractButton::clicked, this, &DeviceListView::chooseManual);
    tiles_[manualID] = manual;
    tileRow_->addWidget(manual, 0, Qt::AlignVCenter);
    tileRow_->addStretch(1);
    content->addLayout(tileRow_);

    providerErrorRow_ = new QWidget;
    auto* error = new QHBoxLayout(providerErrorRow_);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(4);
    providerError_ = new Label({}, TextStyle::caption, ColorName::secondary);
    providerError_->setObjectName(QStringLiteral("providerError"));
    providerError_->setWordWrap(true);
    error->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"),
                                    providerError_->fontMetrics().height(), ColorName::orange),
                     0, Qt::AlignTop);
    error->addWidget(providerError_, 1, Qt::AlignTop);
    content->addWidget(providerErrorRow_);

    connectorHint_ = new Label({}, TextStyle::callout, ColorName::secondary);
    connectorHint_->setObjectName(QStringLiteral("connectorHint"));
    connectorHint_->setWordWrap(true);
    content->addWidget(connectorHint_);

    addressField_ = new QLineEdit(QString::fromStdString(manualIPText_));
    addressField_->setObjectName(QStringLiteral("addressField"));
    addressField_->setFont(monospacedFont(TextStyle::callout));
    connect(addressField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        manualIPText_ = text.toStdString();
        choicesChanged();
    });
    content->addWidget(addressField_);

    peerPicker_ = new QComboBox;
    peerPicker_->setObjectName(QStringLiteral("peerPicker"));
    peerPicker_->setAccessibleName(QStringLiteral("Which device is this iPhone?"));
    peerPicker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    peerPicker_->setMinimumContentsLength(20);
    peerPicker_->addItem(QStringLiteral("Select"));
    connect(peerPicker_, &QComboBox::activated, this, [this](int index) {
        const QVariant host = peerPicker_->itemData(index);
        selectedProviderHost_ = host.isValid() ? std::optional(host.toString().toStdString()) : std::nullopt;
        choicesChanged();
    });
    content->addWidget(peerPicker_);
    return card;
}

QWidget* DeviceListView::buildNameCard() {
    auto* card = new SectionCard(QString::fromUtf8("3 \u00B7 Display name"), QStringLiteral("pencil"));
    nameField_ = new QLineEdit(QString::fromStdString(displayName_));
    nameField_->setObjectName(QStringLiteral("nameField"));
    nameField_->setPlaceholderText(QStringLiteral("e.g. Rilo's iPhone"));
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        displayName_ = text.toStdString();
        choicesChanged();
    });
    card->contentLayout()->addWidget(nameField_);
    return card;
}

QWidget* DeviceListView::buildFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 24, 24, 24);

    refusalRow_ = new QWidget;
    auto* refusal = new QHBoxLayout(refusalRow_);
    refusal->setContentsMargins(0, 0, 0, 0);
    refusal->setSpacing(6);
    refusal_ = new Label({}, TextStyle::callout, ColorName::red);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setWordWrap(true);
    refusal->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), refusal_->fontMetrics().height(),
                                      ColorName::red),
                       0, Qt::AlignTop);
    refusal->addWidget(refusal_, 1);
    refusalRow_->hide();
    row->addWidget(refusalRow_, 1);
    row->addStretch(0);

    auto* cancel = new PushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return is Save's alone, wherever the focus is.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel, 0, Qt::AlignBottom);
    saveButton_ = new PushButton(QStringLiteral("Save"), PushButton::Style::prominent);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &DeviceListView::save);
    row->addWidget(saveButton_, 0, Qt::AlignBottom);
    return footer;
}

void DeviceListView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    coordinator_.startDiscovery();
    coordinator_.refreshAllInstalledProviders();
    nameField_->setFocus();
}

std::vector<DeviceListView::DiscoveryRow> DeviceListView::discoveryRows() const {
    std::vector<DiscoveryRow> rows;
    for (const auto& service : coordinator_.capturedServices()) {
        rows.push_back({service.host, service.resolvedDeviceName.value_or(service.host),
                        service.host + ":" + (service.port ? std::to_string(*service.port) : std::string("?")), false});
    }
    if (editingProfile_) {
        const std::string& host = editingProfile_->bonjourHost;
        const bool captured =
            std::any_of(rows.begin(), rows.end(), [&](const DiscoveryRow& row) { return row.id == host; });
        if (!captured) rows.insert(rows.begin(), {host, editingProfile_->displayName, host, true});
    }
    return rows;
}

bool DeviceListView::canSave() const {
    if (isEditing()) return !trimmedName(displayName_).empty();
    if (!selectedServiceID_ || displayName_.empty()) return false;
    if (isManualEntryMode()) return !trimmedBlanks(manualIPText_).empty();
    return selectedProviderHost_.has_value();
}

bool DeviceListView::applySelectedProvider(DeviceProfile& profile) const {
    if (!selectedProviderID_) return false;
    if (isManualEntryMode()) {
        const std::string address = trimmedBlanks(manualIPText_);
        if (address.empty()) return false;
        profile.providerID = selectedProviderID_;
        profile.providerHostName = address;
        profile.providerIP = address;
        return true;
    }
    if (!selectedProviderHost_) return false;
    const auto& lists = coordinator_.devicesByProviderID();
    const auto list = lists.find(*selectedProviderID_);
    if (list == lists.end()) return false;
    const auto device = std::find_if(list->second.begin(), list->second.end(),
                                     [&](const MeshVPNDevice& d) { return d.hostName == *selectedProviderHost_; });
    if (device == list->second.end() || device->ipAddresses.empty()) return false;
    profile.providerID = selectedProviderID_;
    profile.providerHostName = device->hostName;
    profile.providerIP = device->ipAddresses.front();
    return true;
}

std::optional<DeviceProfile> DeviceListView::storedProfile(const std::string& id) const { return model_->profile(id); }

void DeviceListView::save() {
    if (!canSave()) return;
    if (isEditing())
        saveEditing();
    else
        saveAdding();
}

void DeviceListView::saveAdding() {
    // Each step that cannot go on leaves the sheet open and unchanged, without a word: the
    // chosen service may have been pruned, or the chosen peer left its provider's list.
    const auto& services = coordinator_.capturedServices();
    const auto service = std::find_if(services.begin(), services.end(),
                                      [&](const CapturedBonjourService& s) { return s.host == *selectedServiceID_; });
    if (service == services.end() || !service->port) return;

    DeviceProfile profile = DeviceProfile::draft(displayName_);
    profile.bonjourName = service->name;
    profile.bonjourHost = service->host;
    profile.serviceType = service->serviceType;
    profile.remotePairingPort = *service->port;
    profile.txtRecord = service->txt;
    if (!applySelectedProvider(profile)) return;

    // Saving onto a device that is already stored replaces it: keep its bridge switch and
    // tunnel range rather than resetting them under a bridge that may be running.
    if (const auto existing = storedProfile(profile.id())) {
        profile.bridgeEnabled = existing->bridgeEnabled;
        profile.tunnelPortRangeStart = existing->tunnelPortRangeStart;
        profile.tunnelPortRangeEnd = existing->tunnelPortRangeEnd;
    }
    coordinator_.saveProfile(profile, true);
    accept();
}

void DeviceListView::saveEditing() {
    const DeviceProfile& edited = *editingProfile_;
    // The fields apply to the profile as stored now, so what changed while the sheet was open
    // (a bridge switched, a port found by a scan) stays. A profile deleted meanwhile stays
    // deleted.
    const auto stored = storedProfile(edited.id());
    if (!stored) {
        reject();
        return;
    }
    DeviceProfile updated = *stored;
    updated.displayName = trimmedName(displayName_);

    if (selectedServiceID_) {
        const auto& services = coordinator_.capturedServices();
        const auto service = std::find_if(services.begin(), services.end(), [&](const CapturedBonjourService& s) {
            return s.host == *selectedServiceID_;
        });
        if (service != services.end()) {
            updated.bonjourName = service->name;
            updated.bonjourHost = service->host;
            updated.serviceType = service->serviceType;
            if (service->port) updated.remotePairingPort = *service->port;
            updated.txtRecord = service->txt;
        }
    }
    // An incomplete connector choice keeps the stored provider fields.
    static_cast<void>(applySelectedProvider(updated));

    if (updated.id() != edited.id()) {
        // Saving would replace another stored device and leave its bridge running.
        if (storedProfile(updated.id())) {
            refuse(collisionMessage());
            return;
        }
        coordinator_.deleteProfile(*stored);
        // Deleting tore the old bridge down; the new profile starts with its bridge off.
        updated.bridgeEnabled = false;
    }
    coordinator_.saveProfile(updated, true);
    accept();
}

void DeviceListView::refuse(const QString& message) {
    refusal_->setText(message);
    refusalRow_->show();
}

QString DeviceListView::refusal() const { return refusalRow_->isHidden() ? QString() : refusal_->text(); }

void DeviceListView::chooseService(const std::optional<std::string>& id) {
    selectedServiceID_ = id;
    if (displayName_.empty() && id) {
        for (const auto& service : coordinator_.capturedServices()) {
            if (service.host != *id) continue;
            displayName_ = service.resolvedDeviceName.value_or(service.host);
            nameField_->setText(QString::fromStdString(displayName_));
            break;
        }
    }
    choicesChanged();
}

void DeviceListView::chooseProvider(const ProviderTileInfo& tile) {
    selectedProviderID_ = tile.id;
    selectedProviderHost_.reset();
    if (tile.supportsDeviceDiscovery) {
        const auto& lists = coordinator_.devicesByProviderID();
        const auto list = lists.find(tile.id);
        if (list == lists.end() || list->second.empty()) coordinator_.refreshDevices(tile.id);
    }
    choicesChanged();
}

void DeviceListView::chooseManual() {
    selectedProviderID_ = manualID;
    selectedProviderHost_.reset();
    choicesChanged();
}

void DeviceListView::choicesChanged() {
    refusalRow_->hide();
    refreshServices();
    refreshTiles();
    refreshConnectorDetails();
    saveButton_->setEnabled(canSave());
}

void DeviceListView::coordinatorChanged() {
    const auto& services = coordinator_.capturedServices();
    if (services != lastServices_) {
        lastServices_ = services;
        // Editing a phone that was not captured when the sheet opened: choose it once it is.
        if (isEditing() && !selectedServiceID_) {
            const std::string& host = editingProfile_->bonjourHost;
            if (std::any_of(services.begin(), services.end(), [&](const auto& s) { return s.host == host; })) {
                chooseService(host);
                return;
            }
        }
    }
    refreshServices();
    refreshTiles();
    refreshConnectorDetails();
    saveButton_->setEnabled(canSave());
}

void DeviceListView::refreshServices() {
    const auto rows = discoveryRows();
    scanningRow_->setVisible(rows.empty());
    serviceList_->setVisible(!rows.empty());
    serviceList_->setRows(rows, selectedServiceID_);
}

void DeviceListView::refreshTiles() {
    std::vector<ProviderTileInfo> infos;
    for (const auto& type : coordinator_.installedProviders()) {
        infos.push_back({std::string(type.id), std::string(type.displayName), std::string(type.iconAssetName),
                         type.supportsDeviceDiscovery});
    }
    const auto sameTiles = [](const ProviderTileInfo& a, const ProviderTileInfo& b) { return a.id == b.id; };
    if (!std::equal(infos.begin(), infos.end(), shownTiles_.begin(), shownTiles_.end(), sameTiles)) {
        for (const auto& shown : shownTiles_) {
            auto found = tiles_.find(shown.id);
            if (found == tiles_.end()) continue;
            tileRow_->removeWidget(found->second);
            found->second->deleteLater();
            tiles_.erase(found);
        }
        int position = 0;
        for (const auto& info : infos) {
            auto* tile = new ProviderTileButton(qs(info.displayName), qs(info.iconAssetName), {});
            tile->setObjectName(QStringLiteral("tile.") + qs(info.id));
            connect(tile, &QAbstractButton::clicked, this, [this, info] { chooseProvider(info); });
            tileRow_->insertWidget(position++, tile, 0, Qt::AlignVCenter);
            tiles_[info.id] = tile;
        }
        shownTiles_ = infos;
    }
    for (const auto& [id, tile] : tiles_) tile->setSelected(selectedProviderID_ == id);
}

void DeviceListView::refreshConnectorDetails() {
    const auto& errors = coordinator_.lastErrorByProviderID();
    const auto error = selectedProviderID_ ? errors.find(*selectedProviderID_) : errors.end();
    providerErrorRow_->setVisible(error != errors.end());
    if (error != errors.end()) providerError_->setText(qs(error->second));

    const bool none = !selectedProviderID_;
    const bool typed = isManualEntryMode();
    connectorHint_->setVisible(none);
    addressField_->setVisible(typed);
    peerPicker_->setVisible(!none && !typed);
    if (none) {
        connectorHint_->setText(coordinator_.installedProviders().empty()
                                    ? QStringLiteral("No mesh-VPN client detected. Install Tailscale, ZeroTier, or "
                                                     "Netbird, or pick Manual IP above.")
                                    : QStringLiteral("Pick a network connector above."));
    } else if (typed) {
        QString connector = QStringLiteral("Manual IP");
        if (*selectedProviderID_ != manualID)
            connector = qs(MeshVPNProviderRegistry::provider(*selectedProviderID_)->displayName);
        addressField_->setPlaceholderText(connector + QStringLiteral(" IP address"));
    } else {
        refreshPicker();
    }
}

void DeviceListView::refreshPicker() {
    struct Item {
        QString text;
        QString host;
        std::optional<bool> online;  // none: a chosen peer the provider no longer lists
    };
    std::vector<Item> items;
    const auto& lists = coordinator_.devicesByProviderID();
    if (const auto list = lists.find(*selectedProviderID_); list != lists.end()) {
        for (const auto& device : list->second)
            items.push_back({peerItemText(device), qs(device.hostName), device.online});
    }
    // A chosen peer missing from the list still shows, by its name, so the choice is visible.
    if (selectedProviderHost_ && std::none_of(items.begin(), items.end(), [&](const Item& item) {
            return item.host == qs(*selectedProviderHost_);
        })) {
        items.push_back({qs(*selectedProviderHost_), qs(*selectedProviderHost_), std::nullopt});
    }

    // In place by host, after the "Select" item, so an open picker keeps its place.
    const QSignalBlocker blocker(peerPicker_);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        const int position = i + 1;
        int found = -1;
        for (int j = position; j < peerPicker_->count(); ++j) {
            if (peerPicker_->itemData(j).toString() == item.host) {
                found = j;
                break;
            }
        }
        if (found != position) {
            if (found > 0) peerPicker_->removeItem(found);
            peerPicker_->insertItem(position, item.text, item.host);
        }
        if (peerPicker_->itemText(position) != item.text) peerPicker_->setItemText(position, item.text);
        const QColor colour = palette().color(QPalette::Text);
        peerPicker_->setItemIcon(position, item.online ? Symbols::icon(*item.online ? QStringLiteral("circle.fill")
                                                                                    : QStringLiteral("circle"),
                                                                       colour, 10)
                                                       : QIcon());
    }
    while (peerPicker_->count() > static_cast<int>(items.size()) + 1) peerPicker_->removeItem(peerPicker_->count() - 1);

    int current = 0;
    if (selectedProviderHost_) current = peerPicker_->findData(qs(*selectedProviderHost_));
    peerPicker_->setCurrentIndex(std::max(current, 0));
}

}  // namespace orvanta::ui
