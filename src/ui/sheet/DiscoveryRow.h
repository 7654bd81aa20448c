#pragma once

#include <string>

namespace orvanta::ui {

// One row of the sheet's list of iPhones found on the local network; identified by id, the
// Bonjour host, which is also what choosing the row selects.
struct DiscoveryRow {
    std::string id;
    std::string title;
    std::string subtitle;
    bool isDiscoveredEarlier = false;

    bool operator==(const DiscoveryRow&) const = default;
};

}  // namespace orvanta::ui
