// The host's service table, as a gauge calls it.
//
// The host writes the address of its table into ImportTable entry 1 before it
// calls any routine; the table is an array of function pointers, slot k at
// index k. Every call reads entry 1 afresh, so a host that moves its table
// between calls is followed. No result is ever read.
#pragma once

#include "gauge_records.h"

namespace zanth {

// Exported data, defined once by the frame for every module.
extern "C" ImportTableRecord ImportTable;

// The shape of every service the gauges use, shared with the bench host.
namespace service {
using QueryElements = void(ZANTH_CALL*)(ElementHeader* root);
using InstallElements = void(ZANTH_CALL*)(ElementHeader* root, u32 resource);
using InitializeElements = void(ZANTH_CALL*)(ElementHeader* root);
using UpdateElements = void(ZANTH_CALL*)(ElementHeader* root);
using GenerateElements = void(ZANTH_CALL*)(ElementHeader* root, u32 phase);
using DrawElements = void(ZANTH_CALL*)(ElementHeader* root);
using KillElements = void(ZANTH_CALL*)(ElementHeader* root);
using InstallMouse = void(ZANTH_CALL*)(MouseRect* list, GaugeHeader* gauge, void* size);
using RegisterMouse = void(ZANTH_CALL*)(MouseRect* list, GaugeHeader* gauge);
using UnregisterMouse = void(ZANTH_CALL*)(MouseRect* list, GaugeHeader* gauge);
using SendKeyEvent = void(ZANTH_CALL*)(u32 event_id, u32 value);
using RegisterNamed = void(ZANTH_CALL*)(void* storage, u32 type, const char* name);
using BindModuleVar = void(ZANTH_CALL*)(ModuleVar* var);
using BindNamed = void(ZANTH_CALL*)(ModuleVar* var, const char* name);
using RefreshModuleVar = void(ZANTH_CALL*)(ModuleVar* var);
using UnregisterNamed = void(ZANTH_CALL*)(const char* name);

enum Slot : unsigned {
    query_elements = 24,
    install_elements = 25,
    initialize_elements = 26,
    update_elements = 27,
    generate_elements = 28,
    draw_elements = 29,
    kill_elements = 31,
    install_mouse = 32,
    register_mouse = 33,
    unregister_mouse = 34,
    send_key_event = 36,
    register_named = 37,
    bind_module_var = 38,
    bind_named = 39,
    refresh_module_var = 40,
    unregister_named = 41,
    table_slots = 42,
};
}  // namespace service

namespace host {

template <class Fn>
inline Fn service_at(unsigned slot) {
    void* table = *static_cast<void* volatile*>(&ImportTable.entries[0].table);
    return reinterpret_cast<Fn>(static_cast<void**>(table)[slot]);
}

inline void query_element_list(ElementHeader* root) {
    service_at<service::QueryElements>(service::query_elements)(root);
}
inline void install_element_list(ElementHeader* root, u32 resource) {
    service_at<service::InstallElements>(service::install_elements)(root, resource);
}
inline void initialize_element_list(ElementHeader* root) {
    service_at<service::InitializeElements>(service::initialize_elements)(root);
}
inline void update_element_list(ElementHeader* root) {
    service_at<service::UpdateElements>(service::update_elements)(root);
}
inline void generate_element_list(ElementHeader* root, u32 phase) {
    service_at<service::GenerateElements>(service::generate_elements)(root, phase);
}
inline void draw_element_list(ElementHeader* root) {
    service_at<service::DrawElements>(service::draw_elements)(root);
}
inline void kill_element_list(ElementHeader* root) {
    service_at<service::KillElements>(service::kill_elements)(root);
}
inline void install_mouse_list(MouseRect* list, GaugeHeader* gauge, void* size) {
    service_at<service::InstallMouse>(service::install_mouse)(list, gauge, size);
}
inline void register_mouse_list(MouseRect* list, GaugeHeader* gauge) {
    service_at<service::RegisterMouse>(service::register_mouse)(list, gauge);
}
inline void unregister_mouse_list(MouseRect* list, GaugeHeader* gauge) {
    service_at<service::UnregisterMouse>(service::unregister_mouse)(list, gauge);
}
inline void send_key_event(u32 event_id, u32 value) {
    service_at<service::SendKeyEvent>(service::send_key_event)(event_id, value);
}
inline void register_named_variable(void* storage, const char* name) {
    service_at<service::RegisterNamed>(service::register_named)(storage, named_var_type, name);
}
inline void bind_module_variable(ModuleVar* var) {
    service_at<service::BindModuleVar>(service::bind_module_var)(var);
}
inline void bind_named_variable(ModuleVar* var, const char* name) {
    service_at<service::BindNamed>(service::bind_named)(var, name);
}
inline void refresh_module_variable(ModuleVar* var) {
    service_at<service::RefreshModuleVar>(service::refresh_module_var)(var);
}
inline void unregister_named_variable(const char* name) {
    service_at<service::UnregisterNamed>(service::unregister_named)(name);
}

}  // namespace host
}  // namespace zanth
