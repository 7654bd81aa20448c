#include "platform/ChangePublisher.h"

#include <vector>

namespace orvanta {

ChangePublisher::ChangePublisher() : subscribers_(std::make_shared<Subscribers>()) {}

Subscription ChangePublisher::subscribe(std::function<void()> onChange) {
    const auto id = subscribers_->next++;
    subscribers_->callbacks.emplace(id, std::move(onChange));
    return Subscription([weak = std::weak_ptr<Subscribers>(subscribers_), id] {
        if (auto subscribers = weak.lock()) subscribers->callbacks.erase(id);
    });
}

void ChangePublisher::notify() const {
    // Held here: a subscriber may drop the publisher's owner, and the publisher with it.
    const auto subscribers = subscribers_;
    std::vector<std::uint64_t> ids;
    ids.reserve(subscribers->callbacks.size());
    for (const auto& entry : subscribers->callbacks) ids.push_back(entry.first);
    for (const auto id : ids) {
        const auto found = subscribers->callbacks.find(id);
        if (found == subscribers->callbacks.end()) continue;
        const auto callback = found->second;  // a copy: the entry may go while it runs
        if (callback) callback();
    }
}

}  // namespace orvanta
