#include "devicectl/DeviceCtlLister.h"

#include "devicectl/DeviceCtlListerError.h"
#include "platform/FileContents.h"
#include "platform/JsonDocument.h"
#include "platform/Subprocess.h"
#include "platform/UnicodeCase.h"
#include "platform/Utf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace orvanta {
namespace {

// A random (version 4) UUID in its standard upper-case text form.
std::string randomUUID() {
    std::random_device source;
    unsigned char bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        const auto word = source();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// A folder of our own in the temporary folder for the tool's output file: created with
// mkdtemp (mode 0700), so no other user can plant or swap the file. Removed with its
// contents when the run ends, whatever the outcome.
class PrivateOutputFolder {
public:
    PrivateOutputFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-devicectl-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        path_ = pattern;
    }
    ~PrivateOutputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateOutputFolder(const PrivateOutputFolder&) = delete;
    PrivateOutputFolder& operator=(const PrivateOutputFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The tool's output file; a file that cannot be read is output that cannot be decoded.
std::string readOutputFile(const std::filesystem::path& path) {
    auto contents = readWholeFile(path);
    if (!contents) {
        const int error = errno;
        throw DeviceCtlListerError::decodingFailed("cannot read " + path.string() + ": " +
                                                   std::generic_category().message(error ? error : ENOENT));
    }
    return std::move(*contents);
}

const nlohmann::json* objectMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

std::optional<std::string> stringMember(const nlohmann::json* object, const char* key) {
    if (!object) return std::nullopt;
    const auto found = object->find(key);
    if (found == object->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// An array holding anything but strings counts as no host names at all.
std::vector<std::string> stringArrayMember(const nlohmann::json* object, const char* key) {
    if (!object) return {};
    const auto found = object->find(key);
    if (found == object->end() || !found->is_array()) return {};
    std::vector<std::string> values;
    for (const auto& element : *found) {
        if (!element.is_string()) return {};
        values.push_back(element.get<std::string>());
    }
    return values;
}

}  // namespace

DeviceCtlLister::DeviceCtlLister(ToolPaths tools) : tools_(std::move(tools)) {}

std::vector<DeviceCtlDevice> DeviceCtlLister::listDevices() const {
    const PrivateOutputFolder folder;
    const auto outputPath = folder.path() / ("devicectl-list-" + randomUUID() + ".json");

    Subprocess::Options options;
    options.standardOutput = Subprocess::Output::discard;
    options.standardError = Subprocess::Output::collect;
    // Throws the launch error as it is.
    const auto tool = Subprocess::launch(
        tools_.xcrun, {"devicectl", "list", "devices", "--json-output", outputPath.string()}, options);

    // Blocks until the tool exits; its standard error is collected meanwhile.
    const int status = tool->waitUntilExit();
    if (tool->terminatedBySignal() || status != 0) {
        std::string standardError = tool->standardError();
        if (!Utf8::isValid(standardError)) standardError.clear();
        throw DeviceCtlListerError::processFailed(status, std::move(standardError));
    }
    return decodeDeviceList(readOutputFile(outputPath));
}

std::vector<DeviceCtlDevice> DeviceCtlLister::decodeDeviceList(std::string_view document) {
    nlohmann::json root;
    try {
        root = JsonDocument::parse(document);
    } catch (const JsonDocumentError& error) {
        throw DeviceCtlListerError::decodingFailed(error.what());
    }
    if (!root.is_object()) throw DeviceCtlListerError::decodingFailed("the document is not an object");
    const auto* result = objectMember(root, "result");
    if (!result) throw DeviceCtlListerError::decodingFailed("\"result\" is missing or not an object");
    const auto devices = result->find("devices");
    if (devices == result->end() || !devices->is_array()) {
        throw DeviceCtlListerError::decodingFailed("\"result.devices\" is missing or not an array");
    }

    std::vector<DeviceCtlDevice> list;
    list.reserve(devices->size());
    for (size_t index = 0; index < devices->size(); ++index) {
        const auto& element = (*devices)[index];
        if (!element.is_object()) {
            throw DeviceCtlListerError::decodingFailed("\"result.devices[" + std::to_string(index) +
                                                       "]\" is not an object");
        }
        const auto* connection = objectMember(element, "connectionProperties");
        DeviceCtlDevice device;
        device.identifier = stringMember(&element, "identifier");
        device.udid = stringMember(objectMember(element, "hardwareProperties"), "udid");
        device.name = stringMember(objectMember(element, "deviceProperties"), "name");
        device.potentialHostnames = stringArrayMember(connection, "potentialHostnames");
        device.tunnelState = stringMember(connection, "tunnelState");
        list.push_back(std::move(device));
    }
    return list;
}

std::map<std::string, std::string> DeviceCtlLister::nameByUDID() const {
    std::vector<DeviceCtlDevice> devices;
    try {
        devices = listDevices();
    } catch (const std::exception&) {
        return {};
    }
    std::map<std::string, std::string> names;
    for (const auto& device : devices) {
        if (device.udid && device.name) names[UnicodeCase::uppercased(*device.udid)] = *device.name;
    }
    return names;
}

std::optional<std::string> DeviceCtlLister::tunnelState(const std::string& resolvedHost) const {
    std::vector<DeviceCtlDevice> devices;
    try {
        devices = listDevices();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto stateOfFirstMatch = [&](const std::string& base) -> std::optional<std::optional<std::string>> {
        for (const auto& device : devices) {
            if (deviceMatches(device, base)) return device.tunnelState;
        }
        return std::nullopt;
    };

    const std::string base = baseName(resolvedHost);
    // The first matching device decides, even when it reports no state.
    if (auto state = stateOfFirstMatch(base)) return *state;

    // Bonjour renames a host after a naming conflict by appending "-2", "-3", …: the
    // pattern "-[2-9][0-9]*$", which can only start at the last '-'.
    const auto dash = base.rfind('-');
    if (dash == std::string::npos || dash + 1 >= base.size()) return std::nullopt;
    if (base[dash + 1] < '2' || base[dash + 1] > '9') return std::nullopt;
    for (size_t i = dash + 2; i < base.size(); ++i) {
        if (base[i] < '0' || base[i] > '9') return std::nullopt;
    }
    const std::string shortened = base.substr(0, dash);
    if (shortened == base) return std::nullopt;
    if (auto state = stateOfFirstMatch(shortened)) return *state;
    return std::nullopt;
}

std::string DeviceCtlLister::baseName(const std::string& host) {
    std::string base = UnicodeCase::lowercased(host);
    if (std::string_view(base).ends_with(".")) base.pop_back();
    if (std::string_view(base).ends_with(".coredevice.local")) {
        base.resize(base.size() - std::string_view(".coredevice.local").size());
    } else if (std::string_view(base).ends_with(".local")) {
        base.resize(base.size() - std::string_view(".local").size());
    }
    return base;
}

bool DeviceCtlLister::deviceMatches(const DeviceCtlDevice& device, const std::string& base) {
    for (const auto& hostname : device.potentialHostnames) {
        if (baseName(hostname) == base) return true;
    }
    return false;
}

}  // namespace orvanta
