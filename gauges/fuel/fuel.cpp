// Fuel panel: three sections for tanks 1, 2 and 3, each with a quantity dial
// and its test button, boost pump switches with low-pressure lights, and
// along the bottom a crossfeed valve knob, an engine fuel valve switch and a
// valve-in-transit light. Every switch position is a state word of the panel.
// Reads tank quantities 0x130, 0x131, 0x12F over capacities 0x124, 0x122,
// 0x12A. Sends on every update one event per group: the pumps of each tank
// (0x101BF / 0x101C3, 0x101C4 / 0x101C8, 0x101C9 / 0x101CD), the engine
// valves (0x101A3 / 0x101A4) and the crossfeed (0x10160, 0x10161 or 0x1015F).
// No named variable; no lit artwork.
#include "fuel.h"

#include "gauge_frame.h"

namespace zanth {

namespace fuel {

// These words are the panel's only switch memory. The mouse areas toggle them, the icons show
// them, and send_switch_events and the quantity callbacks read them, so a click needs no other
// code to take effect. The test words start at 0, which leaves the needles on the real tank
// fractions.
constinit u32 quantity_test_tank1_state = 0;
constinit u32 quantity_test_tank2_state = 0;
constinit u32 quantity_test_tank3_state = 0;
// All eight pumps start off, so until a click the updates send the all_off event of each tank:
// 0x101C3, 0x101C8 and 0x101CD.
constinit u32 pump_1a_state = 0;
constinit u32 pump_1b_state = 0;
constinit u32 pump_2a_state = 0;
constinit u32 pump_2b_state = 0;
constinit u32 pump_2c_state = 0;
constinit u32 pump_2d_state = 0;
constinit u32 pump_3a_state = 0;
constinit u32 pump_3b_state = 0;
// The knobs start at 1, image 1 of their bitmap. With knobs 1 and 3 equal, the first update sends
// event_crossfeed_otherwise.
constinit u32 crossfeed_knob1_state = 1;
constinit u32 crossfeed_knob2_state = 1;
constinit u32 crossfeed_knob3_state = 1;
// The engine valves start open, unlike the pumps, so the first update sends
// event_engine_valves_any_open.
constinit u32 engine_valve1_state = 1;
constinit u32 engine_valve2_state = 1;
constinit u32 engine_valve3_state = 1;

// The token comes from the table in the header and the value is read by quantity_reading.
// fuel_install hands the host the address of each of these, so they must stay objects of static
// storage.
constinit ModuleVar tank1_divisor = {.token = quantity_tokens[tank1].divisor};
constinit ModuleVar tank2_divisor = {.token = quantity_tokens[tank2].divisor};
constinit ModuleVar tank3_divisor = {.token = quantity_tokens[tank3].divisor};
constinit ModuleVar tank1_dividend = {.token = quantity_tokens[tank1].dividend};
constinit ModuleVar tank2_dividend = {.token = quantity_tokens[tank2].dividend};
constinit ModuleVar tank3_dividend = {.token = quantity_tokens[tank3].dividend};

namespace {

// ---- Callbacks -------------------------------------------------------------

// The needle's value: 1.0 while the test button is in, else the quantity
// fraction held to the dial. A divisor of zero counts as zero of either
// sign, so that -0 reads like 0: full for a positive dividend, empty for a
// negative one or for 0 / 0.
f64 quantity_reading(u32 test_state, const ModuleVar& dividend, const ModuleVar& divisor) {
    // The test comes before any arithmetic, so a pressed button gives a full dial whatever the
    // tank variables hold, a zero capacity included.
    if (test_state == 1) return quantity_test_reading;
    // The comparison is true for -0.0 as well, so both zeros become +0.0 here and the sign of the
    // dividend alone decides which end of the dial is read.
    const f64 capacity = divisor.value == 0.0 ? 0.0 : divisor.value;
    const f64 fraction = divide(dividend.value, capacity);
    // With a capacity of 120, a quantity of 130 stops at 1.0, one of -5 stops at 0.0, and one of
    // 30 passes through as 0.25, the second mark of quantity_calibration.
    if (above(fraction, 1.0)) return 1.0;
    // The self-comparison is true only for NaN. NaN fails ordinary range tests, so without this
    // check the result of 0 / 0 would reach the needle as it is.
    if (below(fraction, 0.0) || fraction != fraction) return 0.0;
    return fraction;
}

// The parameter goes unused because the reading needs two variables. The needle row carries token
// 0, and the callback takes both variables from the panel's own objects.
f64 ZANTH_CALL tank1_quantity(ModuleVar*) {
    return quantity_reading(quantity_test_tank1_state, tank1_dividend, tank1_divisor);
}
f64 ZANTH_CALL tank2_quantity(ModuleVar*) {
    return quantity_reading(quantity_test_tank2_state, tank2_dividend, tank2_divisor);
}
f64 ZANTH_CALL tank3_quantity(ModuleVar*) {
    return quantity_reading(quantity_test_tank3_state, tank3_dividend, tank3_divisor);
}

// The icons show their state words (show_state) and every area toggles one
// (toggle_on_click): both from the frame.

// ---- Routines --------------------------------------------------------------

u32 pump_group_event(const PumpGroupEvents& events, bool any_on) { return any_on ? events.any_on : events.all_off; }

// The three valves share one event, so a single open valve decides it: states 1, 0, 0 send
// 0x101A4, and only 0, 0, 0 sends 0x101A3.
u32 engine_valves_event() {
    const bool all_closed = engine_valve1_state == 0 && engine_valve2_state == 0 && engine_valve3_state == 0;
    return all_closed ? event_engine_valves_all_closed : event_engine_valves_any_open;
}

// Knob 2 takes part in no event.
u32 crossfeed_event() {
    // Only a difference between knobs 1 and 3 selects a side: 1 and 0 give 0x10160.
    if (crossfeed_knob1_state == 1 && crossfeed_knob3_state == 0) return event_crossfeed_knob1_only;
    if (crossfeed_knob1_state == 0 && crossfeed_knob3_state == 1) return event_crossfeed_knob3_only;
    // Reached when knobs 1 and 3 agree, both at 0 or both at 1.
    return event_crossfeed_otherwise;
}

// Sends the present positions, not changes: five events go out on each call even when nothing was
// clicked. No previous state is kept, so a toggle is reported by the next update.
void send_switch_events() {
    host::send_key_event(pump_group_event(pump_events[tank1], pump_1a_state == 1 || pump_1b_state == 1), 0);
    // Any one of the four pumps is enough. With only 2C on, tank 2 sends 0x101C4, the same event
    // as with all four on.
    host::send_key_event(pump_group_event(pump_events[tank2], pump_2a_state == 1 || pump_2b_state == 1 ||
                                                                  pump_2c_state == 1 || pump_2d_state == 1),
                         0);
    host::send_key_event(pump_group_event(pump_events[tank3], pump_3a_state == 1 || pump_3b_state == 1), 0);
    host::send_key_event(engine_valves_event(), 0);
    host::send_key_event(crossfeed_event(), 0);
}

// Sets up the element tree from the resource, then the mouse list, then binds the six variables
// that fuel_update refreshes. A new tank variable needs a line in both functions.
void ZANTH_CALL fuel_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
    host::bind_module_variable(&tank1_divisor);
    host::bind_module_variable(&tank2_divisor);
    host::bind_module_variable(&tank3_divisor);
    host::bind_module_variable(&tank1_dividend);
    host::bind_module_variable(&tank2_dividend);
    host::bind_module_variable(&tank3_dividend);
}

// Only the element tree is initialized here. The state words are not reset, so they keep their
// starting values or whatever earlier clicks left in them.
void ZANTH_CALL fuel_initialize() { host::initialize_element_list(root_element); }

// The element list is updated before the variables are refreshed, so a needle callback run from
// that list works with the values of the previous refresh. Moving the refresh up would change
// which sample the needles show.
void ZANTH_CALL fuel_update() {
    host::update_element_list(root_element);
    host::refresh_module_variable(&tank1_divisor);
    host::refresh_module_variable(&tank2_divisor);
    host::refresh_module_variable(&tank3_divisor);
    host::refresh_module_variable(&tank1_dividend);
    host::refresh_module_variable(&tank2_dividend);
    host::refresh_module_variable(&tank3_dividend);
    // The events depend on the state words alone, not on the variables refreshed above.
    send_switch_events();
}

// This panel kills its element list before it unregisters its mouse list.
void ZANTH_CALL fuel_kill() {
    host::kill_element_list(root_element);
    kill_mouse_list(mouse_list);
}

// ---- Records ---------------------------------------------------------------

// The quantity needles' failure list.
constinit const FailureRecord quantity_failures[] = {
    {.key = failure_key_quantity, .action = 0},
    end_of_failures,
};

// The tank is a template parameter because graduations_of_dial takes it as a template argument,
// which an ordinary function parameter could not supply. The same index picks the pivot, so pivot
// and calibration points always belong to the same dial.
template <Tank tank>
constexpr NeedleRow quantity_needle_row(ElementCallback callback) {
    return {.shape = quantity_needle,
            .at = quantity_pivot[tank],
            .flags = 0x3,
            .failures = quantity_failures,
            .token = 0,
            .callback = callback,
            .max_turn = quantity_needle_max_turn,
            .table = graduations_of_dial<quantity_calibration, tank>};
}

// Each row must pair the template's tank with the callback of the same tank; nothing in the types
// catches a mismatch.
constexpr NeedleRow quantity_tank1 = quantity_needle_row<tank1>(tank1_quantity);
constexpr NeedleRow quantity_tank2 = quantity_needle_row<tank2>(tank2_quantity);
constexpr NeedleRow quantity_tank3 = quantity_needle_row<tank3>(tank3_quantity);

// Every icon has two images, no source token, and shows a state word.
constexpr Icon two_image_icon(s32 bitmap, Point at, u32 flags, ElementCallback shows) {
    // The state word serves as the image number. For the pump switch, 0 shows bitmap 0x3000 and 1
    // shows 0x3003, since the second image lies at the id plus 3.
    return icon({.images = 2, .bitmap = bitmap, .at = at, .flags = flags, .callback = shows});
}
constexpr Icon pump_switch(Pump pump, ElementCallback shows) {
    return two_image_icon(bitmap_pump_switch, pump_places[pump].lever, 0x3, shows);
}
// The light follows its pump's switch word, not a pressure variable. Image 0 is the lit one, so a
// pump that is off shows a lit light and switching it on darkens it.
constexpr Icon low_pressure_light(Pump pump, ElementCallback shows) {
    return two_image_icon(bitmap_low_pressure_light, pump_places[pump].light, 0x7, shows);
}
// The Tank value is used here as the knob's index into crossfeed_knob_at: tank1 places knob 1, and
// so on.
constexpr Icon crossfeed_knob(Tank tank, ElementCallback shows) {
    return two_image_icon(bitmap_crossfeed_knob, crossfeed_knob_at[tank], 0x3, shows);
}
constexpr Icon engine_valve_switch(Tank tank, ElementCallback shows) {
    return two_image_icon(bitmap_engine_valve_switch, engine_valve_at[tank], 0x3, shows);
}
constexpr Icon valve_in_transit_light(Tank tank, ElementCallback shows) {
    return two_image_icon(bitmap_valve_in_transit_light, valve_in_transit_light_at[tank], 0x7, shows);
}

// Takes the box and the toggle separately, so the entries in mouse_list must name the same switch
// in both. The quantity test buttons have an area but no icon; their only visible effect is on the
// needle.
constexpr MouseRect toggles(Box box, MouseFunction toggle) { return area({.box = box, .function = toggle}); }

}  // namespace

// ---- The element tree: the background and its 28 children, in drawing order --

constinit StaticImage background = background_image(
    0x1, children<quantity_needle_tank1, quantity_needle_tank2, quantity_needle_tank3,
                  pump_switch_1a, low_pressure_light_1a, pump_switch_1b, low_pressure_light_1b,
                  pump_switch_2a, low_pressure_light_2a, pump_switch_2b, low_pressure_light_2b,
                  pump_switch_2c, low_pressure_light_2c, pump_switch_2d, low_pressure_light_2d,
                  pump_switch_3a, low_pressure_light_3a, pump_switch_3b, low_pressure_light_3b,
                  crossfeed_knob1, crossfeed_knob2, crossfeed_knob3,
                  engine_valve_switch1, valve_in_transit_light1, engine_valve_switch2, valve_in_transit_light2,
                  engine_valve_switch3, valve_in_transit_light3>);

// The background above names these records before their definitions, which works because the
// header declares them extern. A new icon therefore needs a declaration there, a definition here
// and a place in the children list.
constinit Needle quantity_needle_tank1 = element<quantity_tank1>();
constinit Needle quantity_needle_tank2 = element<quantity_tank2>();
constinit Needle quantity_needle_tank3 = element<quantity_tank3>();

// A pump's lever and light are given the same state word, so the two icons cannot disagree. Each
// pair must keep the pump index and the word in step: pump1a with pump_1a_state.
constinit Icon pump_switch_1a = pump_switch(pump1a, show_state<pump_1a_state>);
constinit Icon low_pressure_light_1a = low_pressure_light(pump1a, show_state<pump_1a_state>);
constinit Icon pump_switch_1b = pump_switch(pump1b, show_state<pump_1b_state>);
constinit Icon low_pressure_light_1b = low_pressure_light(pump1b, show_state<pump_1b_state>);
constinit Icon pump_switch_2a = pump_switch(pump2a, show_state<pump_2a_state>);
constinit Icon low_pressure_light_2a = low_pressure_light(pump2a, show_state<pump_2a_state>);
constinit Icon pump_switch_2b = pump_switch(pump2b, show_state<pump_2b_state>);
constinit Icon low_pressure_light_2b = low_pressure_light(pump2b, show_state<pump_2b_state>);
constinit Icon pump_switch_2c = pump_switch(pump2c, show_state<pump_2c_state>);
constinit Icon low_pressure_light_2c = low_pressure_light(pump2c, show_state<pump_2c_state>);
constinit Icon pump_switch_2d = pump_switch(pump2d, show_state<pump_2d_state>);
constinit Icon low_pressure_light_2d = low_pressure_light(pump2d, show_state<pump_2d_state>);
constinit Icon pump_switch_3a = pump_switch(pump3a, show_state<pump_3a_state>);
constinit Icon low_pressure_light_3a = low_pressure_light(pump3a, show_state<pump_3a_state>);
constinit Icon pump_switch_3b = pump_switch(pump3b, show_state<pump_3b_state>);
constinit Icon low_pressure_light_3b = low_pressure_light(pump3b, show_state<pump_3b_state>);
constinit Icon crossfeed_knob1 = crossfeed_knob(tank1, show_state<crossfeed_knob1_state>);
constinit Icon crossfeed_knob2 = crossfeed_knob(tank2, show_state<crossfeed_knob2_state>);
constinit Icon crossfeed_knob3 = crossfeed_knob(tank3, show_state<crossfeed_knob3_state>);
// The switch and the light of an engine valve also share one word, so one click changes both
// icons.
constinit Icon engine_valve_switch1 = engine_valve_switch(tank1, show_state<engine_valve1_state>);
constinit Icon valve_in_transit_light1 = valve_in_transit_light(tank1, show_state<engine_valve1_state>);
constinit Icon engine_valve_switch2 = engine_valve_switch(tank2, show_state<engine_valve2_state>);
constinit Icon valve_in_transit_light2 = valve_in_transit_light(tank2, show_state<engine_valve2_state>);
constinit Icon engine_valve_switch3 = engine_valve_switch(tank3, show_state<engine_valve3_state>);
constinit Icon valve_in_transit_light3 = valve_in_transit_light(tank3, show_state<engine_valve3_state>);

// ---- Mouse rectangles: one area per state word ------------------------------

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    toggles(quantity_test_area[tank1], toggle_on_click<quantity_test_tank1_state>),
    toggles(quantity_test_area[tank2], toggle_on_click<quantity_test_tank2_state>),
    toggles(quantity_test_area[tank3], toggle_on_click<quantity_test_tank3_state>),
    toggles(pump_places[pump1a].area, toggle_on_click<pump_1a_state>),
    toggles(pump_places[pump1b].area, toggle_on_click<pump_1b_state>),
    toggles(pump_places[pump2a].area, toggle_on_click<pump_2a_state>),
    toggles(pump_places[pump2b].area, toggle_on_click<pump_2b_state>),
    toggles(pump_places[pump2c].area, toggle_on_click<pump_2c_state>),
    toggles(pump_places[pump2d].area, toggle_on_click<pump_2d_state>),
    toggles(pump_places[pump3a].area, toggle_on_click<pump_3a_state>),
    toggles(pump_places[pump3b].area, toggle_on_click<pump_3b_state>),
    toggles(crossfeed_knob_area[tank1], toggle_on_click<crossfeed_knob1_state>),
    toggles(crossfeed_knob_area[tank2], toggle_on_click<crossfeed_knob2_state>),
    toggles(crossfeed_knob_area[tank3], toggle_on_click<crossfeed_knob3_state>),
    toggles(engine_valve_area[tank1], toggle_on_click<engine_valve1_state>),
    toggles(engine_valve_area[tank2], toggle_on_click<engine_valve2_state>),
    toggles(engine_valve_area[tank3], toggle_on_click<engine_valve3_state>),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace fuel

using namespace fuel;

// The install, initialize, update and kill callbacks all reach the element tree through this
// pointer. It is constant-initialized, so it is set before any dynamic initialization runs.
constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_fuel_panel", 600, {
    .install = fuel_install,
    .initialize = fuel_initialize,
    .update = fuel_update,
    .kill = fuel_kill,
});

}  // namespace zanth
