/*
 * Turns a control's name and value into an action on the aircraft. The name is looked up in a
 * table of ranges and the value checked against it before anything is moved, so a refused call
 * changes nothing. Throttles and flaps are set directly, while the gear lever goes through a key
 * event to the host.
 */
#include "session/controls.h"

#include <cmath>
#include <iterator>

#include "host/message_text.h"
#include "session/flight_keys.h"

namespace bench {

namespace {

// The gear panel's lever events, as the G key sends them.
constexpr u32 lever_up_event = 0x10220, lever_down_event = 0x1021F;

struct ControlRange {
    std::string_view name;
    double lowest, highest;
};

constexpr ControlRange control_ranges[] = {
    {.name = "throttles", .lowest = -1, .highest = 1},
    {.name = "throttle1", .lowest = -1, .highest = 1},
    {.name = "throttle2", .lowest = -1, .highest = 1},
    {.name = "throttle3", .lowest = -1, .highest = 1},
    {.name = "flaps", .lowest = flap_detents[0], .highest = flap_detents[std::size(flap_detents) - 1]},
    {.name = "gear", .lowest = 0, .highest = 1},
};

}  // namespace

std::string set_control(Flight& flight, std::string_view name, double value) {
    const ControlRange* control = nullptr;
    for (const ControlRange& c : control_ranges)
        if (c.name == name) control = &c;
    if (control == nullptr)
        throw UsageError("no control " + quote(name) + "; the controls are throttles, throttle1 to throttle3, flaps and gear");
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(value >= control->lowest && value <= control->highest))
        throw UsageError(std::string(name) + " " + formatted("%g", value) + " is outside " + formatted("%g", control->lowest) +
                         " .. " + formatted("%g", control->highest));
    Aircraft& aircraft = flight.aircraft();
    if (name == "throttles") {
        for (const char* throttle : {"throttle1", "throttle2", "throttle3"}) aircraft.set(throttle, value);
        return "throttles " + formatted("%+.0f %%", value * 100);
    }
    if (name == "flaps") {
        // The comparison is strict, so a value midway between two detents takes the one listed
        // first.
        double nearest = flap_detents[0];
        for (double d : flap_detents)
            if (std::fabs(d - value) < std::fabs(nearest - value)) nearest = d;
        aircraft.set("flaps", nearest);
        return "flaps " + formatted("%g", nearest);
    }
    if (name == "gear") {
        const bool down = value >= 0.5;
        // The event is sent only when the lever has to move: 0.7 with the lever already down sends
        // nothing but still reports it down.
        if (down != aircraft.gear_lever_down())
            flight.host().send_key_event({down ? lever_down_event : lever_up_event, 0, "controls", false});
        return down ? "gear lever down" : "gear lever up";
    }
    // Only throttle1 to throttle3 get here, so the control's name is also the aircraft's; 0.5
    // reads "+50 %".
    aircraft.set(name, value);
    return std::string(name) + " " + formatted("%+.0f %%", value * 100);
}

}  // namespace bench
