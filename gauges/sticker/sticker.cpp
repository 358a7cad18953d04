// Placard sticker: a decorative placard that a click cycles through three
// looks, empty, decal A and decal B.
// Reads no simulator variable; sends key event 0x10000 (value 0) on every
// click; registers and binds no named variable; does not switch with "Light".
#include "sticker.h"

#include "gauge_frame.h"

namespace zanth {

namespace sticker {

constinit u32 state = empty;

namespace {

// ---- Callbacks -------------------------------------------------------------

u32 ZANTH_CALL sticker_click(u32, u32) {
    host::send_key_event(event_click, 0);
    cycle(state, look_count);
    return 0;
}

void ZANTH_CALL sticker_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL sticker_initialize() { host::initialize_element_list(root_element); }

void ZANTH_CALL sticker_update() {
    host::update_element_list(root_element);
    set_hidden(decal_a.header, state != showing_a);
    set_hidden(decal_b.header, state != showing_b);
}

void ZANTH_CALL sticker_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

}  // namespace

// ---- Records ---------------------------------------------------------------

// Both decals cover the whole placard; the update shows one or none.
constinit Icon decal_a = icon({.images = 1, .bitmap = bitmap_decal_a, .at = {0, 0}, .flags = 0x3});
constinit Icon decal_b = icon({.images = 1, .bitmap = bitmap_decal_b, .at = {0, 0}, .flags = 0x3});

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = click_box, .function = sticker_click}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

constinit StaticImage background = background_image(0x1, children<decal_a, decal_b>);

}  // namespace sticker

using namespace sticker;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_sticker", 40, {
    .install = sticker_install,
    .initialize = sticker_initialize,
    .update = sticker_update,
    .kill = sticker_kill,
});

}  // namespace zanth
