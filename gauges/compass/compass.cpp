// Standby compass: a compass card scrolling behind a window with a fixed
// reference line, normal or lit.
// Reads token 0x53 (heading, degrees) through the card's x source; sends no
// key event; registers "Light", the panel's lighting state, and switches its
// own card from that storage (1 lit, anything else normal).
#include "compass.h"

#include "gauge_frame.h"

namespace zanth {

namespace compass {

// "Light": 0 lighting off, 1 on. Written only by the overhead panel's knob.
constinit u32 light = 0;

namespace {

constexpr auto& normal_set = group<card>;
constexpr auto& lit_set = group<card_lit>;

// ---- Callbacks -------------------------------------------------------------

f64 ZANTH_CALL card_x(ModuleVar* heading) { return card_position(heading->value); }
f64 ZANTH_CALL card_y(ModuleVar*) { return card_vertical_position; }

f64 ZANTH_CALL card_lit_x(ModuleVar* heading) { return card_position(heading->value); }
f64 ZANTH_CALL card_lit_y(ModuleVar*) { return card_vertical_position; }

void ZANTH_CALL compass_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::register_named_variable(&light, light_name);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL compass_initialize() { host::initialize_element_list(root_element); }

void ZANTH_CALL compass_update() {
    host::update_element_list(root_element);
    show_lit_set(owner_shows_lit(light), normal_set, lit_set);
}

void ZANTH_CALL compass_kill() {
    kill_mouse_list(mouse_list);
    host::unregister_named_variable(light_name);
    host::kill_element_list(root_element);
}

// ---- Records ---------------------------------------------------------------

constinit const FailureRecord failures[] = {
    {.key = failure_key_compass, .action = 1},
    end_of_failures,
};

// The card scrolls along x only; its y axis runs from 0 to 0.
constexpr MovingImageRow card_row = {
    .bitmap = bitmap_card,
    .at = {0, 0},
    .flags = 0x3,
    .failures = failures,
    .x = {.token = token_heading, .callback = card_x, .start = card_range_start, .end = card_range_end},
    .y = {.token = 0, .callback = card_y, .start = 0.0, .end = 0.0},
};
// The lit card has a pair of callbacks of its own.
constexpr MovingImageRow card_lit_row = with_callbacks(card_row, card_lit_x, card_lit_y);

}  // namespace

constinit StaticImage background = background_image(0x1, children<card>);
constinit MovingImage card = element<card_row>(children<card_lit>);
constinit MovingImage card_lit = lit_copy<card_lit_row>();

// No child area: the list only gives the compass its help text.
constinit MouseRect mouse_list[] = {
    mouse_parent(help_id),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace compass

using namespace compass;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_compass", 38, {
    .install = compass_install,
    .initialize = compass_initialize,
    .update = compass_update,
    .kill = compass_kill,
});

}  // namespace zanth
