// The routines every gauge shares and the gauge header built from them.
//
// Each module defines `gauge_header` and `root_element`; the frame defines
// `Linkage`, `ImportTable`, module init and deinit, the library entry point
// and the routines that only hand the element tree to the host.
#pragma once

#include <cstddef>

#include "gauge_records.h"
#include "host_services.h"

namespace zanth {

// Defined by the module: its only gauge header and the root pointer
// variable (the address of the background static image) it points at.
extern GaugeHeader gauge_header;
extern ElementHeader* root_element;

// Query reaches the root through the header; generate and draw read the
// root pointer variable directly.
void ZANTH_CALL frame_query();
void ZANTH_CALL frame_generate(u32 phase);
void ZANTH_CALL frame_draw();

// Install mouse rectangle list, then register it: the gauge header is the
// gauge's identity, the background's image size (4 bytes into the host's
// image record) the mouse area.
void install_mouse_list(MouseRect* list);
// Unregister the list installed above, under the same gauge header.
void kill_mouse_list(MouseRect* list);

// Bind, or refresh, a gauge's own module variables in the order listed.
template <std::size_t N>
void bind_in_order(ModuleVar* const (&vars)[N]) {
    for (ModuleVar* var : vars) host::bind_module_variable(var);
}
template <std::size_t N>
void refresh_in_order(ModuleVar* const (&vars)[N]) {
    for (ModuleVar* var : vars) host::refresh_module_variable(var);
}

// What differs from one gauge header to another, besides name and size.
struct GaugeRoutines {
    GaugeRoutineArg install;
    GaugeRoutine initialize;
    GaugeRoutine update;
    GaugeRoutine kill;
};

// Version 610, the root pointer variable, the frame's query, generate and
// draw, and the gauge's own four routines.
constexpr GaugeHeader make_gauge_header(const char* name, u32 size_value, GaugeRoutines routines) {
    return {
        .version = gauge_version,
        .name = name,
        .root = &root_element,
        .query = frame_query,
        .install = routines.install,
        .initialize = routines.initialize,
        .update = routines.update,
        .generate = frame_generate,
        .draw = frame_draw,
        .kill = routines.kill,
        .spare = 0,
        .size_value = size_value,
    };
}

}  // namespace zanth
