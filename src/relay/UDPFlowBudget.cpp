#include "relay/UDPFlowBudget.h"

#include <utility>

namespace orvanta {

UDPFlowBudget::UDPFlowBudget(std::size_t maxFlows, Clock::duration carriesTraffic)
    : maxFlows_(maxFlows), carriesTraffic_(carriesTraffic) {}

std::shared_ptr<UDPFlowBudget::Place> UDPFlowBudget::take(Clock::time_point now, std::function<void()> end) {
    auto place = std::make_shared<Place>(now);
    place->end = std::move(end);
    std::function<void()> endIdle;
    {
        std::lock_guard guard(mutex_);
        if (places_.size() >= maxFlows_) {
            if (places_.empty() || now < noIdlePlaceBefore_) return nullptr;
            // Only at the cap, and at most once per carriesTraffic while every flow is busy.
            std::size_t idlest = 0;
            for (std::size_t i = 1; i < places_.size(); ++i) {
                if (places_[i]->lastActive.load(std::memory_order_relaxed) <
                    places_[idlest]->lastActive.load(std::memory_order_relaxed))
                    idlest = i;
            }
            const Clock::time_point idleSince = places_[idlest]->lastActiveTime();
            if (now - idleSince < carriesTraffic_) {
                noIdlePlaceBefore_ = idleSince + carriesTraffic_;
                return nullptr;
            }
            Place& ended = *places_[idlest];
            endIdle = std::move(ended.end);
            ended.held = false;
            places_[idlest] = std::move(places_.back());
            places_[idlest]->index = idlest;
            places_.pop_back();
        }
        place->held = true;
        place->index = places_.size();
        places_.push_back(place);
    }
    if (endIdle) endIdle();
    return place;
}

void UDPFlowBudget::give(Place& place) {
    std::function<void()> end;
    {
        std::lock_guard guard(mutex_);
        if (!place.held) return;
        place.held = false;
        end = std::move(place.end);  // released outside the lock: it may hold the last of a relay
        const std::size_t index = place.index;
        places_[index] = std::move(places_.back());
        places_[index]->index = index;
        places_.pop_back();
    }
}

std::size_t UDPFlowBudget::size() const {
    std::lock_guard guard(mutex_);
    return places_.size();
}

}  // namespace orvanta
