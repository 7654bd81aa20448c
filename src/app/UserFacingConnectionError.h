#pragma once

#include <string>

namespace orvanta {

// Turns a failed bridge's diagnostic text into the short message the user sees. It
// classifies by lower-case phrases of the bridge's own sentences (ProxyBridgeText), so
// a change of wording on either side changes what the user reads.
namespace UserFacingConnectionError {

// Never fails. providerDisplayName is the profile's ("Tailscale", "Manual IP", …).
std::string message(const std::string& rawError, const std::string& providerDisplayName);

}  // namespace UserFacingConnectionError

}  // namespace orvanta
