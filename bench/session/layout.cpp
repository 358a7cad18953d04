/*
 * Reads a panel layout from a TOML file into a Layout and answers questions about the result by
 * module or view name. Reading goes from the panel to the gauges and then to the views, because a
 * view may name only gauges already placed. Checks are made entry by entry against what has been
 * stored so far, and a problem is reported at its place in the file. The lookups rely on what the
 * reading established: module names are unique and not empty, and no view shares a module's name.
 */
#include "session/layout.h"

#include <algorithm>
#include <map>

#include "session/options.h"
#include "session/toml_file.h"

namespace bench {

std::vector<std::string> Layout::load_order() const {
    // Sorts pointers rather than the gauges, whose own order is the drawing order and must not
    // change. Gauges listed with loads 3, 1, 2 come out as second, third, first.
    std::vector<const GaugePlace*> places;
    for (const GaugePlace& g : gauges) places.push_back(&g);
    std::stable_sort(places.begin(), places.end(), [](auto* a, auto* b) { return a->load < b->load; });
    std::vector<std::string> names;
    for (const GaugePlace* g : places) names.push_back(g->module);
    return names;
}

const GaugePlace* Layout::find(const std::string& module) const {
    // The result points into gauges, so adding to that vector can leave it dangling. read_layout
    // uses it only before its next push_back.
    for (const GaugePlace& g : gauges)
        if (g.module == module) return &g;
    return nullptr;
}

std::vector<std::string> Layout::view(const std::string& name) const {
    // Named views are tried first, then a module alone. read_layout refuses a view with a module's
    // name, so the order does not hide a gauge there.
    for (const ViewOfPanel& v : views)
        if (v.name == name) return v.gauges;
    if (find(name) != nullptr) return {name};
    std::string known;
    for (const ViewOfPanel& v : views) known += (known.empty() ? "" : ", ") + v.name;
    throw UsageError("no view " + quote(name) + " in " + path + "; its views are " + (known.empty() ? "none" : known) +
                     ", and each module it places by its name");
}

std::vector<std::string> Layout::gauge_list(const std::string& list) const {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        // Without a further comma find returns npos, and min turns that into the list's length,
        // which marks the last name. For "a,b" the ends are 1 and 3. An empty list or a trailing
        // comma gives an empty name, which no module read by read_layout has, so it is refused.
        // Spaces are not trimmed and become part of the name.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        if (find(name) == nullptr) throw UsageError("gauges " + quote(list) + ": " + path + " places no module " + quote(name));
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw UsageError("gauges " + quote(list) + ": " + quote(name) + " listed twice");
        names.push_back(name);
        if (end == list.size()) return names;
        start = end + 1;
    }
}

namespace {

// "#rrggbb".
art::Rgb paint_of(const toml_file::Reader& in, const toml::node& node) {
    // Exactly seven characters are accepted, with digits in either case; short forms such as
    // "#fff" are refused.
    const std::string text = in.text(node, "paint");
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The length is tested before any character is read, and the loop stops at the first one that
    // is not a hex digit.
    bool ok = text.size() == 7 && text[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) ok = hex(text[i]) >= 0;
    if (!ok) in.fail(node, "paint is a colour \"#rrggbb\"; found " + quote(text));
    // Joins two digits into one channel: "#1a2B3c" gives 1 * 16 + 10 = 26, then 43 and 60. It
    // needs the check above, since hex returns -1 for other characters.
    auto byte = [&](int i) { return static_cast<std::uint8_t>(hex(text[i]) * 16 + hex(text[i + 1])); };
    return {byte(1), byte(3), byte(5)};
}

bool is_module_name(const std::string& name) {
    // Leaving out the comma lets gauge_list split on it, and leaving out the slash and the dot
    // keeps the name a single file name when Panel builds a path from it. The explicit ranges do
    // not depend on the locale.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// [[view]] tables, read once every gauge is placed.
void read_views(const toml_file::Reader& in, const toml::node& node, Layout& layout) {
    // Each view is added to the layout only when complete, so the search for an earlier name never
    // meets the view being read.
    for (const toml::node& entry : in.array(node, "view (the [[view]] tables)")) {
        const toml::table& v = in.table(entry, "each [[view]]");
        in.only(v, {"name", "gauges"}, "a [[view]]");
        ViewOfPanel view;
        view.where = in.where(v);
        const toml::node& name = in.required(v, "name", "a [[view]]");
        view.name = in.text(name, "name");
        if (!is_module_name(view.name))
            in.fail(name, "a view's name is letters, digits, _ and -, such as \"captain\"; found " + quote(view.name));
        // Layout::view looks through the views first, so a shared name would make the module's own
        // single-gauge view unreachable.
        if (layout.find(view.name) != nullptr)
            in.fail(name, "view " + quote(view.name) + " has a module's name; each module is a view of its gauge alone already");
        for (const ViewOfPanel& earlier : layout.views)
            if (earlier.name == view.name) in.fail(name, "view " + quote(view.name) + " is named already at " + earlier.where);
        const toml::node& gauges = in.required(v, "gauges", "a [[view]]");
        const toml::array& list = in.array(gauges, "gauges");
        if (list.empty()) in.fail(gauges, "gauges is empty; a view shows at least one gauge");
        for (const toml::node& g : list) {
            const std::string module = in.text(g, "each of gauges");
            // This is why the views are read last: a gauge not yet placed would be reported as
            // missing.
            if (layout.find(module) == nullptr)
                in.fail(g, "view " + quote(view.name) + " names " + quote(module) + ", a gauge the layout does not place");
            // The view keeps the order of its own list, which may differ from the drawing order.
            if (std::find(view.gauges.begin(), view.gauges.end(), module) != view.gauges.end())
                in.fail(g, "view " + quote(view.name) + " lists " + quote(module) + " twice");
            view.gauges.push_back(module);
        }
        layout.views.push_back(view);
    }
}

}  // namespace

// Returns a layout only when all checks have passed. Whether the gauges fit the panel or overlap
// is not decided here, since their sizes come from the loaded modules.
Layout read_layout(const std::string& path) {
    toml_file::Reader in(path);
    const toml::table& root = in.root();
    in.only(root, {"panel", "gauge", "view"}, "a panel layout");
    Layout layout;
    layout.path = path;

    const toml::table& panel = in.table(in.required(root, "panel", "a panel layout"), "[panel]");
    in.only(panel, {"name", "size", "paint"}, "[panel]");
    layout.name = in.text(in.required(panel, "name", "[panel]"), "name");
    const toml::node& size = in.required(panel, "size", "[panel]");
    std::tie(layout.width, layout.height) = in.point(size, "size");
    if (layout.width <= 0 || layout.height <= 0) in.fail(size, "size is [width, height], both above 0");
    layout.size_where = in.where(size);
    layout.paint = paint_of(in, in.required(panel, "paint", "[panel]"));

    const toml::node& gauge_list = in.required(root, "gauge", "a panel layout");
    const toml::array& gauges = in.array(gauge_list, "gauge (the [[gauge]] tables)");
    // The key can be present and still hold nothing, as in gauge = [], so required alone is not
    // enough.
    if (gauges.empty()) in.fail(gauge_list, "gauge is an empty array; a panel layout places at least one [[gauge]]");
    // Maps each load number to the module that took it, so that a second use can name the first.
    std::map<std::int64_t, std::string> loads;
    for (const toml::node& node : gauges) {
        const toml::table& g = in.table(node, "each [[gauge]]");
        in.only(g, {"module", "at", "load"}, "a [[gauge]]");
        GaugePlace place;
        place.where = in.where(g);
        const toml::node& module = in.required(g, "module", "a [[gauge]]");
        place.module = in.text(module, "module");
        if (!is_module_name(place.module))
            in.fail(module, "module is a module's file name without directory or extension, such as \"zanth_engine\"; found " +
                                quote(place.module));
        if (const GaugePlace* earlier = layout.find(place.module))
            in.fail(module, "module " + quote(place.module) + " is placed already at " + earlier->where);
        std::tie(place.x, place.y) = in.point(in.required(g, "at", "a [[gauge]]"), "at");
        const toml::node& load = in.required(g, "load", "a [[gauge]]");
        const std::int64_t number = in.integer(load, "load");
        // The range is tested on the 64-bit number, before the cast to int, so a huge value is
        // reported and not cut down to one that looks valid.
        if (number < 1 || number > 1000) in.fail(load, "load is a whole number from 1 to 1000");
        if (auto used = loads.find(number); used != loads.end())
            in.fail(load, "load " + std::to_string(number) + " is taken already by " + used->second);
        place.load = static_cast<int>(number);
        loads[number] = place.module;
        layout.gauges.push_back(place);
    }
    // The views are optional. They are looked up by key, so their tables may stand above the
    // gauges in the file and are still read after them.
    if (const toml::node* views = root.get("view")) read_views(in, *views, layout);
    return layout;
}

}  // namespace bench
