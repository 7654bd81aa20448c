#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvanta {

// The UDP flows that the relays of one bridge hold together, and the cap on them: every
// flow is an outbound socket, and any host on the network can start flows. Each relay takes
// a place for a new flow and gives it back when the flow ends. At the cap a new flow first
// ends the longest-idle flow of the bridge, on that flow's own relay; a flow that carried a
// datagram within `carriesTraffic` is never ended for another, and then the new flow gets no
// place. Any thread; shared by the bridge's UDP relays.
class UDPFlowBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t defaultMaxFlows = 4096;
    static constexpr Clock::duration defaultCarriesTraffic = std::chrono::seconds(30);

    // One flow's place: when it last carried a datagram, either way. The relay writes
    // lastActive on its queue while the budget reads it to find the longest-idle flow.
    struct Place {
        explicit Place(Clock::time_point now) : lastActive(now.time_since_epoch().count()) {}
        void touch(Clock::time_point now) {
            lastActive.store(now.time_since_epoch().count(), std::memory_order_relaxed);
        }
        Clock::time_point lastActiveTime() const {
            return Clock::time_point(Clock::duration(lastActive.load(std::memory_order_relaxed)));
        }

        std::atomic<Clock::rep> lastActive;

    private:
        friend class UDPFlowBudget;
        std::function<void()> end;  // asks the flow's relay to end the flow
        std::size_t index = 0;      // in places_, while held
        bool held = false;
    };

    explicit UDPFlowBudget(std::size_t maxFlows = defaultMaxFlows,
                           Clock::duration carriesTraffic = defaultCarriesTraffic);
    UDPFlowBudget(const UDPFlowBudget&) = delete;
    UDPFlowBudget& operator=(const UDPFlowBudget&) = delete;

    // A place for a new flow, or none when every place is held by a flow that carries
    // traffic. `end` is called (from this call, outside the budget's lock) when another
    // flow takes the place; it must not block and must not call back into the budget
    // before it returns.
    std::shared_ptr<Place> take(Clock::time_point now, std::function<void()> end);
    // Gives a flow's place back; nothing when the place was given up already.
    void give(Place& place);

    std::size_t maxFlows() const noexcept { return maxFlows_; }
    std::size_t size() const;

private:
    const std::size_t maxFlows_;
    const Clock::duration carriesTraffic_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Place>> places_;
    // No held place is idle long enough to be ended before this (places only get busier).
    Clock::time_point noIdlePlaceBefore_{};
};

}  // namespace orvanta
