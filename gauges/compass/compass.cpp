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
}  // namespace compass

using namespace compass;

namespace {

ElementHeader* const normal_set[] = {&card.header};
ElementHeader* const lit_set[] = {&card_lit.header};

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
    {.key = 0, .action = 0},
};

}  // namespace

namespace compass {

constinit ElementHeader* background_children[] = {&card.header, nullptr};

constinit StaticImage background = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_background,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = background_children,
               .failures = nullptr,
               .image_flags = 0x1},
};

constinit ElementHeader* card_children[] = {&card_lit.header, nullptr};

constinit MovingImage card = {
    .header = {.type = ElementType::moving_image,
               .bitmap_id = bitmap_card,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = card_children,
               .failures = failures,
               .image_flags = 0x3},
    .x = {.source = {.token = token_heading},
          .callback = card_x,
          .range_start = card_range_start,
          .range_end = card_range_end},
    .y = {.source = {.token = 0}, .callback = card_y, .range_start = 0.0, .range_end = 0.0},
};

constinit MovingImage card_lit = {
    .header = {.type = ElementType::moving_image,
               .bitmap_id = bitmap_card,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = nullptr,
               .failures = failures,
               .image_flags = 0x7},
    .x = {.source = {.token = token_heading},
          .callback = card_lit_x,
          .range_start = card_range_start,
          .range_end = card_range_end},
    .y = {.source = {.token = 0}, .callback = card_lit_y, .range_start = 0.0, .range_end = 0.0},
};

// No child area: the list only gives the compass its help text.
constinit MouseRect mouse_list[] = {
    mouse_parent(help_id),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace compass

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_compass", 38, {
    .install = compass_install,
    .initialize = compass_initialize,
    .update = compass_update,
    .kill = compass_kill,
});

}  // namespace zanth
