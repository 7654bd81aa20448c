#include "app/DiagnosticsTexts.h"

#include "app/UpdateChecker.h"
#include "support/CoordinatorHarness.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

DeviceProfile device(const std::string& name, const std::string& host, std::optional<std::string> provider,
                     std::optional<bool> enabled) {
    DeviceProfile p = DeviceProfile::draft(name);
    p.bonjourHost = host;
    p.providerID = std::move(provider);
    p.providerIP = "100.64.0.7";
    p.remotePairingPort = 49152;
    p.bridgeEnabled = enabled;
    return p;
}

DiagnosticsTexts facts() {
    DiagnosticsTexts texts;
    texts.exportedAt = "2025-05-02 12:00:00";
    texts.version = "1.4.0";
    texts.operatingSystemLabel = "OS";
    texts.operatingSystem = "Debian GNU/Linux 12 (bookworm)";
    texts.computerName = "build-box";
    texts.interfaceName = "wlp2s0";
    texts.address = "192.0.2.10";
    texts.installedProviderNames = {"Tailscale", "Netbird"};
    texts.devices = {
        {device("Work Phone", "Work.local", "tailscale", true), BridgeStatus::on()},
        {device("Old Phone", "Old.local", std::nullopt, std::nullopt), std::nullopt},
        {device("Typed", "Typed.local", "manual", false), BridgeStatus::error("Couldn't reach the device.")},
    };
    return texts;
}

TEST(DiagnosticsTextsTest, HeaderLineByLine) {
    EXPECT_EQ(facts().header(),
              "Orvanta diagnostics\n"
              "Exported: 2025-05-02 12:00:00\n"
              "App version: 1.4.0\n"
              "OS: Debian GNU/Linux 12 (bookworm)\n"
              "Computer name: build-box\n"
              "Local IP (wlp2s0): 192.0.2.10\n"
              "Installed providers: Tailscale, Netbird\n"
              "Profiles (3):\n"
              "  - \"Work Phone\" provider=Tailscale ip=100.64.0.7 port=49152 bridgeEnabled=true status=on\n"
              "  - \"Old Phone\" provider=Tailscale ip=100.64.0.7 port=49152 bridgeEnabled=false status=nil\n"
              "  - \"Typed\" provider=Manual IP ip=100.64.0.7 port=49152 bridgeEnabled=false "
              "status=error(Couldn't reach the device.)\n"
              "--- log ---");
}

TEST(DiagnosticsTextsTest, MailBodyLineByLine) {
    EXPECT_EQ(facts().supportEmailBody(),
              "Hi Orvanta Support,\n"
              "\n"
              "Please find my diagnostic logs attached as a zip.\n"
              "\n"
              "\u2014\u2014\u2014 System \u2014\u2014\u2014\n"
              "App version: 1.4.0\n"
              "OS: Debian GNU/Linux 12 (bookworm)\n"
              "Computer name: build-box\n"
              "Local IP (wlp2s0): 192.0.2.10\n"
              "Installed providers: Tailscale, Netbird\n"
              "\n"
              "\u2014\u2014\u2014 Devices \u2014\u2014\u2014\n"
              "  \u2022 Work Phone (Tailscale, 100.64.0.7) \u2014 on\n"
              "  \u2022 Old Phone (Tailscale, 100.64.0.7) \u2014 nil\n"
              "  \u2022 Typed (Manual IP, 100.64.0.7) \u2014 error(Couldn't reach the device.)\n"
              "\n"
              "\u2014\u2014\u2014 Issue \u2014\u2014\u2014\n"
              "(Please describe what went wrong and what you expected to happen.)\n"
              "\n"
              "\n"
              "\n"
              "Thanks");
}

TEST(DiagnosticsTextsTest, EmptyStateReadsNone) {
    DiagnosticsTexts texts = facts();
    texts.interfaceName.reset();  // no interface qualifies
    texts.address.reset();
    texts.installedProviderNames.clear();
    texts.devices.clear();
    const std::string header = texts.header();
    EXPECT_NE(header.find("Local IP (Wi-Fi): none\nInstalled providers: none\nProfiles (0):\n--- log ---"),
              std::string::npos)
        << header;
    EXPECT_TRUE(header.ends_with("Profiles (0):\n--- log ---"));
    const std::string body = texts.supportEmailBody();
    EXPECT_NE(body.find("Local IP (Wi-Fi): none\nInstalled providers: none\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\u2014\u2014\u2014 Devices \u2014\u2014\u2014\nnone\n\n"), std::string::npos) << body;
}

class SendDiagnosticsTest : public test::CoordinatorTest {};

TEST_F(SendDiagnosticsTest, TheMailCarriesTheBodyAndTheRequestIsLoggedFirst) {
    *interfaceName = "wlp2s0";
    make();
    DeviceProfile p = DeviceProfile::draft("Work Phone");
    p.bonjourHost = "Work.local";
    p.providerID = "manual";
    p.providerIP = "203.0.113.5";
    coordinator->saveProfile(p, false);

    const std::optional<std::string> result = coordinator->sendDiagnosticsToSupport();
    ASSERT_EQ(result, std::nullopt) << *result;
    EXPECT_TRUE(hasDiagnostic("User requested Send diagnostics to support team"));
    ASSERT_EQ(desktop->composed.size(), 1u);
    const auto& items = desktop->composed[0].items;
    const auto body = std::find_if(items.begin(), items.end(),
                                   [](const MailItem& item) { return std::holds_alternative<std::string>(item); });
    ASSERT_NE(body, items.end());
    EXPECT_EQ(std::get<std::string>(*body),
              "Hi Orvanta Support,\n\nPlease find my diagnostic logs attached as a zip.\n\n"
              "\u2014\u2014\u2014 System \u2014\u2014\u2014\n"
              "App version: " +
                  UpdateChecker::currentVersion() +
                  "\n"
                  "OS: Debian GNU/Linux 12 (bookworm)\nComputer name: build-box\nLocal IP (wlp2s0): 192.0.2.10\n"
                  "Installed providers: none\n\n"
                  "\u2014\u2014\u2014 Devices \u2014\u2014\u2014\n"
                  "  \u2022 Work Phone (Manual IP, 203.0.113.5) \u2014 nil\n\n"
                  "\u2014\u2014\u2014 Issue \u2014\u2014\u2014\n"
                  "(Please describe what went wrong and what you expected to happen.)\n\n\n\nThanks");
}

TEST_F(SendDiagnosticsTest, AFailureOfTheLogStoreComesBackAsText) {
    auto d = dependencies();
    d.desktop = nullptr;  // the store refuses to send without a desktop
    make(std::move(d));
    const std::optional<std::string> result = coordinator->sendDiagnosticsToSupport();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->empty());
}

TEST_F(SendDiagnosticsTest, AMachineWithoutANameIsCalledComputer) {
    auto d = dependencies();
    d.computerName = [] { return std::optional<std::string>(); };
    make(std::move(d));
    ASSERT_EQ(coordinator->sendDiagnosticsToSupport(), std::nullopt);
    ASSERT_EQ(desktop->composed.size(), 1u);
    for (const MailItem& item : desktop->composed[0].items) {
        if (const auto* text = std::get_if<std::string>(&item)) {
            EXPECT_NE(text->find("\nComputer name: Computer\n"), std::string::npos) << *text;
        }
    }
}

}  // namespace
}  // namespace orvanta
