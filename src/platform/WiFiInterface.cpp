#include "platform/WiFiInterface.h"

namespace orvanta {

std::string WiFiInterface::label(const std::optional<std::string>& name) { return name.value_or("Wi-Fi"); }

}  // namespace orvanta
