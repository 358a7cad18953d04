/*
 * Builds what the tests compare modules against: paths, needle angles, and call records made of
 * the slot and argument words a module's own call should carry. A Bench turns call logging on,
 * makes the aircraft unless told not to, then loads the modules in order. When it goes, finish()
 * ends the run and matches the host's problems against the expected fragments in both directions.
 * The mouse records read the registration from the active host, so they work only while the module
 * has one there.
 */
#include "support.h"

#include "host/library.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>

namespace bench {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the event's own
// namespace. The stream keeps std::hex until std::dec undoes it, or the value would print in
// hexadecimal too.
void PrintTo(const KeyEvent& event, std::ostream* out) {
    *out << "{id 0x" << std::hex << event.id << std::dec << ", value " << event.value << ", from " << event.module
         << (event.by_click ? ", by a mouse area" : "") << "}";
}
}  // namespace bench

namespace test {

const art::DecodedBitmap& bitmap_of(Module& m, u32 id) {
    const art::DecodedBitmap* b = m.bitmap(id);
    if (b == nullptr) throw std::runtime_error(m.name + " carries no bitmap " + std::to_string(id));
    return *b;
}

double direction_deg(Point from, Point to) {
    // Background y grows downwards, hence from.y - to.y; x goes first so that 0 is straight up and
    // angles grow clockwise. From (10, 10) to (20, 10) gives atan2(10, 0), or 90 degrees.
    const double a = std::atan2(double(to.x - from.x), double(from.y - to.y)) * 180.0 / std::numbers::pi;
    // atan2 gives negative angles for the left half: straight left is -90 and becomes 270.
    return a < 0 ? a + 360.0 : a;
}

std::string module_path(const std::string& name) { return std::string(ZANTH_MODULE_DIR "/") + name + ZANTH_MODULE_SUFFIX; }

std::string fixture_path(const std::string& name) {
    return std::string(ZANTH_TEST_MODULE_DIR "/") + name + ZANTH_MODULE_SUFFIX;
}

namespace {
// Tests compare the calls modules make: the bench keeps them for a test.
bench::HostOptions keeping_calls(bench::HostOptions options) {
    if (options.call_log_limit == 0) options.call_log_limit = 1 << 16;
    return options;
}
}  // namespace

Bench::Bench(std::initializer_list<const char*> names, bench::HostOptions options, Flying flying)
    : host(keeping_calls(std::move(options))) {
    if (flying == Flying::with_aircraft) aircraft = std::make_unique<bench::Aircraft>(host);
    for (const std::string name : names) {
        // rfind limited to position 0 is a starts-with test: the prefix later in the name does not
        // count.
        bool fixture = name.rfind("zanth_fixture", 0) == 0;
        loaded.push_back(&host.load(fixture ? fixture_path(name) : module_path(name)));
    }
}

// The body runs before the members are destroyed, so the host, and the aircraft if there is one,
// still exist while the modules are killed and unloaded.
Bench::~Bench() { finish(host, expected_problems); }

void finish(Host& host, const std::vector<std::string>& expected) {
    host.kill_all();
    host.unload_all();
    // Read after both steps above, so problems from killing and unloading count as well.
    const std::vector<std::string>& problems = host.problems();
    const auto contains = [](const std::string& problem, const std::string& fragment) {
        return problem.find(fragment) != std::string::npos;
    };
    // One fragment may account for several problems. With nothing expected, any problem fails the
    // test.
    for (const std::string& problem : problems)
        if (std::none_of(expected.begin(), expected.end(), [&](const std::string& f) { return contains(problem, f); }))
            ADD_FAILURE() << "the host reported a problem the test did not expect: " << problem;
    for (const std::string& fragment : expected)
        if (std::none_of(problems.begin(), problems.end(), [&](const std::string& p) { return contains(p, fragment); }))
            ADD_FAILURE() << "the host reported no problem containing \"" << fragment << "\"";
}

std::vector<ServiceCall> calls_since(const Module& m, std::size_t from) { return m.calls.since(from); }

namespace {
ServiceCall make(unsigned slot, bench::CallArgs args, std::string name = {}) {
    return ServiceCall{slot, args, std::move(name)};
}
const bench::MouseRegistration& registration(const Module& m) {
    const bench::MouseRegistration* r = Host::active()->mouse(m);
    if (r == nullptr) throw std::runtime_error(m.name + " has no registered mouse list");
    return *r;
}
}  // namespace

ServiceCall query_elements(ElementHeader* root) { return make(service::query_elements, {word(root)}); }
ServiceCall install_elements(ElementHeader* root, u32 resource) {
    return make(service::install_elements, {word(root), resource});
}
ServiceCall initialize_elements(ElementHeader* root) { return make(service::initialize_elements, {word(root)}); }
ServiceCall update_elements(ElementHeader* root) { return make(service::update_elements, {word(root)}); }
ServiceCall generate_elements(ElementHeader* root, u32 phase) {
    return make(service::generate_elements, {word(root), phase});
}
ServiceCall draw_elements(ElementHeader* root) { return make(service::draw_elements, {word(root)}); }
ServiceCall kill_elements(ElementHeader* root) { return make(service::kill_elements, {word(root)}); }

ServiceCall install_mouse(const Module& m) {
    // The mouse area is the background's size, 4 bytes into the host's image record.
    auto* background = reinterpret_cast<StaticImage*>(m.root());
    // The cast to char* makes the 4 count bytes. The root is taken to be the background with its
    // image record set; nothing here checks that.
    auto* size = static_cast<char*>(background->image_handle) + 4;
    return make(service::install_mouse, {word(registration(m).list), word(m.gauge), word(size)});
}
ServiceCall register_mouse(const Module& m) {
    return make(service::register_mouse, {word(registration(m).list), word(m.gauge)});
}
ServiceCall unregister_mouse(const Module& m) {
    return make(service::unregister_mouse, {word(registration(m).list), word(m.gauge)});
}
ServiceCall send_key_event(u32 id, u32 value) { return make(service::send_key_event, {id, value}); }
ServiceCall register_named(const void* storage, const char* name) {
    return make(service::register_named, {word(storage), named_var_type}, name);
}
ServiceCall bind_module_var(const ModuleVar* var) { return make(service::bind_module_var, {word(var)}); }
ServiceCall bind_named(const ModuleVar* var, const char* name) {
    return make(service::bind_named, {word(var)}, name);
}
ServiceCall refresh_module_var(const ModuleVar* var) { return make(service::refresh_module_var, {word(var)}); }
ServiceCall unregister_named(const char* name) { return make(service::unregister_named, {}, name); }

// Asks the host it is given and returns null without a registration, where registration() asks the
// active host and throws.
MouseRect* mouse_list(const Host& host, const Module& m) {
    const bench::MouseRegistration* r = host.mouse(m);
    return r ? r->list : nullptr;
}

std::vector<ElementHeader*> elements_of(const Module& m) {
    std::vector<ElementHeader*> all;
    bench::for_each_element(m.root(), [&](ElementHeader* e) { all.push_back(e); });
    return all;
}

}  // namespace test
