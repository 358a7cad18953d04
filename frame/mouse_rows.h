// The rows of a mouse rectangle list: the parent, the child areas, the end
// of the parent and the end of the list, in that order.
//
//   constinit MouseRect mouse_list[] = {
//       mouse_parent(help_id),
//       area({.box = taxi_box, .function = taxi_click}),
//       area({.box = landing_box, .event_id = 0x100D7}),
//       area({.box = down_box, .cursor = cursor_decrease, .flags = mouse_click_step, .function = step_down}),
//       mouse_end_of_parent,
//       mouse_end_of_list,
//   };
#pragma once

#include "gauge_records.h"

namespace zanth {

// The parent row carries the help id; its area is the size given at install.
constexpr MouseRect mouse_parent(u32 help_id = 0) {
    return {.kind = MouseKind::parent, .box = {0, 0, 0, 0}, .cursor = cursor_none, .help_id = help_id};
}
inline constexpr MouseRect mouse_end_of_parent = {.kind = MouseKind::end_of_parent, .box = {0, 0, 0, 0},
                                                  .cursor = cursor_none};
inline constexpr MouseRect mouse_end_of_list = {.kind = MouseKind::end_of_list, .box = {0, 0, 0, 0},
                                                .cursor = cursor_none};

// One child area as its row gives it: a plain click area unless it says
// otherwise. It has an event id or a function, never both.
struct AreaRow {
    Box box;
    s32 cursor = cursor_click;
    u32 flags = mouse_click;
    u32 event_id = 0;
    MouseFunction function = nullptr;
};

constexpr MouseRect area(const AreaRow& row) {
    return {.kind = MouseKind::child,
            .box = row.box,
            .cursor = row.cursor,
            .help_id = 0,
            .flags = row.flags,
            .event_id = row.event_id,
            .function = row.function};
}

}  // namespace zanth
