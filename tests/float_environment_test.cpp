// Every shipped module found, driven through one scenario of extreme values
// (NaN, infinities, denormals, huge values, random bits in every token the
// modules read, and in every readout's argument; odd "Light" and other
// named-variable values; failure keys; a click on every mouse area), first
// in the default floating-point environment and then in the environments a
// host may leave behind: the invalid-operation exception unmasked on both
// SSE and x87, and the x87 unit at 24-bit precision in each rounding mode. Module code runs in that
// environment, the bench's own code in the default one. No call may trap,
// and every result must equal the default run's, but for last-bit
// differences in continuous values.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check/float_environment.h"
#include "support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

using namespace test;

#if defined(__i386__) || defined(__x86_64__)

// ---- The floating-point control state ------------------------------------------

using bench::check::Control;
using bench::check::Environment;
using bench::check::module_control;
using bench::check::read_control;
using bench::check::write_control;

// Each row's name also becomes the suffix of a test name, so it must be unique and use only
// letters, digits and underscores. The last column counts 0 to 3 in the order nearest, down, up,
// toward zero, the order of the x87 rounding-control field.
const Environment environments[] = {
    {"invalid_unmasked", true, false, 0},
    {"x87_24_bits_nearest", true, true, 0},
    {"x87_24_bits_down", true, true, 1},
    {"x87_24_bits_up", true, true, 2},
    {"x87_24_bits_toward_zero", true, true, 3},
};

// ---- A trap names what was running ------------------------------------------------

char g_doing[256] = "";

// The text goes into a fixed buffer because the trap handler reads it at a moment when it must not
// allocate. A longer description is cut to 255 characters and still ends in a null.
void doing(const std::string& what) { std::snprintf(g_doing, sizeof g_doing, "%s", what.c_str()); }

#if defined(_WIN32)
// The contiguous range holds the single floating-point exception codes. The two codes outside it
// report several SSE exceptions at once, so they are tested separately.
LONG CALLBACK report_trap(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    const bool floating = (code >= 0xC000008D && code <= 0xC0000093) || code == 0xC00002B4 || code == 0xC00002B5;
    // A vectored handler sees every exception in the process, so anything that is not
    // floating-point goes on to the next handler untouched.
    if (!floating) return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "floating-point trap 0x%08lX in module code: %s\n", static_cast<unsigned long>(code), g_doing);
    // TerminateProcess runs no exit handlers and flushes no C streams, so the message has to be
    // pushed out first.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The argument 1 puts the handler at the head of the list, so it runs before any frame-based
// handler could swallow the exception. The destructor takes it out again when the test body ends.
struct TrapReport {
    void* handler = AddVectoredExceptionHandler(1, report_trap);
    ~TrapReport() { RemoveVectoredExceptionHandler(handler); }
};
#else
// Inside a signal handler only async-signal-safe calls are allowed, so the message goes out
// through write, not fprintf. The negation under the void cast quiets warnings about the unused
// result.
void report_trap(int) {
    const char head[] = "floating-point trap in module code: ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, g_doing, std::strlen(g_doing));
    (void)!write(2, "\n", 1);
    // Returning from a hardware SIGFPE would run the same faulting instruction again, so the
    // process ends here, skipping exit handlers.
    _exit(3);
}

// Scope guard: the constructor keeps the SIGFPE action it replaces and the destructor puts it
// back, so other tests in the same binary keep theirs.
struct TrapReport {
    struct sigaction previous = {};
    TrapReport() {
        struct sigaction action = {};
        action.sa_handler = report_trap;
        sigaction(SIGFPE, &action, &previous);
    }
    ~TrapReport() { sigaction(SIGFPE, &previous, nullptr); }
};
#endif

// ---- What a run shows --------------------------------------------------------------

struct Fact {
    // The label holds the step, module and element. It is compared as well, so two runs that drift
    // apart are caught even where the numbers agree.
    std::string what;
    double number = 0.0;
    // Stays empty for numeric facts; describe relies on that to choose which member to print.
    std::string text;
    // Selects the comparison: true allows the last-bit tolerance of close, false demands an equal
    // number.
    bool continuous = false;
};
using Trace = std::vector<Fact>;

// Last-bit differences: a few units in the last place.
bool close(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // Also settles equal infinities, and +0.0 against -0.0, before the bit patterns are looked at.
    if (a == b) return true;
    // The largest finite double and infinity are neighbours as bit patterns, so without this line
    // they would pass as close.
    if (std::isinf(a) || std::isinf(b)) return false;
    // Maps doubles to integers that rise with the value, neighbouring doubles being one apart.
    // Negative doubles are stored as sign and magnitude, so their order is flipped: -0.0 becomes
    // 0, the same as +0.0, and the smallest negative denormal becomes -1.
    const auto ordered = [](double v) {
        std::int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t da = ordered(a), db = ordered(b);
    // Four representable steps are allowed: 1.0 matches 1.0 + 4 × 2^-52 but not 1.0 + 5 × 2^-52.
    return (da > db ? da - db : db - da) <= 4;
}

bool same(const Fact& a, const Fact& b) {
    if (a.what != b.what || a.text != b.text) return false;
    if (a.continuous) return close(a.number, b.number);
    // NaN never compares equal to itself, so a NaN in both runs needs its own test to count as
    // agreement.
    return (std::isnan(a.number) && std::isnan(b.number)) || a.number == b.number;
}

std::string describe(const Fact& f) {
    return f.what + " = " + (f.text.empty() ? std::to_string(f.number) : "\"" + f.text + "\"");
}

// Named variables whose storage is one u32. Recorder::everything reads them and set_named writes
// them; the flight director pitch is a double and is handled apart in both places.
const char* const u32_variables[] = {light_name, alt_alert_name, decision_height_name, fd_mode_select_name,
                                     fd_alt_hold_name};

// Collects one run's facts in a fixed order, since the test later pairs two traces index by index.
// It keeps a reference to the host, which must outlive it.
class Recorder {
public:
    explicit Recorder(Host& host) : host_(host) {}

    void number(std::string what, double value, bool continuous) {
        trace_.push_back({std::move(what), value, {}, continuous});
    }

    // Takes a snapshot of all modules after a step: element flags, drawn state, key events not yet
    // recorded, and named variables. A value absent in one run but present in the other changes
    // the labels or the trace length, and so shows up as a difference.
    void everything(const std::string& step) {
        for (Module* m : host_.modules()) {
            std::size_t index = 0;
            for (ElementHeader* e : elements_of(*m)) {
                const std::string at = step + ", " + m->name + " element " + std::to_string(index++);
                // Recorded before the state lookup, so an element without bench state still leaves
                // one fact.
                number(at + " hidden", (e->image_flags & hidden_bit) != 0, false);
                const bench::ElementState* st = host_.state(e);
                if (st == nullptr) continue;
                switch (e->type) {
                case ElementType::needle:
                    number(at + " value", st->value, true);
                    // -1000.0 stands in when no angle was drawn, which keeps the fact in the trace
                    // and makes drawn against not drawn a mismatch.
                    number(at + " angle", st->drawn_angle.value_or(-1000.0), true);
                    break;
                // An image number is a discrete choice, so no tolerance applies.
                case ElementType::icon: number(at + " image", st->value, false); break;
                case ElementType::moving_image:
                    number(at + " x", st->x, true);
                    number(at + " y", st->y, true);
                    break;
                case ElementType::sprite:
                    number(at + " rotation", st->rotation, true);
                    break;
                case ElementType::string:
                    number(at + " value", st->value, true);
                    text(at + " text", st->text);
                    break;
                default: break;
                }
            }
        }
        const auto& events = host_.key_events();
        // The cursor lives across calls, so each key event is recorded once, under the step that
        // first saw it.
        for (; events_seen_ < events.size(); ++events_seen_) {
            const bench::KeyEvent& k = events[events_seen_];
            number(step + ", key event from " + k.module + " id", k.id, false);
            number(step + ", key event from " + k.module + " value", k.value, false);
        }
        for (const char* name : u32_variables)
            if (const bench::NamedVariable* v = host_.named(name))
                number(step + ", \"" + name + "\"", *static_cast<const u32*>(v->storage), false);
        if (const bench::NamedVariable* v = host_.named(fd_pitch_command_name)) {
            double pitch;
            std::memcpy(&pitch, v->storage, sizeof pitch);
            number(step + ", \"" + fd_pitch_command_name + "\"", pitch, true);
        }
    }

    // The brackets keep the text non-empty even for a blank readout, which is how describe tells a
    // text fact from a number.
    void text(std::string what, const std::string& shown) { trace_.push_back({std::move(what), 0.0, "[" + shown + "]", false}); }

    // Moves the trace out, so this must be the last use of the recorder.
    Trace take() { return std::move(trace_); }

private:
    Host& host_;
    Trace trace_;
    std::size_t events_seen_ = 0;
};

// ---- The scenario ------------------------------------------------------------------

std::vector<std::string> shipped_module_paths() {
    std::vector<std::string> paths;
    // rfind from position 0 can match only at the very start, so this keeps just the modules below
    // the module directory.
    for (const std::string& path : every_module_path())
        if (path.rfind(ZANTH_MODULE_DIR "/", 0) == 0) paths.push_back(path);
    return paths;
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

const std::vector<double>& extreme_values = bench::check::extreme_values();

const u32 named_values[] = {0, 1, 2, 5, 6, 100, 11000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};

using bench::check::random_bits;

// A null env means the default environment. Every run must make the same calls in the same order
// and draw the same random numbers; a step that depended on env would make the traces impossible
// to compare.
Trace run_scenario(const Environment* env) {
    bench::HostOptions options;
    // The hooks below capture these by reference, so they are declared before the host and outlive
    // it.
    Control saved, inside;
    if (env != nullptr) {
        inside = module_control(*env, read_control());
        // The bench's own control state is saved on each entry and put back on leaving, so
        // recording and comparison code never runs under the altered settings.
        options.entering_module = [&] {
            saved = read_control();
            write_control(inside);
        };
        options.leaving_module = [&] { write_control(saved); };
    }
    Host host(options);
    const std::string under = env != nullptr ? env->name : "the default environment";
    Recorder record(host);
    for (const std::string& path : shipped_module_paths()) host.load(path);
    std::vector<Module*> modules = host.modules();

    // Notes the module and routine before each call, so a trap report names the right one.
    const auto each_module = [&](const std::string& step, const char* routine, auto&& call) {
        for (Module* m : modules) {
            doing(m->name + " " + routine + ", " + step + ", under " + under);
            call(*m);
        }
    };
    // All modules are drawn before anything is recorded, so the snapshot includes what one module
    // did to variables another one shares.
    const auto frame = [&](const std::string& step) {
        for (Module* m : modules) {
            doing(m->name + " update, generate and draw, " + step + ", under " + under);
            host.update(*m);
            host.generate(*m, 1);
            host.draw(*m);
        }
        record.everything(step);
    };
    const auto start = [&](const std::string& step) {
        each_module(step, "install", [&](Module& m) { host.install(m); });
        each_module(step, "initialize", [&](Module& m) { host.initialize(m); });
        frame(step);
    };
    // An ordered set pools the tokens of all modules: a shared token is set once, and the
    // iteration order is the same in every run.
    std::set<u32> tokens;
    // value_of is called afresh for each token, so a caller can pass one constant, a counter or a
    // random draw.
    const auto set_tokens = [&](auto&& value_of) {
        for (u32 token : tokens) host.set(token, value_of());
    };
    const auto set_named = [&](u32 value, double pitch) {
        for (const char* name : u32_variables)
            if (const bench::NamedVariable* v = host.named(name)) *static_cast<u32*>(v->storage) = value;
        if (const bench::NamedVariable* v = host.named(fd_pitch_command_name))
            std::memcpy(v->storage, &pitch, sizeof pitch);
    };
    const auto click_everywhere = [&](const std::string& step) {
        for (Module* m : modules) {
            MouseRect* list = mouse_list(host, *m);
            if (list == nullptr) continue;
            for (int i = 0; list[i].kind != MouseKind::end_of_list; ++i) {
                if (list[i].kind != MouseKind::child) continue;
                const Box& b = list[i].box;
                const std::string at = step + ", click on " + m->name + " area " + std::to_string(i);
                doing(at + ", under " + under);
                // Aims at the middle of the area: a box at (1, 1), 97 wide and 56 high, is clicked
                // at (49, 29).
                const bench::ClickResult result = host.click(*m, b.x + b.width / 2, b.y + b.height / 2);
                record.number(at, result.function_result, false);
            }
        }
    };

    start("start");
    for (Module* m : modules) {
        const std::set<u32> read = host.tokens_read(*m);
        tokens.insert(read.begin(), read.end());
    }

    // Every token at one extreme value at a time, then random mixtures.
    std::size_t n = 0;
    for (double value : extreme_values) {
        const std::string step = "step " + std::to_string(n);
        set_tokens([&] { return value; });
        // The ten named values are used in turn, so step 10 begins again with 0.
        set_named(named_values[n % std::size(named_values)], value);
        frame(step);
        click_everywhere(step);
        frame(step + " after the clicks");
        ++n;
    }
    // Every readout's callback called with every extreme value, as a host
    // may pass whatever its first source holds.
    for (Module* m : modules) {
        std::size_t index = 0;
        for (ElementHeader* e : elements_of(*m)) {
            const std::size_t element = index++;
            if (e->type != ElementType::string) continue;
            auto* readout = reinterpret_cast<StringElement*>(e);
            if (readout->callback == nullptr || readout->text == nullptr) continue;
            for (double value : extreme_values) {
                const std::string at = m->name + " element " + std::to_string(element) + " called with " +
                                       std::to_string(value);
                doing(at + ", under " + under);
                // This call goes straight to the callback, not through the host, so the hooks are
                // run by hand. In the default run they are empty, and calling an empty
                // std::function would throw.
                if (options.entering_module) options.entering_module();
                const double shown = readout->callback(value);
                if (options.leaving_module) options.leaving_module();
                record.number(at + " returns", shown, true);
                record.text(at + " shows", readout->text);
            }
        }
    }

    // Pairs of values that make an invalid operation wherever a gauge
    // combines two tokens: opposite infinities, infinity and zero. Token i
    // takes one or the other by bit k of i, so that any two tokens get
    // different values for some k.
    const double pairs[][2] = {{inf, -inf}, {inf, inf}, {inf, 0.0}, {0.0, 0.0}, {nan, inf}};
    // With five tokens k runs over 0, 1 and 2. Tokens 1 (001) and 3 (011) get equal values for k =
    // 0 and different ones for k = 1.
    for (const auto& pair : pairs)
        for (int k = 0; (std::size_t{1} << k) < tokens.size(); ++k) {
            const std::string step = "step " + std::to_string(n++);
            std::size_t i = 0;
            set_tokens([&] { return pair[(i++ >> k) & 1]; });
            frame(step);
            click_everywhere(step);
            frame(step + " after the clicks");
        }
    // A fixed seed gives each run the same sequence, provided no draw is added or skipped
    // depending on a module's result.
    std::mt19937_64 random(17);
    for (int i = 0; i < 200; ++i, ++n) {
        const std::string step = "step " + std::to_string(n);
        set_tokens([&] {
            switch (random() % 4) {
            case 0: return extreme_values[random() % std::size(extreme_values)];
            case 1: return random_bits(random);
            // Whole numbers from -5000 to 64999; the next case gives 0 to just under 31250 in
            // steps of 1/64, which a double holds exactly.
            case 2: return static_cast<double>(random() % 70000) - 5000.0;
            default: return static_cast<double>(random() % 2000000) / 64.0;
            }
        });
        set_named(named_values[random() % std::size(named_values)], random_bits(random));
        // Each round starts with no failures, then sets each of the twelve keys with a chance of
        // one in four.
        host.failures().clear();
        for (u32 key = 1; key <= 12; ++key)
            if (random() % 4 == 0) host.failures().insert(key);
        frame(step);
        click_everywhere(step);
        frame(step + " after the clicks");
    }

    // Killed and started again, at the last values.
    each_module("the end", "kill", [&](Module& m) { host.kill(m); });
    start("started again");
    finish(host);
    // Clears the note so that a later trap is not blamed on the last module called.
    doing("");
    return record.take();
}

const Trace& default_trace() {
    // Run once, on first use, and shared by all the parameterized tests in the process.
    static const Trace trace = run_scenario(nullptr);
    return trace;
}

class FloatEnvironment : public ::testing::TestWithParam<Environment> {};

TEST_P(FloatEnvironment, NoTrapAndTheDefaultResults) {
    // Without this check an empty module directory would let the test pass with nothing tried.
    ASSERT_FALSE(shipped_module_paths().empty()) << "no modules in " ZANTH_MODULE_DIR;
    // Must come before default_trace, whose first call runs module code too.
    const TrapReport trap_report;
    const Trace& expected = default_trace();
    ASSERT_FALSE(expected.empty());
    const Trace actual = run_scenario(&GetParam());
    // The loop below pairs facts by index, which means nothing once the lengths differ.
    ASSERT_EQ(actual.size(), expected.size()) << "the run under " << GetParam().name << " took another course";
    int reported = 0;
    // Stops after ten differences, as one wrong value tends to reappear in many later steps.
    for (std::size_t i = 0; i < actual.size() && reported < 10; ++i)
        if (!same(actual[i], expected[i])) {
            ADD_FAILURE() << describe(actual[i]) << ", but in the default environment " << describe(expected[i]);
            ++reported;
        }
}

INSTANTIATE_TEST_SUITE_P(Modules, FloatEnvironment, ::testing::ValuesIn(environments),
                         [](const ::testing::TestParamInfo<Environment>& info) { return info.param.name; });

#endif

}  // namespace
