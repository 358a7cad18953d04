#include "session/layout.h"

#include <algorithm>
#include <map>

#include "session/toml_file.h"

namespace bench {

std::vector<std::string> Layout::load_order() const {
    std::vector<const GaugePlace*> places;
    for (const GaugePlace& g : gauges) places.push_back(&g);
    std::stable_sort(places.begin(), places.end(), [](auto* a, auto* b) { return a->load < b->load; });
    std::vector<std::string> names;
    for (const GaugePlace* g : places) names.push_back(g->module);
    return names;
}

const GaugePlace* Layout::find(const std::string& module) const {
    for (const GaugePlace& g : gauges)
        if (g.module == module) return &g;
    return nullptr;
}

namespace {

// "#rrggbb".
art::Rgb paint_of(const toml_file::Reader& in, const toml::node& node) {
    const std::string text = in.text(node, "paint");
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bool ok = text.size() == 7 && text[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) ok = hex(text[i]) >= 0;
    if (!ok) in.fail(node, "paint is a colour \"#rrggbb\"; found " + quote(text));
    auto byte = [&](int i) { return static_cast<std::uint8_t>(hex(text[i]) * 16 + hex(text[i + 1])); };
    return {byte(1), byte(3), byte(5)};
}

bool is_module_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

Layout read_layout(const std::string& path) {
    toml_file::Reader in(path);
    const toml::table& root = in.root();
    in.only(root, {"panel", "gauge"}, "a panel layout");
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
    if (gauges.empty()) in.fail(gauge_list, "gauge is an empty array; a panel layout places at least one [[gauge]]");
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
        if (number < 1 || number > 1000) in.fail(load, "load is a whole number from 1 to 1000");
        if (auto used = loads.find(number); used != loads.end())
            in.fail(load, "load " + std::to_string(number) + " is taken already by " + used->second);
        place.load = static_cast<int>(number);
        loads[number] = place.module;
        layout.gauges.push_back(place);
    }
    return layout;
}

}  // namespace bench
