// Engine instrument cluster: EPR, N1, EGT, N2 and fuel flow of three engines
// in three columns, with an EPR readout in each EPR dial and a reverser light
// above each column; every needle twice, by day and lit.
// Reads EPR 0x8E, N1 0x87, EGT 0x90, N2 0x88, fuel flow 0x8A and reverser 0x80
// for engine 1, each engine's tokens 0x23 above the previous engine's.
// Sends no key event; binds "Light", registers no named variable.
#include "engine.h"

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

// "%4f" cut to the readout's character count, whatever the value and
// whatever the host's locale.
f64 show_epr(StringElement& readout, f64 raw) {
    const f64 epr = epr_of(raw);
    format_fixed(readout.text, readout.char_count, epr, 4, 6);
    return epr;
}

f64 ZANTH_CALL epr_readout_text_engine1(f64 raw) { return show_epr(epr_readout_engine1, raw); }
f64 ZANTH_CALL epr_readout_text_engine2(f64 raw) { return show_epr(epr_readout_engine2, raw); }
f64 ZANTH_CALL epr_readout_text_engine3(f64 raw) { return show_epr(epr_readout_engine3, raw); }

// ---- Routines --------------------------------------------------------------

// Shown by day: the fifteen needles. By night: the lit overlay and the
// fifteen lit needles.
constexpr auto& normal_set = group<fuel_flow_needle_engine3, fuel_flow_needle_engine2, fuel_flow_needle_engine1,
                                   n2_needle_engine3, n2_needle_engine2, n2_needle_engine1,
                                   egt_needle_engine3, egt_needle_engine2, egt_needle_engine1,
                                   n1_needle_engine3, n1_needle_engine2, n1_needle_engine1,
                                   epr_needle_engine3, epr_needle_engine2, epr_needle_engine1>;
constexpr auto& lit_set = group<lit_overlay,
                                fuel_flow_needle_engine3_lit, fuel_flow_needle_engine2_lit, fuel_flow_needle_engine1_lit,
                                n2_needle_engine3_lit, n2_needle_engine2_lit, n2_needle_engine1_lit,
                                egt_needle_engine3_lit, egt_needle_engine2_lit, egt_needle_engine1_lit,
                                n1_needle_engine3_lit, n1_needle_engine2_lit, n1_needle_engine1_lit,
                                epr_needle_engine3_lit, epr_needle_engine2_lit, epr_needle_engine1_lit>;

// A negative reverser value lights the engine's legend; 0 and above hide it.
void show_reverser(ModuleVar& source, Icon& light) {
    host::refresh_module_variable(&source);
    set_hidden(light.header, !below(source.value, 0.0));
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

// ---- Records ---------------------------------------------------------------

// The gauge's only failure list, shared by every needle and reverser light.
constinit const FailureRecord failures[] = {
    {.key = 2, .action = 1},
    end_of_failures,
};

// One needle of a dial, as the element table and the needle geometry give it;
// the same row makes its lit copy.
template <auto& rows, Engine engine>
constexpr NeedleRow dial_needle_row(const NeedleShape& shape, const Point (&position)[engine_count], u32 token,
                                    ElementCallback callback) {
    return {.shape = shape,
            .at = position[engine],
            .flags = 0x3,
            .failures = failures,
            .token = token,
            .callback = callback,
            .max_turn = needle_max_turn,
            .table = graduations_of_dial<rows, engine>};
}

constexpr NeedleRow fuel_flow_engine3 = dial_needle_row<fuel_flow_calibration, engine3>(
    dial_needle, fuel_flow_position, tokens[engine3].fuel_flow, fuel_flow_needle_value);
constexpr NeedleRow fuel_flow_engine2 = dial_needle_row<fuel_flow_calibration, engine2>(
    dial_needle, fuel_flow_position, tokens[engine2].fuel_flow, fuel_flow_needle_value);
constexpr NeedleRow fuel_flow_engine1 = dial_needle_row<fuel_flow_calibration, engine1>(
    dial_needle, fuel_flow_position, tokens[engine1].fuel_flow, fuel_flow_needle_value);
constexpr NeedleRow n2_engine3 =
    dial_needle_row<n2_calibration, engine3>(dial_needle, n2_position, tokens[engine3].n2, n2_needle_value);
constexpr NeedleRow n2_engine2 =
    dial_needle_row<n2_calibration, engine2>(dial_needle, n2_position, tokens[engine2].n2, n2_needle_value);
constexpr NeedleRow n2_engine1 =
    dial_needle_row<n2_calibration, engine1>(dial_needle, n2_position, tokens[engine1].n2, n2_needle_value);
constexpr NeedleRow egt_engine3 =
    dial_needle_row<egt_calibration, engine3>(dial_needle, egt_position, tokens[engine3].egt, egt_needle_value);
constexpr NeedleRow egt_engine2 =
    dial_needle_row<egt_calibration, engine2>(dial_needle, egt_position, tokens[engine2].egt, egt_needle_value);
constexpr NeedleRow egt_engine1 =
    dial_needle_row<egt_calibration, engine1>(dial_needle, egt_position, tokens[engine1].egt, egt_needle_value);
constexpr NeedleRow n1_engine3 =
    dial_needle_row<n1_calibration, engine3>(dial_needle, n1_position, tokens[engine3].n1, n1_needle_value);
constexpr NeedleRow n1_engine2 =
    dial_needle_row<n1_calibration, engine2>(dial_needle, n1_position, tokens[engine2].n1, n1_needle_value);
constexpr NeedleRow n1_engine1 =
    dial_needle_row<n1_calibration, engine1>(dial_needle, n1_position, tokens[engine1].n1, n1_needle_value);
constexpr NeedleRow epr_engine3 =
    dial_needle_row<epr_calibration, engine3>(epr_needle, epr_position, tokens[engine3].epr, epr_needle_value);
constexpr NeedleRow epr_engine2 =
    dial_needle_row<epr_calibration, engine2>(epr_needle, epr_position, tokens[engine2].epr, epr_needle_value);
constexpr NeedleRow epr_engine1 =
    dial_needle_row<epr_calibration, engine1>(epr_needle, epr_position, tokens[engine1].epr, epr_needle_value);

constexpr StringRow epr_readout_row(Engine engine, StringCallback callback) {
    return {.at = epr_readout_position[engine],
            .box = epr_readout_box,
            .flags = 0x6,
            .token = tokens[engine].epr,
            .callback = callback,
            .char_count = epr_readout_chars,
            .text_colour = readout_text_colour,
            .background_colour = readout_background_colour,
            .font = "Arial Bold"};
}

constexpr IconRow reverser_light_row(Engine engine) {
    return {.images = 1,
            .bitmap = bitmap_reverser_legend,
            .at = reverser_light_position[engine],
            .flags = 0x7,
            .failures = failures};
}

}  // namespace

// ---- The element tree: one chain, in the order of the element table ---------

constinit StaticImage background = background_image(0x0, children<fuel_flow_needle_engine3>);

// The normal set.
constinit Needle fuel_flow_needle_engine3 = element<fuel_flow_engine3>(children<fuel_flow_needle_engine2>);
constinit Needle fuel_flow_needle_engine2 = element<fuel_flow_engine2>(children<fuel_flow_needle_engine1>);
constinit Needle fuel_flow_needle_engine1 = element<fuel_flow_engine1>(children<n2_needle_engine3>);
constinit Needle n2_needle_engine3 = element<n2_engine3>(children<n2_needle_engine2>);
constinit Needle n2_needle_engine2 = element<n2_engine2>(children<n2_needle_engine1>);
constinit Needle n2_needle_engine1 = element<n2_engine1>(children<egt_needle_engine3>);
constinit Needle egt_needle_engine3 = element<egt_engine3>(children<egt_needle_engine2>);
constinit Needle egt_needle_engine2 = element<egt_engine2>(children<egt_needle_engine1>);
constinit Needle egt_needle_engine1 = element<egt_engine1>(children<n1_needle_engine3>);
constinit Needle n1_needle_engine3 = element<n1_engine3>(children<n1_needle_engine2>);
constinit Needle n1_needle_engine2 = element<n1_engine2>(children<n1_needle_engine1>);
constinit Needle n1_needle_engine1 = element<n1_engine1>(children<epr_needle_engine3>);
constinit Needle epr_needle_engine3 = element<epr_engine3>(children<epr_needle_engine2>);
constinit Needle epr_needle_engine2 = element<epr_engine2>(children<epr_needle_engine1>);
constinit Needle epr_needle_engine1 = element<epr_engine1>(children<lit_overlay>);

// The lit set: the fifteen lit dial faces, then a lit copy of every needle
// above, in the same order.
constinit StaticImage lit_overlay = lit_overlay_image(lit_overlay_position, children<fuel_flow_needle_engine3_lit>);
constinit Needle fuel_flow_needle_engine3_lit = lit_copy<fuel_flow_engine3>(children<fuel_flow_needle_engine2_lit>);
constinit Needle fuel_flow_needle_engine2_lit = lit_copy<fuel_flow_engine2>(children<fuel_flow_needle_engine1_lit>);
constinit Needle fuel_flow_needle_engine1_lit = lit_copy<fuel_flow_engine1>(children<n2_needle_engine3_lit>);
constinit Needle n2_needle_engine3_lit = lit_copy<n2_engine3>(children<n2_needle_engine2_lit>);
constinit Needle n2_needle_engine2_lit = lit_copy<n2_engine2>(children<n2_needle_engine1_lit>);
constinit Needle n2_needle_engine1_lit = lit_copy<n2_engine1>(children<egt_needle_engine3_lit>);
constinit Needle egt_needle_engine3_lit = lit_copy<egt_engine3>(children<egt_needle_engine2_lit>);
constinit Needle egt_needle_engine2_lit = lit_copy<egt_engine2>(children<egt_needle_engine1_lit>);
constinit Needle egt_needle_engine1_lit = lit_copy<egt_engine1>(children<n1_needle_engine3_lit>);
constinit Needle n1_needle_engine3_lit = lit_copy<n1_engine3>(children<n1_needle_engine2_lit>);
constinit Needle n1_needle_engine2_lit = lit_copy<n1_engine2>(children<n1_needle_engine1_lit>);
constinit Needle n1_needle_engine1_lit = lit_copy<n1_engine1>(children<epr_needle_engine3_lit>);
constinit Needle epr_needle_engine3_lit = lit_copy<epr_engine3>(children<epr_needle_engine2_lit>);
constinit Needle epr_needle_engine2_lit = lit_copy<epr_engine2>(children<epr_needle_engine1_lit>);
constinit Needle epr_needle_engine1_lit = lit_copy<epr_engine1>(children<epr_readout_engine3>);

// Drawn in both lighting states.
constinit StringElement epr_readout_engine3 =
    string_readout(epr_readout_row(engine3, epr_readout_text_engine3), children<epr_readout_engine2>);
constinit StringElement epr_readout_engine2 =
    string_readout(epr_readout_row(engine2, epr_readout_text_engine2), children<epr_readout_engine1>);
constinit StringElement epr_readout_engine1 =
    string_readout(epr_readout_row(engine1, epr_readout_text_engine1), children<reverser_light_engine3>);
constinit Icon reverser_light_engine3 = icon(reverser_light_row(engine3), children<reverser_light_engine2>);
constinit Icon reverser_light_engine2 = icon(reverser_light_row(engine2), children<reverser_light_engine1>);
constinit Icon reverser_light_engine1 = icon(reverser_light_row(engine1));

// ---- Module variables and element groups -----------------------------------

constinit ModuleVar reverser_source_engine1 = {.token = tokens[engine1].reverser};
constinit ModuleVar reverser_source_engine2 = {.token = tokens[engine2].reverser};
constinit ModuleVar reverser_source_engine3 = {.token = tokens[engine3].reverser};
constinit ModuleVar panel_lighting = {.token = 0};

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
