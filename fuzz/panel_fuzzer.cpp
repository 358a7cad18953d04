// The fuzz target: the modules it is built for (one gauge, or the whole
// panel) on the bench host, driven by the input through whatever the host
// allows: install, initialize, frames and single routines, kill and install
// again, module by module in any interleaving; simulator values (NaN,
// infinities, denormals, huge values, random bits), "Light" and the other
// named variables, failure keys, clicks on mouse areas and anywhere.
//
// After every step it checks what a host can rely on: no problem the bench
// reports (the steps keep to the lifecycle, so any is a fault), every text
// ends within its character count, every icon that a callback drives shows
// one of its images, and a named variable that a gauge changed holds a value
// its writer can write. The sanitizers check the rest.
//
// Input: byte 0 chooses the outside components the bench plays, byte 1 the
// lifecycle's order of modules; then one step after another, each an opcode
// and its arguments, until the input ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aircraft/aircraft.h"
#include "host/host.h"
#include "module_reset.h"
#include "named_variables.h"

namespace {

using bench::Host;
using bench::Module;
using zanth::u32;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- The input ----------------------------------------------------------------------

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= std::uint32_t{byte()} << (8 * i);
        return w;
    }
    std::int16_t half() { return static_cast<std::int16_t>(byte() | byte() << 8); }
    double bits() {
        std::uint64_t b = 0;
        for (int i = 0; i < 8; ++i) b |= std::uint64_t{byte()} << (8 * i);
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const double extremes[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    1e300,
    -1e300,
    2147483648.0,
    -2147483649.0,
    4294967296.0,
    9007199254740992.0,
    0.5,
    1.0,
    -1.0,
    16383.0,
    16384.0,
    65535.0,
    1e-7,
};

// A value for a token: an extreme, a small whole number, or any bits.
double value_of(Input& in) {
    const std::uint8_t kind = in.byte();
    if (kind < 64) return extremes[kind % std::size(extremes)];
    if (kind < 160) return static_cast<double>(in.half());
    if (kind < 192) return static_cast<double>(in.half()) / 16.0;
    return in.bits();
}

// ---- What the gauges may write into named variables ----------------------------------

// Whether `now` is a value the variable's writer can leave where the
// variable held `before`.
struct NamedRule {
    const char* name;
    bool is_f64;
    bool (*can_write)(double before, double now);
};

// One step up while below `highest`, or down while above `lowest`; a step
// may stop at the limit.
bool stepped(double before, double now, double step, double lowest, double highest, bool stops_at_limit) {
    const double up = stops_at_limit ? std::min(before + step, highest) : before + step;
    const double down = stops_at_limit ? std::max(before - step, lowest) : before - step;
    return (before < highest && now == up) || (before > lowest && now == down);
}

const NamedRule named_rules[] = {
    // The overhead panel's switch writes 0 or 1.
    {zanth::light_name, false, [](double, double now) { return now == 0.0 || now == 1.0; }},
    // The brake panel steps by 100: down while above 100, up while below 99900.
    {zanth::alt_alert_name, false,
     [](double before, double now) { return stepped(before, now, 100.0, 100.0, 99900.0, false); }},
    // The radio altimeter's knob steps by 1 within 0 to 2500; RESET makes 200.
    {zanth::decision_height_name, false,
     [](double before, double now) { return now == 200.0 || stepped(before, now, 1.0, 0.0, 2500.0, false); }},
    // The flight director steps the mode by 1 within 0 to 5, toggles the
    // altitude hold, and steps the pitch by 1 within -10 to 15.
    {zanth::fd_mode_select_name, false,
     [](double before, double now) { return stepped(before, now, 1.0, 0.0, 5.0, false); }},
    {zanth::fd_alt_hold_name, false, [](double, double now) { return now == 0.0 || now == 1.0; }},
    {zanth::fd_pitch_command_name, true,
     [](double before, double now) { return stepped(before, now, 1.0, -10.0, 15.0, true); }},
};

// ---- The modules ---------------------------------------------------------------------

struct Panel {
    std::vector<std::unique_ptr<fuzz::ModuleImage>> images;
    std::set<std::string> owned_names;  // registered by a module of the panel
    std::vector<u32> tokens;            // read by a module of the panel
};

std::vector<std::string> module_paths() {
    std::vector<std::string> paths;
    std::stringstream names(ZANTH_FUZZ_MODULES);
    for (std::string name; std::getline(names, name, ',');)
        if (!name.empty()) paths.push_back(std::string(ZANTH_FUZZ_MODULE_DIR "/") + name + ".so");
    return paths;
}

bench::HostOptions host_options() {
    bench::HostOptions options;
    options.bitmap_root = ZANTH_FUZZ_BITMAP_DIR;
    // One set of decoded bitmaps for every run's host: each background is
    // decoded once, not once a run.
    static const std::shared_ptr<bench::BitmapFiles> decoded = std::make_shared<bench::BitmapFiles>();
    options.bitmap_files = decoded;
    return options;
}

void reset(const Panel& panel) {
    for (const auto& image : panel.images) image->reset();
}

Panel& panel() {
    static Panel* made = [] {
        auto* p = new Panel;
        for (const std::string& path : module_paths()) p->images.push_back(std::make_unique<fuzz::ModuleImage>(path));
        // One plain start shows which names the modules register and which
        // tokens they read.
        {
            Host probe(host_options());
            for (const auto& image : p->images) probe.load(image->path());
            probe.start();
            for (const NamedRule& rule : named_rules)
                if (const bench::NamedVariable* v = probe.named(rule.name); v != nullptr && v->owner != "bench")
                    p->owned_names.insert(rule.name);
            std::set<u32> tokens;
            for (Module* m : probe.modules()) {
                const std::set<u32> read = probe.tokens_read(*m);
                tokens.insert(read.begin(), read.end());
            }
            p->tokens.assign(tokens.begin(), tokens.end());
            if (!probe.problems().empty()) fail("a plain start: " + probe.problems().front());
        }
        reset(*p);
        return p;
    }();
    return *made;
}

// ---- One session --------------------------------------------------------------------

class Session {
public:
    Session(const Panel& panel, std::uint8_t setup, std::uint8_t rotation)
        : panel_(panel), host_(options_for(setup)) {
        if ((setup & 0x10) == 0) aircraft_ = std::make_unique<bench::Aircraft>(host_);
        for (const auto& image : panel_.images) modules_.push_back(&host_.load(image->path()));
        // The bench plays the owners of "Light" and "Alt.Alert" when no
        // module of the panel registers them.
        if ((setup & 0x20) != 0 && panel_.owned_names.count(zanth::light_name) == 0)
            host_.register_named(zanth::light_name, &light_);
        if ((setup & 0x40) != 0 && panel_.owned_names.count(zanth::alt_alert_name) == 0)
            host_.register_named(zanth::alt_alert_name, &alt_alert_);
        std::vector<std::string> order;
        for (std::size_t i = 0; i < modules_.size(); ++i)
            order.push_back(modules_[(i + rotation) % modules_.size()]->name);
        host_.set_order(order);
        remember_named();
    }

    void step(Input& in) {
        const std::uint8_t op = in.byte() % 16;
        switch (op) {
        case 0: if (Module* m = pick(in); !m->installed) host_.install(*m); break;
        case 1: if (Module* m = pick(in); m->installed) host_.initialize(*m); break;
        case 2: host_.frame(); break;
        case 3: if (Module* m = pick(in); ready(*m)) host_.update(*m); break;
        case 4: {
            Module* m = pick(in);
            const u32 phase = in.byte();
            if (ready(*m)) host_.generate(*m, phase);
            break;
        }
        case 5: if (Module* m = pick(in); ready(*m)) host_.draw(*m); break;
        case 6: host_.kill(*pick(in)); break;
        case 7: {
            const std::size_t index = in.byte();
            const double value = value_of(in);
            if (!panel_.tokens.empty()) host_.set(panel_.tokens[index % panel_.tokens.size()], value);
            break;
        }
        case 8: write_named(in); break;
        case 9: {
            const u32 key = in.byte() % 16;
            if (!host_.failures().erase(key)) host_.failures().insert(key);
            break;
        }
        case 10: click_area(in); break;
        case 11: {
            Module* m = pick(in);
            const int x = in.half(), y = in.half();
            host_.click(*m, x, y);
            break;
        }
        case 12: host_.query(*pick(in)); break;
        case 13:
            for (Module* m : modules_)
                if (!m->installed) host_.install(*m);
            for (Module* m : modules_)
                if (m->installed && !m->initialized) host_.initialize(*m);
            break;
        case 14: host_.frames(in.byte() % 8 + 1); break;
        case 15: {
            const double value = value_of(in);
            for (u32 token : panel_.tokens) host_.set(token, value);
            break;
        }
        }
        check();
    }

    void finish() {
        host_.kill_all();
        host_.unload_all();
        check_problems();
    }

private:
    static bench::HostOptions options_for(std::uint8_t setup) {
        bench::HostOptions options = host_options();
        options.outside.decision_height = (setup & 0x01) == 0;
        options.outside.fd_mode_select = (setup & 0x02) == 0;
        options.outside.fd_alt_hold = (setup & 0x04) == 0;
        options.outside.fd_pitch_command = (setup & 0x08) == 0;
        return options;
    }

    Module* pick(Input& in) { return modules_[in.byte() % modules_.size()]; }
    static bool ready(const Module& m) { return m.installed && m.initialized; }

    void click_area(Input& in) {
        Module* m = pick(in);
        const std::uint8_t index = in.byte();
        const bench::MouseRegistration* registration = host_.mouse(*m);
        if (registration == nullptr) return;
        std::vector<const zanth::MouseRect*> areas;
        for (int i = 0; registration->list[i].kind != zanth::MouseKind::end_of_list; ++i)
            if (registration->list[i].kind == zanth::MouseKind::child) areas.push_back(&registration->list[i]);
        if (areas.empty()) return;
        const zanth::Box& box = areas[index % areas.size()]->box;
        host_.click(*m, box.x + box.width / 2, box.y + box.height / 2);
    }

    double named_value(const NamedRule& rule, const bench::NamedVariable& v) const {
        if (rule.is_f64) {
            double d;
            std::memcpy(&d, v.storage, sizeof d);
            return d;
        }
        u32 w;
        std::memcpy(&w, v.storage, sizeof w);
        return w;
    }

    void write_named(Input& in) {
        const NamedRule& rule = named_rules[in.byte() % std::size(named_rules)];
        const u32 word = in.word();
        const double value = value_of(in);
        if (const bench::NamedVariable* v = host_.named(rule.name)) {
            if (rule.is_f64)
                std::memcpy(v->storage, &value, sizeof value);
            else
                std::memcpy(v->storage, &word, sizeof word);
        }
        remember_named();
    }

    void remember_named() {
        for (std::size_t i = 0; i < std::size(named_rules); ++i) {
            const bench::NamedVariable* v = host_.named(named_rules[i].name);
            seen_[i] = {v != nullptr ? v->storage : nullptr, v != nullptr ? named_value(named_rules[i], *v) : 0.0};
        }
    }

    void check_problems() const {
        if (!host_.problems().empty()) fail("the bench reports: " + host_.problems().front());
    }

    void check() {
        check_problems();
        for (const auto& entry : host_.element_states()) {
            const zanth::ElementHeader* element = entry.first;
            const bench::ElementState& state = entry.second;
            if (!state.installed || state.module == nullptr) continue;
            const auto where = [&] {
                return state.module->name + " element at (" + std::to_string(element->position.x) + ", " +
                       std::to_string(element->position.y) + ")";
            };
            if (element->type == zanth::ElementType::string) {
                const auto* string = reinterpret_cast<const zanth::StringElement*>(element);
                if (string->text != nullptr && std::memchr(string->text, 0, string->char_count + 1) == nullptr)
                    fail(where() + ": text not ended within its " + std::to_string(string->char_count) + " characters");
            }
            if (element->type == zanth::ElementType::icon) {
                const auto* icon = reinterpret_cast<const zanth::Icon*>(element);
                const double v = state.value;
                if (icon->callback != nullptr && !(v >= 0.0 && v < icon->image_count && v == std::floor(v)))
                    fail(where() + ": icon shows image " + std::to_string(v) + " of " +
                         std::to_string(icon->image_count));
            }
        }
        for (std::size_t i = 0; i < std::size(named_rules); ++i) {
            const NamedRule& rule = named_rules[i];
            const bench::NamedVariable* v = host_.named(rule.name);
            if (v == nullptr || v->storage != seen_[i].storage) continue;
            const double now = named_value(rule, *v);
            const double before = seen_[i].value;
            const bool same = now == before || (std::isnan(now) && std::isnan(before));
            if (!same && !rule.can_write(before, now))
                fail(std::string("\"") + rule.name + "\" went from " + std::to_string(before) + " to " +
                     std::to_string(now));
        }
        remember_named();
    }

    const Panel& panel_;
    // The bench's own storage for the names it plays; outlives the host.
    u32 light_ = 0;
    u32 alt_alert_ = 11000;
    Host host_;
    // Answers the key events the way the simulator would, unless the setup leaves them unanswered.
    std::unique_ptr<bench::Aircraft> aircraft_;
    std::vector<Module*> modules_;
    struct Seen {
        const void* storage;
        double value;
    } seen_[std::size(named_rules)] = {};
};

// Bounds one input's work.
constexpr int most_steps = 4000;

}  // namespace

// The modules are loaded before the first input, so that the fuzzer knows
// their coverage counters from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    panel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Panel& p = panel();
    Input in(data, size);
    {
        const std::uint8_t setup = in.byte();
        const std::uint8_t rotation = in.byte();
        Session session(p, setup, rotation);
        for (int steps = 0; !in.empty() && steps < most_steps; ++steps) session.step(in);
        session.finish();
    }
    reset(p);
    return 0;
}
