// Placard sticker: a decorative placard that a click cycles through three
// looks, empty, decal A and decal B.
// Reads no simulator variable; sends key event 0x10000 (value 0) on every
// click; registers and binds no named variable; does not switch with "Light".
#include "sticker.h"

#include "gauge_frame.h"

namespace zanth {

namespace sticker {
constinit u32 state = empty;
}  // namespace sticker

using namespace sticker;

namespace {

constexpr u32 event_click = 0x10000;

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

namespace sticker {

constinit Icon decal_a = {
    .header = {.type = ElementType::icon,
               .bitmap_id = bitmap_decal_a,
               .position = {0, 0},
               .owner = &gauge_header,
               .image_flags = 0x3},
    .source = {.token = 0},
    .callback = nullptr,
    .image_count = 1,
};

constinit Icon decal_b = {
    .header = {.type = ElementType::icon,
               .bitmap_id = bitmap_decal_b,
               .position = {0, 0},
               .owner = &gauge_header,
               .image_flags = 0x3},
    .source = {.token = 0},
    .callback = nullptr,
    .image_count = 1,
};

constinit ElementHeader* background_children[] = {&decal_a.header, &decal_b.header, nullptr};

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    {.kind = MouseKind::child,
     .box = click_box,
     .cursor = cursor_click,
     .flags = mouse_click,
     .function = sticker_click},
    mouse_end_of_parent,
    mouse_end_of_list,
};

constinit StaticImage background = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_background,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = background_children,
               .image_flags = 0x1},
};

}  // namespace sticker

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_sticker", 40, {
    .install = sticker_install,
    .initialize = sticker_initialize,
    .update = sticker_update,
    .kill = sticker_kill,
});

}  // namespace zanth
