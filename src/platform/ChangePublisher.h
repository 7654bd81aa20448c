#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace orvanta {

// The subscribers of one published object. Used on the main queue only: the owner calls
// notify() there after each change.
class ChangePublisher {
public:
    ChangePublisher();

    // The subscription may outlive the publisher; dropping it then does nothing.
    [[nodiscard]] Subscription subscribe(std::function<void()> onChange);
    // Tells every subscriber; one may drop its own or another's subscription meanwhile, or
    // the publisher itself.
    void notify() const;

private:
    struct Subscribers {
        std::map<std::uint64_t, std::function<void()>> callbacks;
        std::uint64_t next = 1;
    };
    std::shared_ptr<Subscribers> subscribers_;
};

}  // namespace orvanta
