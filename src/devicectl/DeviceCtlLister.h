#pragma once

#include "devicectl/DeviceCtlDevice.h"
#include "platform/ToolPaths.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Answers questions from devicectl's device list. Keeps nothing between calls: every
// question runs `xcrun devicectl list devices` anew and BLOCKS the calling thread until the
// tool has exited, so call it off the main thread. Safe to call from any number of threads.
class DeviceCtlLister {
public:
    explicit DeviceCtlLister(ToolPaths tools = {});

    // The devices of one run of the tool, in file order. Throws DeviceCtlListerError, or
    // the launch error (std::system_error) unwrapped when the tool cannot be started.
    std::vector<DeviceCtlDevice> listDevices() const;

    // Upper-cased UDID → device name; empty on any failure.
    std::map<std::string, std::string> nameByUDID() const;

    // The tunnel state of the device behind a Bonjour host as resolved ("Phone-7.local."),
    // falling back to the name without a conflict suffix ("-2"); none on any failure.
    std::optional<std::string> tunnelState(const std::string& resolvedHost) const;

    // Decodes the device-list document; throws DeviceCtlListerError::decodingFailed.
    static std::vector<DeviceCtlDevice> decodeDeviceList(std::string_view document);

private:
    // The comparable form of a host name: "Phone-7.local." and "phone-7.coredevice.local"
    // both give "phone-7".
    static std::string baseName(const std::string& host);
    static bool deviceMatches(const DeviceCtlDevice& device, const std::string& base);

    ToolPaths tools_;
};

}  // namespace orvanta
