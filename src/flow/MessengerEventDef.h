#pragma once
// Event names used on the bus. Two constants are named differently from their values; the value
// is what senders and listeners meet on, so the names change nothing.

#include <string_view>

namespace ca {

struct MessengerEventDef {
    // A crowd's member count changed. No arguments.
    static constexpr std::string_view UI_GAMING_COUNT_CHANGE = "UI_GAMING_REFRESH_PROGRESS";
    // Defined for the screens; nothing sends or hears it.
    static constexpr std::string_view UI_GAMING_REFRESH_WEIGHT = "UI_GAMING_REFRESH_WEIGHT";
    // Countdown: one bool, true runs it, false stops it.
    static constexpr std::string_view UI_RUN_TIMECOUNT = "UI_GAMING_GET_ONE_ITEM";
};

}  // namespace ca
