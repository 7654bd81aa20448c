#pragma once

#include "logging/AppLogStore.h"
#include "support/TestSupport.h"

#include <chrono>
#include <ctime>
#include <memory>

namespace orvanta::test {

// A moment given in local time, so stamps read the same in every time zone.
inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute, int second,
                                                       int millisecond = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(millisecond);
}

// A clock the test sets; shared so the store's copy sees changes.
struct ManualClock {
    std::shared_ptr<std::chrono::system_clock::time_point> now =
        std::make_shared<std::chrono::system_clock::time_point>(localTime(2025, 5, 2, 12, 0, 0, 250));
    AppLogStore::Clock function() const {
        return [now = now] { return *now; };
    }
};

}  // namespace orvanta::test
