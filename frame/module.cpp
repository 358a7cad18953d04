// The part of the frame that is the same in every module: the exported
// records, module init and deinit, the library entry point, and the routines
// that only hand the element tree or the mouse list to the host.
#include "export.h"
#include "gauge_frame.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zanth {

namespace {
void ZANTH_CALL module_init() {}
void ZANTH_CALL module_deinit() {}
}  // namespace

extern "C" {

ZANTH_EXPORT constinit ImportTableRecord ImportTable = {
    .entries = {
        {.import_id = import_id_services, .table = nullptr},
        {.import_id = 0, .table = nullptr},
    },
};

ZANTH_EXPORT constinit LinkageRecord Linkage = {
    .module_id = linkage_module_id,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .reserved = {0, 0, 0},
    .gauges = {&gauge_header, nullptr},
};

}  // extern "C"

void ZANTH_CALL frame_query() { host::query_element_list(*gauge_header.root); }

void ZANTH_CALL frame_generate(u32 phase) { host::generate_element_list(root_element, phase); }

void ZANTH_CALL frame_draw() { host::draw_element_list(root_element); }

void install_mouse_list(MouseRect* list) {
    auto* background = reinterpret_cast<StaticImage*>(root_element);
    void* size = static_cast<char*>(background->image_handle) + 4;
    host::install_mouse_list(list, &gauge_header, size);
    host::register_mouse_list(list, &gauge_header);
}

void kill_mouse_list(MouseRect* list) { host::unregister_mouse_list(list, &gauge_header); }

}  // namespace zanth

#if defined(_WIN32)
// The loader's entry point, and the only code that runs at load: modules
// link without the C runtime's start-up (records are constant-initialised,
// so nothing needs constructing) and name this as their entry.
extern "C" BOOL WINAPI module_entry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
