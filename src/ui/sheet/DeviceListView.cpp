#include "ui/sheet/DeviceListView.h"

#include "ui/design/Colors.h"
#include "ui/design/Divider.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/Label.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/ScrollColumn.h"
#include "ui/design/SectionCard.h"
#include "ui/design/SymbolView.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextField.h"
#include "ui/design/TextStyle.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/sheet/ActivityIndicator.h"
#include "ui/sheet/DiscoveryListView.h"
#include "ui/sheet/ProviderTileButton.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QShowEvent>

#include <algorithm>

namespace orvanta::ui {
namespace {

const std::string manualID(DeviceDraft::manualConnectorID);

QString peerItemText(const MeshVPNDevice& device) {
    return qs(device.hostName) + (device.online ? QStringLiteral(" (online)") : QStringLiteral(" (offline)"));
}

}  // namespace

DeviceListView::DeviceListView(CoordinatorModel& model, std::optional<DeviceProfile> editingProfile, QWidget* parent)
    : QDialog(parent), model_(model), draft_(std::move(editingProfile)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("deviceListView"));
    setWindowTitle(isEditing() ? QStringLiteral("Edit Device") : QStringLiteral("Add Device"));
    if (parent) setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    setMinimumHeight(520);
    resize(460, 620);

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
    lastServices_ = model_.capturedServices();
    coordinatorChanged();
    connect(&model_, &CoordinatorModel::changed, this, &DeviceListView::coordinatorChanged);
}

DeviceListView::~DeviceListView() = default;

QString DeviceListView::collisionMessage() {
    return QStringLiteral("Another saved device already uses this iPhone with this network connector.");
}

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
    connect(refresh, &QAbstractButton::clicked, this, [this] { model_.refreshDeviceNames(); });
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
    connect(refresh, &QAbstractButton::clicked, this, [this] { model_.refreshAllInstalledProviders(); });
    card->setTrailing(refresh);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);

    tileRow_ = new QHBoxLayout;
    tileRow_->setSpacing(8);
    tileGroup_ = new QButtonGroup(this);
    auto* manual = new ProviderTileButton(QStringLiteral("Manual IP"), {}, QStringLiteral("keyboard"));
    manual->setObjectName(QStringLiteral("tile.manual"));
    connect(manual, &QAbstractButton::clicked, this, &DeviceListView::chooseManual);
    tiles_[manualID] = manual;
    tileGroup_->addButton(manual);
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

    addressField_ = new TextField(QString::fromStdString(draft_.manualIPText()));
    addressField_->setObjectName(QStringLiteral("addressField"));
    addressField_->setFont(monospacedFont(TextStyle::callout));
    connect(addressField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.setManualIPText(text.toStdString());
        choicesChanged();
    });
    content->addWidget(addressField_);

    peerPicker_ = new QComboBox;
    peerPicker_->setObjectName(QStringLiteral("peerPicker"));
    peerPicker_->setAccessibleName(QStringLiteral("Which device is this iPhone?"));
    peerPicker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    peerPicker_->setMinimumContentsLength(20);
    {
        // The highlighted item in the accent deepened until its white text reads.
        QPalette popup = peerPicker_->view()->palette();
        popup.setColor(QPalette::Highlight, prominentFill(QGuiApplication::palette()));
        peerPicker_->view()->setPalette(popup);
    }
    peerPicker_->addItem(QStringLiteral("Select"));
    connect(peerPicker_, &QComboBox::activated, this, [this](int index) {
        const QVariant host = peerPicker_->itemData(index);
        draft_.choosePeer(host.isValid() ? std::optional(host.toString().toStdString()) : std::nullopt);
        choicesChanged();
    });
    content->addWidget(peerPicker_);
    return card;
}

QWidget* DeviceListView::buildNameCard() {
    auto* card = new SectionCard(QString::fromUtf8("3 \u00B7 Display name"), QStringLiteral("pencil"));
    nameField_ = new TextField(QString::fromStdString(draft_.displayName()));
    nameField_->setObjectName(QStringLiteral("nameField"));
    nameField_->setPlaceholderText(QStringLiteral("e.g. Rilo's iPhone"));
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.setDisplayName(text.toStdString());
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
    saveButton_ = new PushButton(QStringLiteral("Save"), PushButton::Style::prominent);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &DeviceListView::save);
    // In the order the desktop puts a dialog's buttons, as every dialog of the app does.
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(saveButton_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    row->addWidget(buttons, 0, Qt::AlignBottom);
    return footer;
}

void DeviceListView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    model_.startDiscovery();
    model_.refreshAllInstalledProviders();
    nameField_->setFocus();
}

std::vector<DeviceDraft::DiscoveryRow> DeviceListView::discoveryRows() const {
    return draft_.discoveryRows(model_.capturedServices());
}

void DeviceListView::save() {
    using Kind = DeviceDraft::SaveOutcome::Kind;
    const auto outcome = draft_.prepareSave(model_.capturedServices(), model_.devicesByProviderID(), model_.profiles());
    switch (outcome.kind) {
        case Kind::incomplete: return;
        case Kind::collision: refuse(collisionMessage()); return;
        case Kind::editedProfileGone: reject(); return;
        case Kind::save:
            if (outcome.replacing) model_.deleteProfile(outcome.replacing->id());
            model_.saveProfile(outcome.profile);
            accept();
            return;
    }
}

void DeviceListView::refuse(const QString& message) {
    refusal_->setText(message);
    refusalRow_->show();
}

QString DeviceListView::refusal() const { return refusalRow_->isHidden() ? QString() : refusal_->text(); }

void DeviceListView::chooseService(const std::optional<std::string>& id) {
    const std::string before = draft_.displayName();
    draft_.chooseService(id, model_.capturedServices());
    if (draft_.displayName() != before) nameField_->setText(QString::fromStdString(draft_.displayName()));
    choicesChanged();
}

void DeviceListView::chooseProvider(const ProviderTileInfo& tile) {
    if (draft_.chooseProvider(tile.id, tile.supportsDeviceDiscovery, model_.devicesByProviderID()))
        model_.refreshDevices(tile.id);
    choicesChanged();
}

void DeviceListView::chooseManual() {
    draft_.chooseManual();
    choicesChanged();
}

void DeviceListView::choicesChanged() {
    refusalRow_->hide();
    refreshServices();
    refreshTiles();
    refreshConnectorDetails();
    saveButton_->setEnabled(draft_.canSave());
}

void DeviceListView::coordinatorChanged() {
    const auto& services = model_.capturedServices();
    if (services != lastServices_) {
        lastServices_ = services;
        const std::string before = draft_.displayName();
        if (draft_.capturedServicesChanged(services)) {
            if (draft_.displayName() != before) nameField_->setText(QString::fromStdString(draft_.displayName()));
            choicesChanged();
            return;
        }
    }
    refreshServices();
    refreshTiles();
    refreshConnectorDetails();
    saveButton_->setEnabled(draft_.canSave());
}

void DeviceListView::refreshServices() {
    const auto rows = discoveryRows();
    scanningRow_->setVisible(rows.empty());
    serviceList_->setVisible(!rows.empty());
    serviceList_->setRows(rows, draft_.selectedServiceID());
}

void DeviceListView::refreshTiles() {
    std::vector<ProviderTileInfo> infos;
    for (const auto& type : model_.installedProviders()) {
        infos.push_back({std::string(type.id), std::string(type.displayName), std::string(type.iconAssetName),
                         type.supportsDeviceDiscovery});
    }
    const auto sameTiles = [](const ProviderTileInfo& a, const ProviderTileInfo& b) { return a.id == b.id; };
    if (!std::equal(infos.begin(), infos.end(), shownTiles_.begin(), shownTiles_.end(), sameTiles)) {
        for (const auto& shown : shownTiles_) {
            auto found = tiles_.find(shown.id);
            if (found == tiles_.end()) continue;
            tileRow_->removeWidget(found->second);
            tileGroup_->removeButton(found->second);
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
            tileGroup_->addButton(tile);
        }
        shownTiles_ = infos;
    }
    // The draft holds the choice and the group shows it; an exclusive group cannot uncheck
    // its last tile, so it is not exclusive while it is set, which may leave none checked.
    tileGroup_->setExclusive(false);
    for (const auto& [id, tile] : tiles_) tile->setChecked(draft_.selectedProviderID() == id);
    tileGroup_->setExclusive(true);
}

void DeviceListView::refreshConnectorDetails() {
    const auto& selected = draft_.selectedProviderID();
    const auto& errors = model_.lastErrorByProviderID();
    const auto error = selected ? errors.find(*selected) : errors.end();
    providerErrorRow_->setVisible(error != errors.end());
    if (error != errors.end()) providerError_->setText(qs(error->second));

    const bool none = !selected;
    const bool typed = draft_.isManualEntryMode();
    connectorHint_->setVisible(none);
    addressField_->setVisible(typed);
    peerPicker_->setVisible(!none && !typed);
    if (none) {
        connectorHint_->setText(model_.installedProviders().empty()
                                    ? QStringLiteral("No mesh-VPN client detected. Install Tailscale, ZeroTier, or "
                                                     "Netbird, or pick Manual IP above.")
                                    : QStringLiteral("Pick a network connector above."));
    } else if (typed) {
        addressField_->setPlaceholderText(qs(draft_.typedConnectorName()) + QStringLiteral(" IP address"));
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
    const auto& lists = model_.devicesByProviderID();
    if (const auto list = lists.find(*draft_.selectedProviderID()); list != lists.end()) {
        for (const auto& device : list->second)
            items.push_back({peerItemText(device), qs(device.hostName), device.online});
    }
    // A chosen peer missing from the list still shows, by its name, so the choice is visible.
    const auto& chosen = draft_.selectedProviderHost();
    if (chosen && std::none_of(items.begin(), items.end(), [&](const Item& item) { return item.host == qs(*chosen); }))
        items.push_back({qs(*chosen), qs(*chosen), std::nullopt});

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
    if (chosen) current = peerPicker_->findData(qs(*chosen));
    peerPicker_->setCurrentIndex(std::max(current, 0));
}

}  // namespace orvanta::ui
