#pragma once

#include "meshvpn/MeshVPNDevice.h"
#include "meshvpn/MeshVPNProviderType.h"

#include <string>
#include <vector>

namespace orvanta {

// One mesh-VPN product: its fixed facts, where its command-line tool lives, whether that
// tool is installed, and its peers. One instance per type lives for the whole process.
//
// binaryPath may be written on the main thread while listDevices() runs on a background
// thread; implementations keep the two safe against each other, and a listing uses the
// path it read when it began.
class MeshVPNProvider {
public:
    virtual ~MeshVPNProvider() = default;

    // The type-level facts of this instance's type.
    virtual MeshVPNProviderType type() const = 0;

    virtual std::string binaryPath() const = 0;
    // A non-empty path is stored unchanged; the empty text runs the default search anew
    // and stores its result.
    virtual void setBinaryPath(std::string path) = 0;

    // True when binaryPath names an executable file; checked anew at every call.
    virtual bool isInstalled() const = 0;

    // The provider's peers. Blocks for as long as the tool runs: call it off the main
    // thread. Throws what the provider's client throws.
    virtual std::vector<MeshVPNDevice> listDevices() = 0;
};

}  // namespace orvanta
