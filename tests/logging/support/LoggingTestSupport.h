#pragma once

#include "logging/AppLogStore.h"
#include "support/TestSupport.h"

#include <chrono>
#include <memory>

namespace orvanta::test {

// A clock the test sets; shared so the store's copy sees changes.
struct ManualClock {
    std::shared_ptr<std::chrono::system_clock::time_point> now =
        std::make_shared<std::chrono::system_clock::time_point>(localTime(2025, 5, 2, 12, 0, 0, 250));
    AppLogStore::Clock function() const {
        return [now = now] { return *now; };
    }
};

}  // namespace orvanta::test
