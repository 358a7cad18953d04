// What the tests share: where the modules are, a bench with modules loaded,
// the expected call records, and the checks every shipped module passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "aircraft/aircraft.h"
#include "gauge_frame.h"
#include "host/host.h"
#include "shipped.h"

namespace bench {
// Failures print key events field by field.
void PrintTo(const KeyEvent& event, std::ostream* out);
}  // namespace bench

namespace test {

using namespace zanth;
using bench::Host;
using bench::Module;
using bench::ServiceCall;

// A bitmap the module carries; throws when it carries none with this id.
const art::DecodedBitmap& bitmap_of(Module& m, u32 id);

// The direction from one background point to another, degrees clockwise
// from straight up, 0 to 360: where a needle pivoted at `from` points when
// its tip lies on `to`.
double direction_deg(Point from, Point to);

// A shipped module, or a test fixture module, by name.
std::string module_path(const std::string& name);
std::string fixture_path(const std::string& name);

// Ends a host's run the way every test ends: kills and unloads every
// module, then fails the test on each problem the host reported that
// contains none of `expected`, and on each of `expected` that no problem
// contains. Bench does this when it goes; a test that makes a Host of its
// own calls it before the host goes.
void finish(Host& host, const std::vector<std::string>& expected = {});

// Whether a bench has the aircraft beside its host, answering the key
// events the way the simulator would (the gear lever moves token 0x14B, for
// instance), or leaves every key event unanswered.
enum class Flying { with_aircraft, without_aircraft };
inline constexpr Flying without_aircraft = Flying::without_aircraft;

// Loads modules in the order given; tests may set variables, then start().
// The names are plain literals, so that Bench bench{{"a", "b"}} means two
// modules and not one string built from two pointers. At the end of the
// test it finishes the host (above) with the problems the test expects.
struct Bench {
    explicit Bench(std::initializer_list<const char*> names, bench::HostOptions options = {},
                   Flying flying = Flying::with_aircraft);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // The test expects the host to report a problem containing `fragment`.
    void expect_problem(std::string fragment) { expected_problems.push_back(std::move(fragment)); }

    Host host;
    std::unique_ptr<bench::Aircraft> aircraft;  // null without_aircraft
    std::vector<Module*> loaded;
    std::vector<std::string> expected_problems;
    Module& operator[](std::size_t i) { return *loaded.at(i); }
};

template <class T>
std::uintptr_t word(T* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// Calls a module made since `from` (an index into its call log).
std::vector<ServiceCall> calls_since(const Module& m, std::size_t from);

// Runs one routine through the host and returns the calls it made.
template <class Fn>
std::vector<ServiceCall> calls_of(Module& m, Fn&& routine) {
    std::size_t from = m.calls.size();
    routine();
    return calls_since(m, from);
}

// Expected call records.
ServiceCall query_elements(ElementHeader* root);
ServiceCall install_elements(ElementHeader* root, u32 resource);
ServiceCall initialize_elements(ElementHeader* root);
ServiceCall update_elements(ElementHeader* root);
ServiceCall generate_elements(ElementHeader* root, u32 phase);
ServiceCall draw_elements(ElementHeader* root);
ServiceCall kill_elements(ElementHeader* root);
ServiceCall install_mouse(const Module& m);
ServiceCall register_mouse(const Module& m);
ServiceCall unregister_mouse(const Module& m);
ServiceCall send_key_event(u32 id, u32 value);
ServiceCall register_named(const void* storage, const char* name);
ServiceCall bind_module_var(const ModuleVar* var);
ServiceCall bind_named(const ModuleVar* var, const char* name);
ServiceCall refresh_module_var(const ModuleVar* var);
ServiceCall unregister_named(const char* name);

// The module's mouse rectangle list, as it registered it.
MouseRect* mouse_list(const Host& host, const Module& m);

// The element tree in drawing order.
std::vector<ElementHeader*> elements_of(const Module& m);
template <class T>
T* element_at(const Module& m, std::size_t drawing_index) {
    return reinterpret_cast<T*>(elements_of(m).at(drawing_index));
}

}  // namespace test
