// The add-and-edit-device sheet: nothing captured yet; two services and two providers with a
// peer picked; a typed address; editing a phone not captured now; an edit refused because it
// would replace another device; a provider whose listing failed.
#include "screenshots/Scene.h"

#include "meshvpn/MeshVPNProviderRegistry.h"
#include "support/SampleProfiles.h"
#include "ui/sheet/DeviceListView.h"
#include "ui/sheet/DiscoveryListView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

CapturedBonjourService captured(const std::string& host, std::optional<std::uint16_t> port,
                                std::optional<std::string> name) {
    CapturedBonjourService service;
    service.name = host;
    service.serviceType = "_remotepairing._tcp";
    service.domain = "local";
    service.host = host;
    service.port = port;
    service.resolvedDeviceName = std::move(name);
    return service;
}

void twoServicesTwoProviders(SceneContext& context) {
    auto& coordinator = context.coordinator;
    coordinator.captured = {captured("rilos-iphone.local", 49152, "Rilo's iPhone"),
                            captured("test-iphone-15-pro-max-with-a-long-host.local", std::nullopt, std::nullopt)};
    coordinator.installed = {*MeshVPNProviderRegistry::provider("tailscale"),
                             *MeshVPNProviderRegistry::provider("netbird")};
    coordinator.devices = {
        {"tailscale", {{"rilos-iphone", {"100.101.102.103"}, true}, {"work-laptop", {"100.101.102.7"}, false}}}};
}

// What the user does, through the widgets as a click or a keystroke would.
void chooseRow(DeviceListView& sheet, int row) {
    sheet.findChild<DiscoveryListView*>("serviceList")->list()->item(row)->setSelected(true);
}
void click(DeviceListView& sheet, const char* name) { sheet.findChild<QAbstractButton*>(name)->click(); }
void type(DeviceListView& sheet, const char* field, const QString& text) {
    auto* edit = sheet.findChild<QLineEdit*>(field);
    edit->end(false);
    edit->insert(text);
}
void pick(DeviceListView& sheet, int index) {
    auto* picker = sheet.findChild<QComboBox*>("peerPicker");
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

ORVANTA_SCENE("sheet-add-empty", QSize(460, 640),
              [](SceneContext& context) -> QWidget* { return new DeviceListView(context.model, std::nullopt); });

ORVANTA_SCENE("sheet-add-picked", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    twoServicesTwoProviders(context);
    context.publish();
    auto* sheet = new DeviceListView(context.model, std::nullopt);
    chooseRow(*sheet, 0);
    click(*sheet, "tile.tailscale");
    pick(*sheet, 1);
    return sheet;
});

ORVANTA_SCENE("sheet-add-manual", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    twoServicesTwoProviders(context);
    context.publish();
    auto* sheet = new DeviceListView(context.model, std::nullopt);
    chooseRow(*sheet, 1);
    click(*sheet, "tile.manual");
    type(*sheet, "addressField", "192.168.40.12");
    return sheet;
});

ORVANTA_SCENE("sheet-edit-discovered-earlier", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    twoServicesTwoProviders(context);
    auto stored = test::sampleProfile("Work phone", "work-phone.local", "netbird");
    stored.providerHostName = "work-phone";
    context.coordinator.storedProfiles = {stored};
    context.coordinator.devices["netbird"] = {{"work-phone", {"100.90.0.2"}, true}};
    context.publish();
    return new DeviceListView(context.model, stored);
});

ORVANTA_SCENE("sheet-edit-collision", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    twoServicesTwoProviders(context);
    const auto edited = test::sampleProfile("Rilo's iPhone", "rilos-iphone.local", "manual");
    context.coordinator.storedProfiles = {edited, test::sampleProfile("Rilo (Tailscale)", "rilos-iphone.local")};
    context.publish();
    auto* sheet = new DeviceListView(context.model, edited);
    click(*sheet, "tile.tailscale");
    pick(*sheet, 1);
    sheet->save();
    return sheet;
});

ORVANTA_SCENE("sheet-provider-error", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    twoServicesTwoProviders(context);
    context.coordinator.devices.clear();
    context.coordinator.lastErrors = {
        {"netbird",
         "Netbird isn't connected. Run \u201cnetbird up\u201d and try again, or check that the "
         "Netbird daemon is running."}};
    context.publish();
    auto* sheet = new DeviceListView(context.model, std::nullopt);
    click(*sheet, "tile.netbird");
    return sheet;
});

// The peer picker open, an offline peer in it.
ORVANTA_SCENE(
    "sheet-peer-picker-open", QSize(460, 700),
    [](SceneContext& context) -> QWidget* {
        twoServicesTwoProviders(context);
        context.publish();
        auto* sheet = new DeviceListView(context.model, std::nullopt);
        chooseRow(*sheet, 0);
        click(*sheet, "tile.tailscale");
        return sheet;
    },
    [](QWidget* sheet) { sheet->findChild<QComboBox*>("peerPicker")->showPopup(); }, true, 8);

// More phones than the list shows at once.
ORVANTA_SCENE("sheet-many-services", QSize(460, 700), [](SceneContext& context) -> QWidget* {
    auto& coordinator = context.coordinator;
    for (int i = 1; i <= 14; ++i) {
        const std::string host = "iphone-" + std::to_string(i) + ".local";
        coordinator.captured.push_back(
            captured(host, static_cast<std::uint16_t>(49150 + i),
                     i % 3 == 0 ? std::nullopt : std::optional("iPhone " + std::to_string(i))));
    }
    context.publish();
    auto* sheet = new DeviceListView(context.model, std::nullopt);
    chooseRow(*sheet, 2);
    return sheet;
});

}  // namespace
}  // namespace orvanta::screenshots
