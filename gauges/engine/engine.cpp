// Engine instrument cluster: EPR, N1, EGT, N2 and fuel flow of three engines
// in three columns, with an EPR readout in each EPR dial and a reverser light
// above each column; every needle twice, by day and lit.
// Reads EPR 0x8E, N1 0x87, EGT 0x90, N2 0x88, fuel flow 0x8A and reverser 0x80
// for engine 1, each engine's tokens 0x23 above the previous engine's.
// Sends no key event; binds "Light", registers no named variable.
#include "engine.h"

#include <cstdio>

#include "gauge_frame.h"

namespace zanth {

namespace engine {

namespace {

// ---- Callbacks -------------------------------------------------------------

// The EPR the raw value stands for, without limits.
f64 epr_of(f64 raw) { return (raw - epr_raw_at_1_05) * epr_per_raw_unit + 1.05; }

// Every needle callback leaves its result in the source variable.
f64 keep(ModuleVar* var, f64 result) {
    var->value = result;
    return result;
}

f64 ZANTH_CALL epr_needle_value(ModuleVar* var) {
    return keep(var, limit(epr_of(var->value), epr_lowest, epr_highest));
}

f64 ZANTH_CALL n1_needle_value(ModuleVar* var) {
    const f64 v = var->value;
    return keep(var, limit_above(v / n1_divisor * v, n1_highest));
}

// A stopped engine (exactly 0) leaves the needle at the 0 mark; any other
// value reads at least the 2 mark.
f64 ZANTH_CALL egt_needle_value(ModuleVar* var) {
    const f64 v = var->value;
    if (v == 0.0) return v;
    return keep(var, v / 2.0 + egt_offset);
}

f64 ZANTH_CALL n2_needle_value(ModuleVar* var) { return keep(var, limit(var->value / n2_divisor, 0.0, 1.0)); }

// The dial's uneven scale is all in its four-point table.
f64 ZANTH_CALL fuel_flow_needle_value(ModuleVar* var) {
    return keep(var, limit(var->value, 0.0, fuel_flow_highest));
}

// "%4f" cut to the readout's character count: snprintf writes at most that
// many characters and always the terminator, whatever the value.
f64 show_epr(StringElement& readout, f64 raw) {
    const f64 epr = epr_of(raw);
    std::snprintf(readout.text, readout.char_count + 1, "%4f", epr);
    return epr;
}

f64 ZANTH_CALL epr_readout_text_engine1(f64 raw) { return show_epr(epr_readout_engine1, raw); }
f64 ZANTH_CALL epr_readout_text_engine2(f64 raw) { return show_epr(epr_readout_engine2, raw); }
f64 ZANTH_CALL epr_readout_text_engine3(f64 raw) { return show_epr(epr_readout_engine3, raw); }

// ---- Routines --------------------------------------------------------------

// A negative reverser value lights the engine's legend; 0 and above hide it.
void show_reverser(ModuleVar& source, Icon& light) {
    host::refresh_module_variable(&source);
    set_hidden(light.header, !(source.value < 0.0));
}

void ZANTH_CALL engine_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&reverser_source_engine1);
    host::bind_module_variable(&reverser_source_engine2);
    host::bind_module_variable(&reverser_source_engine3);
}

void ZANTH_CALL engine_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL engine_update() {
    host::update_element_list(root_element);
    show_reverser(reverser_source_engine1, reverser_light_engine1);
    show_reverser(reverser_source_engine2, reverser_light_engine2);
    show_reverser(reverser_source_engine3, reverser_light_engine3);
    show_lit_set(reader_shows_lit(panel_lighting), normal_set, lit_set);
}

void ZANTH_CALL engine_kill() { host::kill_element_list(root_element); }

// ---- Record helpers --------------------------------------------------------

// The elements form one chain: each child list holds only the element drawn
// next. One list per element, none shared.
template <auto& next>
constinit ElementHeader* then_draw[2] = {&next.header, nullptr};

// The gauge's only failure list, shared by every needle and reverser light.
constinit FailureRecord failure_list[] = {
    {.key = 2, .action = 1},
    {.key = 0, .action = 0},
};

// A needle's calibration table by address and length.
struct TableRef {
    NonlinearityEntry* entries;
    u32 count;

    template <std::size_t N>
    constexpr TableRef(CalibrationTable<N>& table) : entries(table.entries), count(N) {}
};

// One row of the element table for a needle; the shape gives its bitmap,
// pivot and tip, every needle turns at most one degree per update.
struct NeedleRow {
    const NeedleShape& shape;
    Point position;
    u32 image_flags;
    u32 token;
    ElementCallback callback;
    TableRef table;
    ElementHeader** then;
};

constexpr Needle needle(const NeedleRow& row) {
    return {
        .header = {.type = ElementType::needle,
                   .bitmap_id = row.shape.bitmap,
                   .position = row.position,
                   .pivot = row.shape.pivot,
                   .owner = &gauge_header,
                   .children = row.then,
                   .failures = failure_list,
                   .image_flags = row.image_flags},
        .source = {.token = row.token},
        .callback = row.callback,
        .tip = row.shape.tip,
        .table = row.table.entries,
        .entry_count = row.table.count,
        .max_turn = needle_max_turn,
    };
}

constexpr StringElement epr_readout(Point position, u32 token, StringCallback callback, ElementHeader** then) {
    return {
        .header = {.type = ElementType::string,
                   .bitmap_id = -1,
                   .position = position,
                   .owner = &gauge_header,
                   .children = then,
                   .image_flags = 0x6},
        .sources = {{.token = token}, {.token = 0}, {.token = 0}},
        .callback = callback,
        .box = epr_readout_box,
        .text_colour = readout_text_colour,
        .background_colour = readout_background_colour,
        .highlight_colour = readout_highlight_colour,
        .font_name = "Arial Bold",
        .font_weight = 400,
        .charset = 1,
        .format_flags = 0x25,
        .char_count = epr_readout_chars,
    };
}

constexpr Icon reverser_light(Point position, ElementHeader** then) {
    return {
        .header = {.type = ElementType::icon,
                   .bitmap_id = bitmap_reverser_legend,
                   .position = position,
                   .owner = &gauge_header,
                   .children = then,
                   .failures = failure_list,
                   .image_flags = 0x7},
        .source = {.token = 0},
        .callback = nullptr,
        .image_count = 1,
    };
}

// ---- Calibration tables: every needle its own, both sets from the same rows --

constinit auto fuel_flow_table_engine3 = calibration_table(fuel_flow_calibration, engine3);
constinit auto fuel_flow_table_engine2 = calibration_table(fuel_flow_calibration, engine2);
constinit auto fuel_flow_table_engine1 = calibration_table(fuel_flow_calibration, engine1);
constinit auto n2_table_engine3 = calibration_table(n2_calibration, engine3);
constinit auto n2_table_engine2 = calibration_table(n2_calibration, engine2);
constinit auto n2_table_engine1 = calibration_table(n2_calibration, engine1);
constinit auto egt_table_engine3 = calibration_table(egt_calibration, engine3);
constinit auto egt_table_engine2 = calibration_table(egt_calibration, engine2);
constinit auto egt_table_engine1 = calibration_table(egt_calibration, engine1);
constinit auto n1_table_engine3 = calibration_table(n1_calibration, engine3);
constinit auto n1_table_engine2 = calibration_table(n1_calibration, engine2);
constinit auto n1_table_engine1 = calibration_table(n1_calibration, engine1);
constinit auto epr_table_engine3 = calibration_table(epr_calibration, engine3);
constinit auto epr_table_engine2 = calibration_table(epr_calibration, engine2);
constinit auto epr_table_engine1 = calibration_table(epr_calibration, engine1);

constinit auto fuel_flow_table_engine3_lit = calibration_table(fuel_flow_calibration, engine3);
constinit auto fuel_flow_table_engine2_lit = calibration_table(fuel_flow_calibration, engine2);
constinit auto fuel_flow_table_engine1_lit = calibration_table(fuel_flow_calibration, engine1);
constinit auto n2_table_engine3_lit = calibration_table(n2_calibration, engine3);
constinit auto n2_table_engine2_lit = calibration_table(n2_calibration, engine2);
constinit auto n2_table_engine1_lit = calibration_table(n2_calibration, engine1);
constinit auto egt_table_engine3_lit = calibration_table(egt_calibration, engine3);
constinit auto egt_table_engine2_lit = calibration_table(egt_calibration, engine2);
constinit auto egt_table_engine1_lit = calibration_table(egt_calibration, engine1);
constinit auto n1_table_engine3_lit = calibration_table(n1_calibration, engine3);
constinit auto n1_table_engine2_lit = calibration_table(n1_calibration, engine2);
constinit auto n1_table_engine1_lit = calibration_table(n1_calibration, engine1);
constinit auto epr_table_engine3_lit = calibration_table(epr_calibration, engine3);
constinit auto epr_table_engine2_lit = calibration_table(epr_calibration, engine2);
constinit auto epr_table_engine1_lit = calibration_table(epr_calibration, engine1);

}  // namespace

// ---- Records, in drawing order ---------------------------------------------

constinit StaticImage background = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_background,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = then_draw<fuel_flow_needle_engine3>,
               .image_flags = 0x0},
};

// The normal set.
constinit Needle fuel_flow_needle_engine3 = needle({.shape = dial_needle, .position = fuel_flow_position[engine3],
    .image_flags = 0x3, .token = tokens[engine3].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine3, .then = then_draw<fuel_flow_needle_engine2>});
constinit Needle fuel_flow_needle_engine2 = needle({.shape = dial_needle, .position = fuel_flow_position[engine2],
    .image_flags = 0x3, .token = tokens[engine2].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine2, .then = then_draw<fuel_flow_needle_engine1>});
constinit Needle fuel_flow_needle_engine1 = needle({.shape = dial_needle, .position = fuel_flow_position[engine1],
    .image_flags = 0x3, .token = tokens[engine1].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine1, .then = then_draw<n2_needle_engine3>});
constinit Needle n2_needle_engine3 = needle({.shape = dial_needle, .position = n2_position[engine3],
    .image_flags = 0x3, .token = tokens[engine3].n2, .callback = n2_needle_value,
    .table = n2_table_engine3, .then = then_draw<n2_needle_engine2>});
constinit Needle n2_needle_engine2 = needle({.shape = dial_needle, .position = n2_position[engine2],
    .image_flags = 0x3, .token = tokens[engine2].n2, .callback = n2_needle_value,
    .table = n2_table_engine2, .then = then_draw<n2_needle_engine1>});
constinit Needle n2_needle_engine1 = needle({.shape = dial_needle, .position = n2_position[engine1],
    .image_flags = 0x3, .token = tokens[engine1].n2, .callback = n2_needle_value,
    .table = n2_table_engine1, .then = then_draw<egt_needle_engine3>});
constinit Needle egt_needle_engine3 = needle({.shape = dial_needle, .position = egt_position[engine3],
    .image_flags = 0x3, .token = tokens[engine3].egt, .callback = egt_needle_value,
    .table = egt_table_engine3, .then = then_draw<egt_needle_engine2>});
constinit Needle egt_needle_engine2 = needle({.shape = dial_needle, .position = egt_position[engine2],
    .image_flags = 0x3, .token = tokens[engine2].egt, .callback = egt_needle_value,
    .table = egt_table_engine2, .then = then_draw<egt_needle_engine1>});
constinit Needle egt_needle_engine1 = needle({.shape = dial_needle, .position = egt_position[engine1],
    .image_flags = 0x3, .token = tokens[engine1].egt, .callback = egt_needle_value,
    .table = egt_table_engine1, .then = then_draw<n1_needle_engine3>});
constinit Needle n1_needle_engine3 = needle({.shape = dial_needle, .position = n1_position[engine3],
    .image_flags = 0x3, .token = tokens[engine3].n1, .callback = n1_needle_value,
    .table = n1_table_engine3, .then = then_draw<n1_needle_engine2>});
constinit Needle n1_needle_engine2 = needle({.shape = dial_needle, .position = n1_position[engine2],
    .image_flags = 0x3, .token = tokens[engine2].n1, .callback = n1_needle_value,
    .table = n1_table_engine2, .then = then_draw<n1_needle_engine1>});
constinit Needle n1_needle_engine1 = needle({.shape = dial_needle, .position = n1_position[engine1],
    .image_flags = 0x3, .token = tokens[engine1].n1, .callback = n1_needle_value,
    .table = n1_table_engine1, .then = then_draw<epr_needle_engine3>});
constinit Needle epr_needle_engine3 = needle({.shape = epr_needle, .position = epr_position[engine3],
    .image_flags = 0x3, .token = tokens[engine3].epr, .callback = epr_needle_value,
    .table = epr_table_engine3, .then = then_draw<epr_needle_engine2>});
constinit Needle epr_needle_engine2 = needle({.shape = epr_needle, .position = epr_position[engine2],
    .image_flags = 0x3, .token = tokens[engine2].epr, .callback = epr_needle_value,
    .table = epr_table_engine2, .then = then_draw<epr_needle_engine1>});
constinit Needle epr_needle_engine1 = needle({.shape = epr_needle, .position = epr_position[engine1],
    .image_flags = 0x3, .token = tokens[engine1].epr, .callback = epr_needle_value,
    .table = epr_table_engine1, .then = then_draw<lit_overlay>});

// The lit set: the overlay of the fifteen lit dial faces, then a lit copy of
// every needle above, in the same order.
constinit StaticImage lit_overlay = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_lit_overlay,
               .position = lit_overlay_position,
               .owner = &gauge_header,
               .children = then_draw<fuel_flow_needle_engine3_lit>,
               .image_flags = 0x7},
};

constinit Needle fuel_flow_needle_engine3_lit = needle({.shape = dial_needle, .position = fuel_flow_position[engine3],
    .image_flags = 0x7, .token = tokens[engine3].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine3_lit, .then = then_draw<fuel_flow_needle_engine2_lit>});
constinit Needle fuel_flow_needle_engine2_lit = needle({.shape = dial_needle, .position = fuel_flow_position[engine2],
    .image_flags = 0x7, .token = tokens[engine2].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine2_lit, .then = then_draw<fuel_flow_needle_engine1_lit>});
constinit Needle fuel_flow_needle_engine1_lit = needle({.shape = dial_needle, .position = fuel_flow_position[engine1],
    .image_flags = 0x7, .token = tokens[engine1].fuel_flow, .callback = fuel_flow_needle_value,
    .table = fuel_flow_table_engine1_lit, .then = then_draw<n2_needle_engine3_lit>});
constinit Needle n2_needle_engine3_lit = needle({.shape = dial_needle, .position = n2_position[engine3],
    .image_flags = 0x7, .token = tokens[engine3].n2, .callback = n2_needle_value,
    .table = n2_table_engine3_lit, .then = then_draw<n2_needle_engine2_lit>});
constinit Needle n2_needle_engine2_lit = needle({.shape = dial_needle, .position = n2_position[engine2],
    .image_flags = 0x7, .token = tokens[engine2].n2, .callback = n2_needle_value,
    .table = n2_table_engine2_lit, .then = then_draw<n2_needle_engine1_lit>});
constinit Needle n2_needle_engine1_lit = needle({.shape = dial_needle, .position = n2_position[engine1],
    .image_flags = 0x7, .token = tokens[engine1].n2, .callback = n2_needle_value,
    .table = n2_table_engine1_lit, .then = then_draw<egt_needle_engine3_lit>});
constinit Needle egt_needle_engine3_lit = needle({.shape = dial_needle, .position = egt_position[engine3],
    .image_flags = 0x7, .token = tokens[engine3].egt, .callback = egt_needle_value,
    .table = egt_table_engine3_lit, .then = then_draw<egt_needle_engine2_lit>});
constinit Needle egt_needle_engine2_lit = needle({.shape = dial_needle, .position = egt_position[engine2],
    .image_flags = 0x7, .token = tokens[engine2].egt, .callback = egt_needle_value,
    .table = egt_table_engine2_lit, .then = then_draw<egt_needle_engine1_lit>});
constinit Needle egt_needle_engine1_lit = needle({.shape = dial_needle, .position = egt_position[engine1],
    .image_flags = 0x7, .token = tokens[engine1].egt, .callback = egt_needle_value,
    .table = egt_table_engine1_lit, .then = then_draw<n1_needle_engine3_lit>});
constinit Needle n1_needle_engine3_lit = needle({.shape = dial_needle, .position = n1_position[engine3],
    .image_flags = 0x7, .token = tokens[engine3].n1, .callback = n1_needle_value,
    .table = n1_table_engine3_lit, .then = then_draw<n1_needle_engine2_lit>});
constinit Needle n1_needle_engine2_lit = needle({.shape = dial_needle, .position = n1_position[engine2],
    .image_flags = 0x7, .token = tokens[engine2].n1, .callback = n1_needle_value,
    .table = n1_table_engine2_lit, .then = then_draw<n1_needle_engine1_lit>});
constinit Needle n1_needle_engine1_lit = needle({.shape = dial_needle, .position = n1_position[engine1],
    .image_flags = 0x7, .token = tokens[engine1].n1, .callback = n1_needle_value,
    .table = n1_table_engine1_lit, .then = then_draw<epr_needle_engine3_lit>});
constinit Needle epr_needle_engine3_lit = needle({.shape = epr_needle, .position = epr_position[engine3],
    .image_flags = 0x7, .token = tokens[engine3].epr, .callback = epr_needle_value,
    .table = epr_table_engine3_lit, .then = then_draw<epr_needle_engine2_lit>});
constinit Needle epr_needle_engine2_lit = needle({.shape = epr_needle, .position = epr_position[engine2],
    .image_flags = 0x7, .token = tokens[engine2].epr, .callback = epr_needle_value,
    .table = epr_table_engine2_lit, .then = then_draw<epr_needle_engine1_lit>});
constinit Needle epr_needle_engine1_lit = needle({.shape = epr_needle, .position = epr_position[engine1],
    .image_flags = 0x7, .token = tokens[engine1].epr, .callback = epr_needle_value,
    .table = epr_table_engine1_lit, .then = then_draw<epr_readout_engine3>});

// Drawn in both lighting states.
constinit StringElement epr_readout_engine3 = epr_readout(epr_readout_position[engine3], tokens[engine3].epr,
                                                          epr_readout_text_engine3, then_draw<epr_readout_engine2>);
constinit StringElement epr_readout_engine2 = epr_readout(epr_readout_position[engine2], tokens[engine2].epr,
                                                          epr_readout_text_engine2, then_draw<epr_readout_engine1>);
constinit StringElement epr_readout_engine1 = epr_readout(epr_readout_position[engine1], tokens[engine1].epr,
                                                          epr_readout_text_engine1, then_draw<reverser_light_engine3>);

constinit Icon reverser_light_engine3 = reverser_light(reverser_light_position[engine3], then_draw<reverser_light_engine2>);
constinit Icon reverser_light_engine2 = reverser_light(reverser_light_position[engine2], then_draw<reverser_light_engine1>);
constinit Icon reverser_light_engine1 = reverser_light(reverser_light_position[engine1], nullptr);

// ---- Module variables and element groups -----------------------------------

constinit ModuleVar reverser_source_engine1 = {.token = tokens[engine1].reverser};
constinit ModuleVar reverser_source_engine2 = {.token = tokens[engine2].reverser};
constinit ModuleVar reverser_source_engine3 = {.token = tokens[engine3].reverser};
constinit ModuleVar panel_lighting = {.token = 0};

constinit ElementHeader* const normal_set[15] = {
    &fuel_flow_needle_engine3.header, &fuel_flow_needle_engine2.header, &fuel_flow_needle_engine1.header,
    &n2_needle_engine3.header,        &n2_needle_engine2.header,        &n2_needle_engine1.header,
    &egt_needle_engine3.header,       &egt_needle_engine2.header,       &egt_needle_engine1.header,
    &n1_needle_engine3.header,        &n1_needle_engine2.header,        &n1_needle_engine1.header,
    &epr_needle_engine3.header,       &epr_needle_engine2.header,       &epr_needle_engine1.header,
};

constinit ElementHeader* const lit_set[16] = {
    &lit_overlay.header,
    &fuel_flow_needle_engine3_lit.header, &fuel_flow_needle_engine2_lit.header, &fuel_flow_needle_engine1_lit.header,
    &n2_needle_engine3_lit.header,        &n2_needle_engine2_lit.header,        &n2_needle_engine1_lit.header,
    &egt_needle_engine3_lit.header,       &egt_needle_engine2_lit.header,       &egt_needle_engine1_lit.header,
    &n1_needle_engine3_lit.header,        &n1_needle_engine2_lit.header,        &n1_needle_engine1_lit.header,
    &epr_needle_engine3_lit.header,       &epr_needle_engine2_lit.header,       &epr_needle_engine1_lit.header,
};

}  // namespace engine

using namespace engine;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("ZANTH_engine", 192, {
    .install = engine_install,
    .initialize = engine_initialize,
    .update = engine_update,
    .kill = engine_kill,
});

}  // namespace zanth
