/*
 * Runs every check on one module and prints the results line by line. check_one_module drives it:
 * the file's bytes are judged first, then the module is loaded, its records are walked without
 * running any of its code, and after that it is installed, drawn, clicked, fed extreme values and
 * killed. What the walk collects (elements, callbacks, string indices) feeds the later steps, and
 * an unsound walk stops the run before any of them. Findings go through found, which also counts
 * errors in g_errors. Functions in the module's records and service table are swapped for
 * wrappers, so the originals must be saved before the swap and used for direct calls. The result
 * lies in the printed lines: the function returns 0 on each path, while a crash exits with 70 and
 * a call to an unoffered service slot with 71.
 */
#include "check/check_module.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "check/float_environment.h"
#include "check/pe_file.h"
#include "check/probe.h"
#include "check/report.h"
#include "frame/host_services.h"
#include "host/host.h"
#include "host/library.h"
#include "host/message_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace bench::check {

using namespace zanth;

namespace {

// ---- Writing the report as it goes -------------------------------------------------

void emit(const std::string& line) {
    // Each line is flushed at once, because the process may end through TerminateProcess, _exit or
    // _Exit, which would drop whatever is still buffered.
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// Counts findings of severity error; warnings and notes add nothing. check_one_module reads it at
// the end to decide whether a run without the named variables' writers is worthwhile.
int g_errors = 0;
void found(Severity severity, Where where, const std::string& why) {
    g_errors += severity == Severity::error;
    emit(finding_line({severity, std::move(where), why}));
}
void checked(const std::string& what) { emit(checked_line(what)); }

// The step under way, for a crash or a call the host does not offer.
char g_doing[256] = "";
// Prints the step before it starts, so when the process dies the last such line names what was
// running. The copy in g_doing is cut to 255 characters and serves unoffered_slot, which has no
// other way to know the step.
void doing(const std::string& what) {
    std::snprintf(g_doing, sizeof g_doing, "%s", what.c_str());
    emit(doing_line(what));
}

// Lower-case digits without padding: 332 gives 0x14c. The longest result, 0x and 16 digits, fits
// the 24 bytes.
std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Seventeen significant digits tell any two doubles apart, so 0.1 prints as 0.10000000000000001.
// NaN is spelled out by hand to keep its sign, since the printed form of a NaN differs between C
// libraries.
std::string number_text(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-NaN" : "NaN";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// ---- A crash ends the process with a line that says what ran ----------------------

std::uintptr_t g_module_base = 0;

#if defined(_WIN32)
// Prints where the exception happened and ends the process. With the module loaded, an address at
// or above its base is given relative to it: base 0x10000000 and address 0x10001234 print as
// module offset 0x1234. Before loading g_module_base is 0 and the plain address is printed.
LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress);
    char line[512];
    std::snprintf(line, sizeof line, "crash\texception 0x%08lx at %s%s\n",
                  static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                  address >= g_module_base && g_module_base != 0 ? "module offset " : "address ",
                  hex(address >= g_module_base && g_module_base != 0 ? address - g_module_base : address).c_str());
    std::fputs(line, stdout);
    std::fflush(stdout);
    // Ends the process without running the libraries' detach code or exit handlers, which might
    // touch the state that has just crashed. Status 70 is the same one the signal handler uses.
    TerminateProcess(GetCurrentProcess(), 70);
    return EXCEPTION_EXECUTE_HANDLER;
}
void catch_crashes() {
    // Turns off the system's error dialogs: nobody may be there to close them, and the process
    // would then stand still until its time limit.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(on_crash);
}
#else
// Writes straight to descriptor 1, past stdio. Order is kept because emit has flushed all earlier
// lines. _exit skips exit handlers and static destructors, which could run into the same damage.
void on_crash(int signal) {
    char line[512];
    const int n = std::snprintf(line, sizeof line, "crash\tsignal %d (%s)\n", signal, strsignal(signal));
    (void)!write(1, line, static_cast<std::size_t>(n));
    _exit(70);
}
void catch_crashes() {
    // SIGABRT is among them so that abort, which an uncaught exception ends in, is also reported
    // with a crash line.
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGABRT}) std::signal(s, on_crash);
}
#endif

// ---- Service slots the host does not offer -------------------------------------------

constexpr unsigned table_size = 64;

// One function is generated per slot, because a call through the table does not tell which slot it
// used. It reports the slot's byte offset in a table of 4-byte pointers, so slot 10 is offset 40.
// It does not return: it has no parameters and cannot know what the caller pushed or which result
// it waits for.
template <unsigned Slot>
void ZANTH_CALL unoffered_slot() {
    found(Severity::error, {"service table", 0, 4 * Slot, g_doing},
          "called service slot " + std::to_string(Slot) +
              ", which the host does not offer: in the simulator that slot holds another operation or nothing");
    std::fflush(stdout);
    std::_Exit(71);
}

// Expands to the addresses of unoffered_slot<0> to unoffered_slot<63>, so that entry n reports
// slot n.
template <unsigned... Slots>
std::array<void*, table_size> unoffered_table(std::integer_sequence<unsigned, Slots...>) {
    return {reinterpret_cast<void*>(&unoffered_slot<Slots>)...};
}

// The host's table, with every slot it leaves empty (and those past its
// end) reporting the call.
std::array<void*, table_size> g_table;

// Must run after loading and before any routine of the module, so that its service calls go
// through g_table. It relies on service::table_slots being no larger than table_size. g_table is
// shared: a second call, for the module loaded again, rebuilds it from that module's host table,
// so the first module must be finished by then.
void guard_service_table(Module& m) {
    auto* host_table = static_cast<void**>(m.import_table->entries[0].table);
    g_table = unoffered_table(std::make_integer_sequence<unsigned, table_size>());
    // The reporters are put in first and the host's own entries laid over them, which leaves a
    // reporter in each empty slot and in those from service::table_slots up to 63.
    for (unsigned slot = 0; slot < service::table_slots; ++slot)
        if (host_table[slot] != nullptr) g_table[slot] = host_table[slot];
    m.import_table->entries[0].table = g_table.data();
}

// ---- The records ----------------------------------------------------------------------

const char* type_name(ElementType type) {
    const char* name = element_type_name(type);
    return name ? name : "unknown type";
}

// The size depends on the type field read from the module's data, so any value may arrive here. 0
// stands for a type with no record and makes visit stop with a fatal finding.
std::size_t record_size(ElementType type) {
    switch (type) {
    case ElementType::static_image: return sizeof(StaticImage);
    case ElementType::needle: return sizeof(Needle);
    case ElementType::string: return sizeof(StringElement);
    case ElementType::icon: return sizeof(Icon);
    case ElementType::moving_image: return sizeof(MovingImage);
    case ElementType::sprite: return sizeof(Sprite);
    default: return 0;
    }
}

// Points into the module's image and so becomes invalid when the module is unloaded. Numbers start
// at 1 and follow the order of the walk, a parent before its children.
struct Element {
    ElementHeader* e;
    int number;
    std::string name;  // "element 3 (needle)"
};

// One element callback: the function, the variable it is given, and where
// its field lies.
struct Callback {
    // The module's own function, taken during the walk before measure_callbacks overwrites the
    // field. feed_callbacks calls this one, not the wrapper.
    ElementCallback fn;
    // The address of the variable inside the record. It also identifies the callback later, as the
    // key of g_callbacks, because several records may share one function but each has its own
    // variable.
    ModuleVar* var;
    Where where;
};

// Walks the element tree depth first, using nothing but pointer checks and reads, so no code of
// the module runs. Errors the host could survive are reported and the walk goes on; those that
// would make it read or call outside the module, or loop without end, also clear sound_. The
// callbacks and strings collected here may be used only if walk returned true.
class RecordCheck {
public:
    explicit RecordCheck(Module& m) : m_(m), library_(*m.library) {}

    // Looks up the first and the last byte: for 40 bytes at p these are p and p + 39. The size
    // must be at least 1, because 0 would ask about the byte before the start. Null is answered
    // without asking the library.
    bool inside(const void* start, std::size_t size) const {
        if (start == nullptr) return false;
        const auto* bytes = static_cast<const unsigned char*>(start);
        return library_.holds(bytes, Library::Held::data) && library_.holds(bytes + size - 1, Library::Held::data);
    }
    bool code(const void* fn) const { return fn != nullptr && library_.holds(fn, Library::Held::code); }

    // False when the host would read outside the module or never finish
    // walking the tree: nothing of the module is then run.
    bool walk() {
        // root is a pointer to the module's root pointer, hence the extra dereference. walk is
        // meant to be called once, since elements and callbacks are appended to what is already
        // collected.
        visit(*m_.gauge->root, {"root pointer variable", 0, 0, ""}, 0);
        return sound_;
    }

    const std::vector<Element>& elements() const { return elements_; }

private:
    // Unlike a plain found, this also marks the module as not fit to run. sound_ is not set back
    // to true anywhere.
    void fatal(Where where, const std::string& why) {
        found(Severity::error, std::move(where), why);
        sound_ = false;
    }

    // The order of the tests matters: the header must lie in the image before the type is read,
    // the type must be known before the size is, and the whole record must fit before
    // check_element casts to it. `from` is the place that holds the pointer, so a bad pointer is
    // reported there and not at its target.
    void visit(ElementHeader* e, const Where& from, int depth) {
        if (!inside(e, sizeof(ElementHeader))) {
            fatal(from, "points to an element outside the module's image (" + hex(reinterpret_cast<std::uintptr_t>(e)) +
                            "): the simulator would read whatever lies there");
            return;
        }
        // Must come before the test on numbers_, because an ancestor is in both. If A's list holds
        // B and B's list holds A, A is still on the path and the walk is endless; if A's list
        // holds B twice, B has left the path and is merely drawn twice.
        if (on_path_.count(e) != 0) {
            fatal(from, "leads back to " + numbers_[e] + ", which the list lies under: the simulator's walk of the tree never ends");
            return;
        }
        // Returns without adding the element again, so elements_, callbacks_ and strings_ hold it
        // once and its children are not walked a second time.
        if (numbers_.count(e) != 0) {
            found(Severity::error, from, numbers_[e] + " is in a second child list: the simulator installs, updates and draws it twice");
            return;
        }
        // Numbers stay without gaps: an element that is numbered here but fails a test before it
        // is stored is a fatal case, and its later siblings are not visited.
        const int number = static_cast<int>(elements_.size()) + 1;
        const std::string name = "element " + std::to_string(number) + " (" + type_name(e->type) + ")";
        numbers_[e] = name;
        const std::size_t size = record_size(e->type);
        if (size == 0) {
            fatal({name, number, 0, ""}, "has element type " + std::to_string(static_cast<u32>(e->type)) +
                                             ", which no record is defined for: the simulator cannot size or draw it");
            return;
        }
        // The first test covered the common header alone; the typed record is longer and may still
        // run over the end of the image.
        if (!inside(e, size)) {
            fatal({name, number, 0, ""}, "ends outside the module's image: its " + std::to_string(size) +
                                             "-byte record does not fit");
            return;
        }
        elements_.push_back({e, number, name});
        // Passes the stored copy, not a temporary, because check_element works out the element's
        // index from its address. The reference stays valid, as the vector grows again only when
        // the children are visited.
        check_element(elements_.back());
        // The root has depth 0, so depth 64 is accepted and 65 is the first refused. This bounds
        // the recursion for a long chain that has no cycle.
        if (depth > 64) {
            fatal({name, number, 40, ""}, "lies more than 64 child lists deep");
            return;
        }
        if (e->children == nullptr) return;
        // The element is on the path just while its child list is read. It has to leave it
        // afterwards, or a sibling pointing to it would be taken for a cycle.
        on_path_.insert(e);
        for (std::size_t k = 0;; ++k) {
            ElementHeader** slot = e->children + k;
            const Where where{name + " child list", number, static_cast<std::int64_t>(k * sizeof(void*)), ""};
            // The slot itself must be in the image before it is read, since a list without a NULL
            // leads past the end.
            if (!inside(slot, sizeof(void*))) {
                fatal(where, "the child list runs outside the module's image before its NULL");
                break;
            }
            if (*slot == nullptr) break;
            // Tested after the NULL, so 256 children followed by a NULL at index 256 still pass,
            // and a non-null entry at that index ends the walk.
            if (k >= 256) {
                fatal(where, "the child list has no NULL within 256 entries");
                break;
            }
            visit(*slot, where, depth + 1);
            // Once something below was fatal, the remaining siblings are left out. The breaks lead
            // to the erase below, so on_path_ is tidied in each case.
            if (!sound_) break;
        }
        on_path_.erase(e);
    }

    // A null pointer is an error only where the record needs the function. A pointer outside the
    // module's code is fatal, because the host would jump to it.
    void check_function(const Element& el, const void* fn, std::int64_t offset, const char* what, bool may_be_null) {
        if (fn == nullptr) {
            if (!may_be_null) found(Severity::error, {el.name, el.number, offset, ""}, std::string("has no ") + what);
            return;
        }
        if (!code(fn)) fatal({el.name, el.number, offset, ""}, std::string("its ") + what + " points outside the module's code");
    }

    void check_element(const Element& el) {
        ElementHeader& e = *el.e;
        // The byte offset of a field from the start of the record, as this build lays the record
        // out, for the report's Where.
        const auto at = [&](const void* field) {
            return static_cast<std::int64_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&e));
        };
        if (e.owner != m_.gauge)
            found(Severity::warning, {el.name, el.number, at(&e.owner), ""},
                  "its owning gauge is not the module's gauge header: a host that follows it finds another gauge");
        if (e.image_flags & hidden_bit)
            found(Severity::note, {el.name, el.number, at(&e.image_flags), ""},
                  "starts hidden (bit 30 set in the authored flags): it shows only once the update routine clears it");
        // Up to 64 records are read, so the terminator may stand at index 63 at the latest, after
        // 63 real ones. Each record is checked to be in the image before its key is read.
        if (e.failures != nullptr) {
            bool ended = false;
            for (std::size_t k = 0; k < 64; ++k) {
                const FailureRecord* f = e.failures + k;
                if (!inside(f, sizeof *f)) {
                    fatal({el.name + " failure list", el.number, static_cast<std::int64_t>(k * sizeof *f), ""},
                          "the failure list lies outside the module's image");
                    // Leaves out the checks for the element's type as well. Its callbacks are then
                    // not collected, which does no harm because the fatal finding keeps them from
                    // being used.
                    return;
                }
                if (f->key == 0) {
                    ended = true;
                    break;
                }
            }
            if (!ended)
                fatal({el.name + " failure list", el.number, 0, ""}, "the failure list has no terminator (key 0) within 64 records");
        }
        switch (e.type) {
        case ElementType::needle: {
            auto& n = reinterpret_cast<Needle&>(e);
            check_function(el, reinterpret_cast<const void*>(n.callback), at(&n.callback), "callback", true);
            // Added even if check_function has just refused the pointer: sound_ is then false and
            // check_one_module stops before any callback is called.
            if (n.callback) callbacks_.push_back({n.callback, &n.source, {el.name, el.number, at(&n.callback), "callback"}});
            // The two must agree: no table with 0 entries, or a table with at least 1. A null
            // table with 3 entries gives true != false and is reported. In the next branch the
            // limit of 1024 is tested before the multiplication, so a huge count cannot wrap round
            // to a small size that seems to fit.
            if ((n.table == nullptr) != (n.entry_count == 0))
                found(Severity::error, {el.name, el.number, at(&n.entry_count), ""},
                      "its table and entry count disagree (" + std::string(n.table ? "a table" : "no table") + ", " +
                          std::to_string(n.entry_count) + " entries)");
            else if (n.table != nullptr && (n.entry_count > 1024 || !inside(n.table, n.entry_count * sizeof(NonlinearityEntry))))
                fatal({el.name, el.number, at(&n.table), ""},
                      "its table of " + std::to_string(n.entry_count) + " entries lies outside the module's image");
            else if (n.entry_count == 1)
                found(Severity::warning, {el.name, el.number, at(&n.entry_count), ""},
                      "a table of one entry: the needle has nowhere to turn between two marks");
            break;
        }
        case ElementType::icon: {
            auto& i = reinterpret_cast<Icon&>(e);
            check_function(el, reinterpret_cast<const void*>(i.callback), at(&i.callback), "callback", true);
            if (i.callback) callbacks_.push_back({i.callback, &i.source, {el.name, el.number, at(&i.callback), "callback"}});
            if (i.image_count == 0)
                found(Severity::error, {el.name, el.number, at(&i.image_count), ""}, "has image count 0: it has no image to show");
            break;
        }
        case ElementType::moving_image: {
            auto& mv = reinterpret_cast<MovingImage&>(e);
            // Each axis has its own variable and callback and is collected separately. Either may
            // be null, for a strip that moves along one axis or none.
            for (MovingAxis* axis : {&mv.x, &mv.y}) {
                const char* what = axis == &mv.x ? "x callback" : "y callback";
                check_function(el, reinterpret_cast<const void*>(axis->callback), at(&axis->callback), what, true);
                if (axis->callback) callbacks_.push_back({axis->callback, &axis->source, {el.name, el.number, at(&axis->callback), what}});
            }
            break;
        }
        case ElementType::sprite: {
            auto& s = reinterpret_cast<Sprite&>(e);
            // The three sources are treated alike and differ only in the name that goes into the
            // report.
            for (SpriteSource* source : {&s.x, &s.y, &s.rotation}) {
                const char* what = source == &s.x ? "x callback" : source == &s.y ? "y callback" : "rotation callback";
                check_function(el, reinterpret_cast<const void*>(source->callback), at(&source->callback), what, true);
                if (source->callback)
                    callbacks_.push_back({source->callback, &source->source, {el.name, el.number, at(&source->callback), what}});
            }
            break;
        }
        case ElementType::string: {
            auto& s = reinterpret_cast<StringElement&>(e);
            check_function(el, reinterpret_cast<const void*>(s.callback), at(&s.callback), "string callback", true);
            // An error but not a fatal one. TextGuards and feed_strings use the same range and
            // leave a string outside it alone, since no buffer can be sized from such a count.
            if (s.char_count == 0 || s.char_count > 255)
                found(Severity::error, {el.name, el.number, at(&s.char_count), ""},
                      "has character count " + std::to_string(s.char_count) + ": a host sizes its text buffer from it (1 to 255)");
            // strnlen gives the full size of the array when it finds no NUL, so a name of 31
            // characters passes and one of 32 does not.
            if (strnlen(s.font_name, sizeof s.font_name) == sizeof s.font_name)
                found(Severity::error, {el.name, el.number, at(&s.font_name), ""},
                      "its font name is not terminated within its 32 bytes: the simulator reads past it");
            // Stores an index, not a pointer, because elements_ still grows during the walk and
            // may move. This needs el to be an item of elements_ itself.
            if (s.callback) strings_.push_back(&el - elements_.data());
            break;
        }
        default: break;
        }
    }

public:
    // One entry per callback that is not null, in walk order, so a sprite may add up to three.
    std::vector<Callback> callbacks_;
    std::vector<std::size_t> strings_;  // indices into elements_

private:
    Module& m_;
    const Library& library_;
    std::vector<Element> elements_;
    // Holds each element the walk has met under its printed name, and so also serves as the set of
    // those visited.
    std::map<const ElementHeader*, std::string> numbers_;
    // The elements whose child lists are being read at the moment, from the root down to the
    // current one.
    std::set<const ElementHeader*> on_path_;
    bool sound_ = true;
};

// ---- Bitmaps -----------------------------------------------------------------------

void check_bitmaps(Module& m, const std::vector<Element>& elements) {
    // The bitmap that the placed images and the mouse boxes are measured against. Without it the
    // tests on position are left out.
    const art::DecodedBitmap* background = m.bitmap(0x1000);
    // Collects each id the records refer to, whether or not its bitmap exists, for the comparison
    // with the module's resources at the end.
    std::set<u32> used;
    for (const Element& el : elements) {
        const ElementHeader& e = *el.e;
        std::vector<std::pair<u32, const char*>> ids;
        const u32 id = static_cast<u32>(e.bitmap_id);
        switch (e.type) {
        case ElementType::static_image:
        case ElementType::needle: ids.push_back({id, "its bitmap"}); break;
        case ElementType::icon: {
            // Each image's id is 3 above the one before: id 0x1010 with 3 images gives 0x1010,
            // 0x1013 and 0x1016. The cap of 64 keeps a nonsensical count from flooding the report.
            const u32 count = std::min<u32>(reinterpret_cast<const Icon&>(e).image_count, 64);
            for (u32 k = 0; k < count; ++k) ids.push_back({id + 3 * k, "an image (id + 3k)"});
            break;
        }
        // The window, like the sprite's mask below, must stay second in the list, because the test
        // for `placed` picks it by index 1.
        case ElementType::moving_image: ids = {{id, "its strip"}, {id + 3, "its window (id + 3)"}}; break;
        case ElementType::sprite: ids = {{id, "its texture"}, {id + 3, "its mask (id + 3)"}}; break;
        default: break;
        }
        if (e.type == ElementType::moving_image) {
            const auto& mv = reinterpret_cast<const MovingImage&>(e);
            const art::DecodedBitmap* strip = m.bitmap(id);
            const art::DecodedBitmap* window = m.bitmap(id + 3);
            // An axis counts as moving when its range has two different ends. A strip that is 40
            // wide under a window of 60 is thus reported if x moves and ignored if it does not.
            const bool moves_x = mv.x.range_start != mv.x.range_end, moves_y = mv.y.range_start != mv.y.range_end;
            if (strip && window && ((moves_x && strip->width < window->width) || (moves_y && strip->height < window->height)))
                found(Severity::warning, {el.name, el.number, 4, ""},
                      "its strip (" + std::to_string(strip->width) + " x " + std::to_string(strip->height) +
                          ") is shorter than its window (" + std::to_string(window->width) + " x " +
                          std::to_string(window->height) + ") along an axis that moves: hosts differ in what shows past its end");
        }
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const auto [bitmap_id, what] = ids[k];
            used.insert(bitmap_id);
            const art::DecodedBitmap* bmp = m.bitmap(bitmap_id);
            const Where where{el.name, el.number, 4, ""};
            // A bitmap that does not exist is reported here and skipped, as the tests that follow
            // read its depth and size.
            if (bmp == nullptr) {
                found(Severity::error, where, std::string(what) + ", bitmap " + hex_text(bitmap_id, Hex::bitmap) +
                                                  ", is not among the module's resources: the simulator draws nothing there, or fails");
                continue;
            }
            if (bmp->depth != 8 && bmp->depth != 24)
                found(Severity::warning, where, "bitmap " + hex_text(bitmap_id, Hex::bitmap) + " has " + std::to_string(bmp->depth) +
                                                    " bits a pixel: a host may take only 8 (with a palette) or 24");
            // Picks the bitmaps whose upper left corner sits at the element's position: a static
            // image, each icon image, a moving image's window and a sprite's mask. Needles, strips
            // and sprite textures move or turn, so their position says nothing about their edges.
            const bool placed = e.type == ElementType::static_image || e.type == ElementType::icon ||
                                (e.type == ElementType::moving_image && k == 1) || (e.type == ElementType::sprite && k == 1);
            // The root is left out of this test. For the others, x 90 with a width of 20 on a
            // background 100 wide ends at 110 and is reported, while a width of 10 ends exactly at
            // the edge and is not.
            if (placed && background != nullptr && &e != *m.gauge->root &&
                (e.position.x < 0 || e.position.y < 0 || e.position.x + bmp->width > background->width ||
                 e.position.y + bmp->height > background->height))
                found(Severity::note, {el.name, el.number, 8, ""},
                      "bitmap " + hex_text(bitmap_id, Hex::bitmap) + " (" + std::to_string(bmp->width) + " x " +
                          std::to_string(bmp->height) + ") at (" + std::to_string(e.position.x) + ", " +
                          std::to_string(e.position.y) + ") reaches outside the background: hosts clip it differently");
        }
    }
    // Without resources of its own the module has no list of carried bitmaps to compare with the
    // used ones.
    if (m.library->has_resources())
        for (u32 id : m.library->bitmap_ids())
            if (used.count(id) == 0)
                found(Severity::note, {"resources", 0, -1, ""},
                      "bitmap " + hex_text(id, Hex::bitmap) + " is carried but no record uses it");
    checked("bitmaps: " + std::to_string(used.size()) + " ids the records use, present at a depth the simulator takes");
}

// ---- The file -----------------------------------------------------------------------

const char* const system_dlls[] = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "ntdll.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "winmm.dll", "comctl32.dll", "comdlg32.dll", "version.dll", "shlwapi.dll",
    "opengl32.dll", "ddraw.dll", "dsound.dll", "msimg32.dll", "imm32.dll", "ws2_32.dll",
};
// Compared as beginnings of the name, because the rest of a runtime's file name varies between
// toolchains.
const char* const runtime_prefixes[] = {
    "libstdc++", "libgcc", "libwinpthread", "msvcp", "vcruntime", "ucrtbase", "api-ms-win-crt", "msvcr", "mingwm", "libc++",
};

}  // namespace

// Sorts each DLL into system, compiler runtime or other; system DLLs yield no finding. Names are
// compared exactly with lower-case lists, so the caller must pass them in lower case. It stands
// outside the unnamed namespace and can therefore be called from other sources.
std::vector<Finding> import_findings(const std::set<std::string>& imported_dlls) {
    std::vector<Finding> findings;
    for (const std::string& dll : imported_dlls) {
        bool system = false, runtime = false;
        for (const char* s : system_dlls) system = system || dll == s;
        // The test for `system` is needed here: msvcrt.dll is a system DLL but also begins with
        // msvcr, and would otherwise be reported as a runtime.
        for (const char* r : runtime_prefixes) runtime = runtime || (!system && dll.rfind(r, 0) == 0);
        if (runtime)
            findings.push_back({Severity::error, {"file: imports", 0, -1, ""},
                                "imports " + dll + ", a compiler's runtime that a plain Windows machine does not have: the "
                                "simulator fails to load the module there (link the runtime statically)"});
        else if (!system)
            findings.push_back({Severity::warning, {"file: imports", 0, -1, ""},
                                "imports " + dll + ", which is no system DLL: the module loads only where it is installed"});
    }
    return findings;
}

namespace {

// Which platform's module the file is, from its first bytes.
enum class FileKind { windows, native, unknown };

// The size is tested before the bytes are read, so an empty or very short file is unknown.
// check_file hands an unknown file to the PE reader like a Windows one, and a failure there
// becomes the finding.
FileKind file_kind(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return FileKind::windows;
    if (bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F') return FileKind::native;
    return FileKind::unknown;
}

#if defined(_WIN32)
constexpr FileKind own_kind = FileKind::windows;
#else
constexpr FileKind own_kind = FileKind::native;
#endif

// False when the module is of the other platform: its file is checked, its
// records and code only by the other bench.
bool check_file(const std::string& path) {
    // The result says whether the module can go on to be loaded here, not whether the file is
    // good. An unreadable or malformed file also returns true after its error, and loading is then
    // still tried.
    doing("reading the file");
    std::vector<std::uint8_t> bytes;
    try {
        bytes = read_file_bytes(path);
    } catch (const std::exception& error) {
        found(Severity::error, {"file", 0, -1, ""}, error.what());
        return true;
    }
    // Decided from the bytes and not from the file's extension. A native library has no PE
    // headers, so it leaves before the PE checks on either platform.
    if (file_kind(bytes) == FileKind::native) {
        if (own_kind != FileKind::native) {
            found(Severity::note, {"file", 0, -1, ""},
                  "a native shared library: check it with the native bench (build/native/bench/bench check)");
            return false;
        }
        found(Severity::note, {"file", 0, -1, ""},
              "a native shared library: a twin for this machine, not a module the simulator loads; the checks of a .gau "
              "file (machine, imports, version block, time stamp) need the Windows bench and the .gau");
        checked("file: a native shared library");
        return true;
    }
    PeFile pe;
    try {
        pe = read_pe_bytes(bytes, path);
    } catch (const std::exception& error) {
        found(Severity::error, {"file", 0, -1, ""}, std::string(error.what()) + ": the simulator cannot load it");
        return true;
    }
    // Both conditions have to hold, the machine code for 32-bit x86 and the 32-bit form of the
    // optional header. The checks go on after this error, so that one run shows the other faults
    // of the file too.
    if (pe.machine != 0x14C || !pe.pe32)
        found(Severity::error, {"file", 0, -1, ""}, "not a 32-bit x86 module (machine " + hex(pe.machine) +
                                                        "): the simulator is a 32-bit program and cannot load it");
    if (!pe.dll) found(Severity::error, {"file", 0, -1, ""}, "not a DLL: the simulator loads gauges as libraries");
    std::set<std::string> exports(pe.exports.begin(), pe.exports.end());
    for (const char* wanted : {"Linkage", "ImportTable"})
        if (exports.count(wanted) == 0)
            found(Severity::error, {"file: exports", 0, -1, ""},
                  std::string("does not export ") + wanted + " under that plain name (a decorated name is not found)");
    for (const std::string& name : pe.exports)
        if (name != "Linkage" && name != "ImportTable")
            found(Severity::note, {"file: exports", 0, -1, ""}, "also exports " + quote(name) + ", which the simulator never looks for");
    for (const Finding& f : import_findings(pe.imported_dlls)) found(f.severity, f.where, f.why);
    // The operating system code is optional even with a version block; if it is absent, nothing is
    // said about it.
    if (!pe.version_block)
        found(Severity::warning, {"file: resources", 0, -1, ""},
              "carries no version block: the simulator's module list and installers cannot tell builds apart");
    else if (pe.version_os && *pe.version_os != 0x40004 && *pe.version_os != 0x10004 && *pe.version_os != 0x4)
        found(Severity::note, {"file: version block", 0, -1, ""}, "its operating system code is " + hex(*pe.version_os));
    // Gathers the stamps that are not zero into one text, so the module gets a single warning
    // however many it carries. A zero stamp counts as none.
    std::string stamps;
    if (pe.time_stamp != 0) stamps += "the file header's " + hex(pe.time_stamp);
    if (pe.export_time_stamp != 0) stamps += (stamps.empty() ? "" : ", ") + std::string("the export table's ") + hex(pe.export_time_stamp);
    for (std::uint32_t stamp : pe.resource_stamps)
        if (stamp != 0) {
            // The first stamp that is not zero is enough; resource directories can be many, and
            // naming each would add nothing to the warning.
            stamps += (stamps.empty() ? "" : ", ") + std::string("a resource directory's ") + hex(stamp);
            break;
        }
    if (!stamps.empty())
        found(Severity::warning, {"file: time stamp", 0, -1, ""},
              "carries a build time stamp (" + stamps + "): two builds of the same source differ, so the module is not reproducible");
    if (pe.debug_directory)
        found(Severity::warning, {"file: debug directory", 0, -1, ""},
              "carries a debug directory, which names the build's files and time: the module is not reproducible");
    // Searches the raw bytes of the whole file, so a path is found in whichever section it lies,
    // and each one gets its own warning.
    for (const std::string& p : build_paths_in(bytes))
        found(Severity::warning, {"file", 0, -1, ""}, "carries a build path (" + p + "): the module is not reproducible");
    checked("file: a 32-bit DLL, its exports, " + std::to_string(pe.imported_dlls.size()) +
            " imported DLLs, the version block, time stamps and build paths");
    // On a native bench the work on a Windows module ends here: false makes check_one_module
    // return before it tries to load a file this platform cannot run.
    if (own_kind != FileKind::windows) {
        found(Severity::note, {"file", 0, -1, ""},
              "a Windows module: its records and code are checked by the Windows bench (wine "
              "build/win32/bench/bench.exe check)");
        return false;
    }
    return true;
}

// ---- Calling convention: every call the host makes, measured --------------------------

#if defined(__i386__) && defined(_WIN32)
struct Measured {
    // What one function should take off the stack, and whether it has already been reported.
    // __stdcall makes the called function remove its arguments, so `expected` is 4 for one 32-bit
    // argument and 8 for a double or two 32-bit ones.
    Where where;
    std::int32_t expected;
    bool reported = false;
};

// Set on the first mismatch anywhere. The run without the named variables' writers uses no
// measuring wrappers and is left out when this is set.
bool g_convention_wrong = false;

// Reports a function once, though the host may call it in each frame. A callback built as __cdecl
// with a 4-byte argument pops 0 where 4 is expected, and the message gives the difference of 4
// bytes.
void judge(Measured& m, std::int32_t popped) {
    if (popped == m.expected || m.reported) return;
    m.reported = true;
    g_convention_wrong = true;
    found(Severity::error, m.where,
          "pops " + std::to_string(popped) + " bytes of arguments where __stdcall pops " + std::to_string(m.expected) +
              ": after each call the simulator's stack is off by " + std::to_string(m.expected - popped) +
              " bytes (declare it __stdcall)");
}

// A copy of the gauge header, made before its fields are overwritten. The wrappers call through
// it; calling through the live header would lead them back to themselves.
GaugeHeader g_routines;  // the module's own routines
Measured g_routine_measures[7];

// The routines take no argument that could tell them apart, so each gets its own instance. R
// counts in header order from query at 0 to kill at 6. Entries 1 and 4 are null here because
// install and generate take an argument and go through measured_routine_arg.
template <int R>
void ZANTH_CALL measured_routine() {
    CallResult r;
    const GaugeRoutine fns[] = {g_routines.query, nullptr, g_routines.initialize, g_routines.update, nullptr, g_routines.draw, g_routines.kill};
    call_routine(fns[R], r);
    judge(g_routine_measures[R], r.popped);
}
// Used with R of 1 for install and 4 for generate; any other value would be taken for generate.
template <int R>
void ZANTH_CALL measured_routine_arg(u32 arg) {
    CallResult r;
    call_routine_arg(R == 1 ? g_routines.install : g_routines.generate, arg, r);
    judge(g_routine_measures[R], r.popped);
}

struct MeasuredCallback {
    ElementCallback fn;
    Measured measure;
};
// Finds the original function from the variable the wrapper is given. One wrapper therefore serves
// all element callbacks, provided the host passes the address of the record's own variable.
std::map<ModuleVar*, MeasuredCallback> g_callbacks;
// Calls the original through call_element, which returns with the stack balanced and the popped
// count in r, and passes the value on so the host sees no difference. at throws for a variable
// that measure_callbacks did not enter.
double ZANTH_CALL measured_callback(ModuleVar* var) {
    MeasuredCallback& c = g_callbacks.at(var);
    CallResult r;
    const double value = call_element(c.fn, var, r, false);
    judge(c.measure, r.popped);
    return value;
}

// The number of wrappers generated at compile time for strings and again for mouse functions.
// Functions beyond it keep their own pointer and are called unmeasured.
constexpr int most_measured = 96;
struct MeasuredString {
    StringCallback fn = nullptr;
    Measured measure;
};
MeasuredString g_strings[most_measured];
// A string callback receives just a double, which does not identify its element. Each string
// therefore needs a function of its own, bound to entry N of g_strings.
template <int N>
double ZANTH_CALL measured_string(double value) {
    CallResult r;
    const double result = call_string(g_strings[N].fn, value, r, false);
    judge(g_strings[N].measure, r.popped);
    return result;
}
struct MeasuredMouse {
    MouseFunction fn = nullptr;
    Measured measure;
};
MeasuredMouse g_mice[most_measured];
// Two plain numbers arrive here and neither is used to find the area, so each mouse function too
// has its own instance, bound to entry N of g_mice.
template <int N>
u32 ZANTH_CALL measured_mouse(u32 a, u32 b) {
    CallResult r;
    const u32 result = call_mouse(g_mice[N].fn, a, b, r);
    judge(g_mice[N].measure, r.popped);
    return result;
}
template <int... N>
std::array<StringCallback, most_measured> string_wrappers(std::integer_sequence<int, N...>) {
    return {&measured_string<N>...};
}
template <int... N>
std::array<MouseFunction, most_measured> mouse_wrappers(std::integer_sequence<int, N...>) {
    return {&measured_mouse<N>...};
}

// The records' functions replaced by measuring ones, so that every call
// the host makes is checked and a wrong convention cannot unbalance the
// checker's own stack.
void measure_routines(Module& m) {
    // The copy must come first, as the assignments below overwrite the very fields it saves.
    g_routines = *m.gauge;
    const char* names[] = {"query", "install", "initialize", "update", "generate", "draw", "kill"};
    // The offset follows from the position in the header: query lies at 12, install at 16 and kill
    // at 36. install and generate take one 32-bit argument and should pop 4 bytes, the others 0.
    for (int r = 0; r < 7; ++r)
        g_routine_measures[r] = {{"gauge header", 0, 12 + 4 * r, names[r]}, (r == 1 || r == 4) ? 4 : 0};
    m.gauge->query = measured_routine<0>;
    m.gauge->install = measured_routine_arg<1>;
    m.gauge->initialize = measured_routine<2>;
    m.gauge->update = measured_routine<3>;
    m.gauge->generate = measured_routine_arg<4>;
    m.gauge->draw = measured_routine<5>;
    m.gauge->kill = measured_routine<6>;
    // These two are called directly here, init before deinit, and their pointers are left as they
    // are. The measure is local because each is judged for this one call.
    for (auto [fn, where] : {std::pair{m.linkage->module_init, Where{"Linkage", 0, 4, "module init"}},
                             std::pair{m.linkage->module_deinit, Where{"Linkage", 0, 8, "module deinit"}}}) {
        Measured measure{where, 0};
        CallResult r;
        call_routine(fn, r);
        judge(measure, r.popped);
    }
}

void measure_callbacks(const std::vector<Callback>& callbacks, const std::vector<Element>& elements,
                       const std::vector<std::size_t>& strings) {
    for (const Callback& c : callbacks) {
        g_callbacks[c.var] = {c.fn, {c.where, 4}};
        // Finds the field without knowing the record's type, and so relies on the callback lying
        // directly behind its ModuleVar in each kind of record that has one. A change to that
        // layout would make this overwrite another field.
        auto* field = reinterpret_cast<ElementCallback*>(reinterpret_cast<char*>(c.var) + sizeof(ModuleVar));
        *field = measured_callback;
    }
    static const auto wrappers = string_wrappers(std::make_integer_sequence<int, most_measured>());
    for (std::size_t k = 0; k < strings.size() && k < most_measured; ++k) {
        auto& s = reinterpret_cast<StringElement&>(*elements[strings[k]].e);
        // The original must be saved in g_strings before the next line replaces it in the record.
        // Entry k of g_strings belongs to wrapper k.
        g_strings[k] = {s.callback, {{elements[strings[k]].name, elements[strings[k]].number, 180, "string callback"}, 8}};
        s.callback = wrappers[k];
    }
}

// Changes the registered list in place, so check_mouse_list must have accepted it before:
// afterwards its function pointers lead to wrappers, which lie outside the module's code.
void measure_mouse(MouseRect* list, std::size_t rows) {
    static const auto wrappers = mouse_wrappers(std::make_integer_sequence<int, most_measured>());
    int used = 0;
    // `used` counts wrappers, not rows. With children that have functions in rows 1 and 3, they
    // take wrappers 0 and 1, and the report still names the row.
    for (std::size_t k = 0; k < rows && used < most_measured; ++k)
        if (list[k].kind == MouseKind::child && list[k].function != nullptr) {
            g_mice[used] = {list[k].function, {{"mouse area " + std::to_string(k), 0, 36, "mouse function"}, 8}};
            list[k].function = wrappers[used++];
        }
}
#endif

// ---- The mouse list, as registered -----------------------------------------------------

// The rows of the list, or 0 when it is not sound enough to click.
std::size_t check_mouse_list(const RecordCheck& records, Module& m, const MouseRegistration& reg) {
    // Errors that make clicking dangerous return 0, which also keeps measure_mouse from touching
    // the list; other findings leave the count alone. Rows are examined in order, each one checked
    // to lie in the image before it is read.
    const Where list_where{"mouse list", 0, 0, "install"};
    if (reg.gauge != m.gauge)
        found(Severity::error, list_where, "installed with a gauge address that is not the module's gauge header");
    const art::DecodedBitmap* background = m.bitmap(0x1000);
    std::size_t rows = 0;
    bool ended = false;
    for (; rows < 512; ++rows) {
        const MouseRect* r = reg.list + rows;
        const Where where{"mouse area " + std::to_string(rows), 0, static_cast<std::int64_t>(rows * sizeof(MouseRect)), ""};
        if (!records.inside(r, sizeof *r)) {
            found(Severity::error, where, "the mouse list runs outside the module's image before its end-of-list record");
            return 0;
        }
        // Later code depends on this layout: own_point and click_every_area begin at row 1 and
        // take row 0 for the parent.
        if (rows == 0 && r->kind != MouseKind::parent)
            found(Severity::error, where, "the list does not start with a parent record (kind 1)");
        // The end record is included in the count, so a parent, two children and the end give 4.
        // Callers test each row's kind and therefore pass over it.
        if (r->kind == MouseKind::end_of_list) {
            ended = true;
            ++rows;
            break;
        }
        // The cast to unsigned makes a negative kind a very large one, so it is reported as well.
        if (static_cast<u32>(r->kind) > 3) found(Severity::error, where, "kind " + std::to_string(static_cast<u32>(r->kind)) + " is none of 0 to 3");
        if (r->kind != MouseKind::child) continue;
        // A click would call this pointer, so the whole list is refused and not just this row.
        if (r->function != nullptr && !records.code(reinterpret_cast<const void*>(r->function))) {
            found(Severity::error, {where.record, 0, where.offset + 36, ""}, "its mouse function points outside the module's code");
            return 0;
        }
        if (r->function != nullptr && r->event_id != 0)
            found(Severity::warning, where, "has both a mouse function and an event id: hosts differ in which they act on");
        if (r->function == nullptr && r->event_id == 0)
            found(Severity::warning, where, "has neither a mouse function nor an event id: a click does nothing");
        if (r->event_id != 0 && r->event_id < 0x10000)
            found(Severity::warning, where, "event id " + hex(r->event_id) + " is below 0x10000, where key events start");
        // The empty box is tested first, because comparing its edges with the background would say
        // nothing. Without a background the second test is skipped.
        if (r->box.width <= 0 || r->box.height <= 0)
            found(Severity::warning, where, "its box is empty: no click reaches it");
        else if (background && (r->box.x < 0 || r->box.y < 0 || r->box.x + r->box.width > background->width ||
                                r->box.y + r->box.height > background->height))
            found(Severity::note, where, "its box reaches outside the background: that part of it is never clicked");
    }
    // Reached without an end record when all 512 rows were something else; the end record may be
    // row 511 at the latest.
    if (!ended) {
        found(Severity::error, list_where, "the mouse list has no end-of-list record within 512 records");
        return 0;
    }
    return rows;
}

// ---- Text buffers with guard bytes, for the host's own calls -----------------------------

// The host's text buffers replaced, after each install, by ones of the same
// room followed by guard bytes: a string callback that writes past its
// count during a frame is found, and writes into no memory of the checker.
class TextGuards {
public:
    static constexpr std::size_t guard = 32;
    static constexpr unsigned char fill = 0xA5;

    // Has to be called after an install, when the host has given the strings their buffers, and
    // before the frames that verify judges. A count of 10 gives 43 bytes: 0 to 10 are zeroed for
    // the text and its NUL, 11 to 42 hold the fill. The buffers belong to this object, so it must
    // outlive the host's use of the records.
    void attach(const std::vector<Element>& elements, const std::vector<std::size_t>& strings) {
        for (std::size_t index : strings) {
            auto& s = reinterpret_cast<StringElement&>(*elements[index].e);
            if (s.text == nullptr || s.char_count == 0 || s.char_count > 255) continue;
            // Attaching again reuses the entry with `reported` as it was, so an overrun found in
            // the first run is not reported a second time after the next install.
            Guarded& g = buffers_[&s];
            g.element = &elements[index];
            g.bytes.assign(s.char_count + 1 + guard, static_cast<char>(fill));
            std::memset(g.bytes.data(), 0, s.char_count + 1);
            s.text = g.bytes.data();
        }
    }

    // Reports, once per string, a guard byte changed since attach.
    void verify(const std::string& step) {
        // Looks at the guard bytes alone and stops at the first one changed. For a count of 10
        // that is byte 11 at the earliest.
        for (auto& [s, g] : buffers_) {
            if (g.reported) continue;
            const std::size_t room = s->char_count + 1;
            for (std::size_t k = room; k < g.bytes.size(); ++k)
                if (static_cast<unsigned char>(g.bytes[k]) != fill) {
                    g.reported = true;
                    found(Severity::error, {g.element->name + " text buffer", g.element->number, static_cast<std::int64_t>(k), "string callback"},
                          "during " + step + " it wrote byte " + std::to_string(k) + " of the text buffer, past its " +
                              std::to_string(room) + " bytes: it overwrites the simulator's memory");
                    break;
                }
        }
    }

    // Lets feed_strings know that an overrun is already on record for this element. The cast
    // merely forms the map's key and reads nothing.
    bool reported(const ElementHeader* e) const {
        const auto found_at = buffers_.find(reinterpret_cast<const StringElement*>(e));
        return found_at != buffers_.end() && found_at->second.reported;
    }

private:
    struct Guarded {
        const Element* element = nullptr;
        std::vector<char> bytes;
        bool reported = false;
    };
    std::map<const StringElement*, Guarded> buffers_;
};

// ---- Callbacks fed the values a simulator can hold -----------------------------------------

struct Environment3 {
    const char* name;
    bool unmask_invalid;
    bool x87_24_bits;
};
// The default environment must stay first: feed takes the results under it as the reference and
// recognises it by its address.
const Environment3 environments[] = {
    {"the default floating-point environment", false, false},
    {"invalid operation unmasked", true, false},
    {"the x87 unit at 24-bit precision", false, true},
};

std::vector<double> probe_values() {
    // The seed is fixed, so each call returns the same list. Every callback and every run sees the
    // same values, and a finding can be repeated.
    std::vector<double> values = extreme_values();
    std::mt19937_64 random(34);
    for (int i = 0; i < 16; ++i) values.push_back(random_bits(random));
    return values;
}

// Any two NaNs count as equal, whatever their sign or payload. Everything else is compared bit by
// bit, so 0.0 and -0.0 differ and so do results that are one last bit apart.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// Runs `call` for every value under every environment; reports the first
// trap and the first difference from the default environment per
// environment, and a wrong stack once.
void feed(const Where& where, const std::function<double(double, CallResult&, bool)>& call, std::int32_t expected_pop,
          const std::function<void(double)>& after_each = {}) {
    // The first pass, under the default environment, fills defaults and steady with exactly one
    // entry per value. The later passes look them up by the same index, so a value must not be
    // left out of that pass.
    const std::vector<double> values = probe_values();
    bool stack_reported = false;
    std::vector<double> defaults;
    // Tells whether calling twice with the same value in the default environment gave the same
    // result. A callback that keeps state, such as a counter, differs from call to call, and
    // without this it would be blamed on the x87 precision.
    std::vector<bool> steady;
#if ZANTH_CHECK_FLOAT_CONTROL
    const Control base = read_control();
#endif
    for (const Environment3& env : environments) {
        bool trap_reported = false, difference_reported = false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            CallResult r;
#if ZANTH_CHECK_FLOAT_CONTROL
            Environment e{env.name, env.unmask_invalid, env.x87_24_bits, 0};
            // Set right before the call and put back right after it, so that the checker's own
            // arithmetic and number printing do not run under the changed settings.
            write_control(module_control(e, base));
#endif
            const double result = call(v, r, true);
#if ZANTH_CHECK_FLOAT_CONTROL
            write_control(base);
#endif
            if (after_each) after_each(v);
            // A trapped call did not return in the normal way, so its count means nothing, and a
            // negative count is not judged either.
            if (!r.trapped && r.popped >= 0 && r.popped != expected_pop && !stack_reported) {
                stack_reported = true;
                found(Severity::error, where, "pops " + std::to_string(r.popped) + " bytes of arguments where __stdcall pops " +
                                                  std::to_string(expected_pop) + ": the simulator's stack is off after each call");
            }
            if (r.trapped) {
                // Stands in for a result that does not exist, to keep the indices in step. Because
                // steady is false, the 0.0 is not compared with anything.
                if (&env == &environments[0]) {
                    defaults.push_back(0.0);
                    steady.push_back(false);
                }
                // A trap with invalid operation unmasked is a warning, since it needs a host that
                // unmasks it; in the other two environments it is an error. One report per
                // environment is enough, and the remaining values are still fed.
                if (!trap_reported)
                    found(env.unmask_invalid ? Severity::warning : Severity::error, where,
                          "traps on " + number_text(v) + " under " + env.name +
                              ": an ordered comparison or a conversion meets a NaN (use a quiet comparison, isless/isnan)");
                trap_reported = true;
                continue;
            }
            if (&env == &environments[0]) {
                CallResult again;
                // The second call exists solely to learn whether the result is repeatable. Its
                // trap state and popped count are not looked at.
                const double second = call(v, again, true);
                defaults.push_back(result);
                steady.push_back(same(result, second));
            } else if (env.x87_24_bits && steady[i] && !same(result, defaults[i]) && !difference_reported) {
                difference_reported = true;
                found(Severity::warning, where,
                      "gives " + number_text(result) + " for " + number_text(v) + " under " + env.name + " but " +
                          number_text(defaults[i]) + " in the default environment: its arithmetic depends on the host's "
                          "x87 precision (compile with SSE2)");
            }
        }
    }
}

void feed_callbacks(const std::vector<Callback>& callbacks) {
    for (const Callback& c : callbacks) {
        doing(c.where.record + " " + c.where.routine + " fed extreme values");
        // The loop writes extreme values into the module's own variable. The saved copy goes back
        // afterwards, so the later runs do not start from them.
        const ModuleVar saved = *c.var;
        // Calls the original function and not the measuring wrapper, since feed judges the popped
        // bytes itself: 4 for the one pointer argument.
        feed(c.where, [&](double v, CallResult& r, bool traps) {
            c.var->value = v;
            return call_element(c.fn, c.var, r, traps);
        }, 4);
        *c.var = saved;
    }
    checked("element callbacks: " + std::to_string(callbacks.size()) + ", each fed " + std::to_string(probe_values().size()) +
            " values (NaN, infinities, denormals, huge values, random bits) in 3 floating-point environments");
}

void feed_strings(const std::vector<Element>& elements, const std::vector<std::size_t>& strings,
                  const std::map<const ElementHeader*, StringCallback>& originals, const TextGuards& guards) {
    constexpr std::size_t guard = 32;
    constexpr unsigned char fill = 0xA5;
    for (std::size_t index : strings) {
        const Element& el = elements[index];
        auto& s = reinterpret_cast<StringElement&>(*el.e);
        if (s.char_count == 0 || s.char_count > 255) continue;
        doing(el.name + " string callback fed extreme values");
        const std::size_t room = s.char_count + 1;
        // Laid out like the buffers of TextGuards: the text's room, then the guard. The whole of
        // it is filled again before each call, so what one value left behind cannot count against
        // the next.
        std::vector<char> buffer(room + guard);
        char* const saved = s.text;
        // Taken from the map saved before measuring, because the record's own field may hold a
        // wrapper by now.
        const StringCallback fn = originals.at(el.e);
        const Where where{el.name, el.number, 180, "string callback"};
        // Starts as true if a frame or a click has already shown the overrun; the unterminated
        // text is still looked for.
        bool past = guards.reported(el.e), open = false;
        // feed runs this after each first call with a value. Both flags are kept across values and
        // environments, so each fault is reported once per string, with the first value that
        // showed it.
        const auto judge_text = [&](double v) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
            for (std::size_t k = room; k < buffer.size() && !past; ++k)
                if (bytes[k] != fill) {
                    past = true;
                    found(Severity::error, {el.name + " text buffer", el.number, static_cast<std::int64_t>(k), "string callback"},
                          "for " + number_text(v) + " it wrote byte " + std::to_string(k) + " of the text buffer, past its " +
                              std::to_string(room) + " bytes (character count " + std::to_string(s.char_count) +
                              " and the NUL): it overwrites the simulator's memory");
                }
            // A callback that writes nothing leaves the text as it was.
            bool wrote = false;
            // Any byte in the room that differs from the fill means that the callback wrote
            // something, and only then is a terminator expected. With a count of 4 the room is 5
            // bytes, so five letters without a NUL are reported at offset 4.
            for (std::size_t k = 0; k < room && !wrote; ++k) wrote = bytes[k] != fill;
            if (wrote && !open && std::memchr(bytes, 0, room) == nullptr) {
                open = true;
                found(Severity::error, {el.name + " text buffer", el.number, static_cast<std::int64_t>(room - 1), "string callback"},
                      "for " + number_text(v) + " the text is not terminated within " + std::to_string(room) +
                          " bytes: the simulator reads past it");
            }
        };
        feed(where, [&](double v, CallResult& r, bool traps) {
            std::memset(buffer.data(), fill, buffer.size());
            // The callback finds its buffer through the record's text pointer, so that pointer
            // leads to the local buffer during the calls and is put back below before the buffer
            // goes away.
            s.text = buffer.data();
            return call_string(fn, v, r, traps);
        }, 8, judge_text);
        s.text = saved;
    }
    checked("string callbacks: " + std::to_string(strings.size()) + ", each text within its character count and terminated "
            "(guard bytes after the buffer), under the same values and environments");
}

// ---- Running the module ----------------------------------------------------------------

class Problems {
public:
    explicit Problems(Host& host) : host_(host) {}
    // The host's new complaints, as errors found during `step`.
    void report(const std::string& step) {
        // seen_ marks how far the host's list has been read, so a complaint is put down to the
        // step that raised it. said_ drops a text that was already reported, as the same complaint
        // may return in each frame.
        const auto& all = host_.problems();
        for (; seen_ < all.size(); ++seen_)
            if (said_.insert(all[seen_]).second) found(Severity::error, {"host", 0, -1, step}, all[seen_]);
    }
    // Moves past the complaints raised so far without printing them, so that the next report
    // begins with what comes after.
    void skip() { seen_ = host_.problems().size(); }

private:
    Host& host_;
    std::size_t seen_ = 0;
    std::set<std::string> said_;
};

// A point of the child's box that no earlier child takes.
std::optional<std::pair<int, int>> own_point(const MouseRect* list, std::size_t row) {
    // Tries the points row by row from the upper left corner and takes the first free one. If an
    // earlier area covers x 0 to 49 and this box x 0 to 99 over the same rows, the answer is x 50.
    // The right and lower edges are outside a box, and at most 512 by 512 points are tried.
    const Box& box = list[row].box;
    const auto inside = [](const Box& b, int x, int y) { return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height; };
    for (int y = box.y; y < box.y + box.height && y < box.y + 512; ++y)
        for (int x = box.x; x < box.x + box.width && x < box.x + 512; ++x) {
            bool taken = false;
            // Starts at row 1, after the parent. Only child rows can take a click away.
            for (std::size_t earlier = 1; earlier < row && !taken; ++earlier)
                taken = list[earlier].kind == MouseKind::child && inside(list[earlier].box, x, y);
            if (!taken) return std::make_pair(x, y);
        }
    return std::nullopt;
}

int click_every_area(Host& host, Module& m, std::size_t rows, Problems& problems, const std::string& step) {
    // A module without a mouse list, or one whose list was refused with 0 rows, gets no clicks.
    const MouseRegistration* reg = host.mouse(m);
    if (reg == nullptr || rows == 0) return 0;
    int clicked = 0;
    for (std::size_t k = 1; k < rows; ++k) {
        // Passes over the parent kinds, the end record and empty boxes; the last were already
        // reported by check_mouse_list.
        if (reg->list[k].kind != MouseKind::child || reg->list[k].box.width <= 0 || reg->list[k].box.height <= 0) continue;
        const auto point = own_point(reg->list, k);
        if (!point) {
            found(Severity::warning, {"mouse area " + std::to_string(k), 0, static_cast<std::int64_t>(k * sizeof(MouseRect)), ""},
                  "every point of its box is taken by an earlier area: no click ever reaches it");
            continue;
        }
        doing("a click on mouse area " + std::to_string(k) + " at (" + std::to_string(point->first) + ", " +
              std::to_string(point->second) + "), " + step);
        host.click(m, point->first, point->second);
        // A frame follows each click so that its effect on the gauge is worked out before the
        // host's complaints are collected under this click.
        host.frame();
        problems.report("a click on mouse area " + std::to_string(k) + ", " + step);
        ++clicked;
    }
    return clicked;
}

// Names the module registered and bound, from its service calls.
struct NamedUse {
    std::map<std::string, u32> registered;  // name, type
    std::set<std::string> bound;
};

NamedUse named_use(const Module& m) {
    NamedUse use;
    for (const ServiceCall& call : m.calls) {
        // The type is the second argument, so the argument count is tested before it is read. If a
        // name is registered more than once, the type of the last call remains.
        if (call.slot == service::register_named && call.args.size() >= 2) use.registered[call.name] = static_cast<u32>(call.args[1]);
        if (call.slot == service::bind_named) use.bound.insert(call.name);
    }
    return use;
}

// The protocol: a writer registers at install and a reader binds at
// initialize, so that every writer, whatever the order of modules, has
// registered before any reader looks.
void check_named_timing(const std::vector<ServiceCall>& calls, std::size_t initialize_calls) {
    // `calls` holds everything from install on, and the tail of it belongs to initialize. With 5
    // calls, 2 of them from initialize, indices 0 to 2 count as install.
    const std::size_t install_calls = calls.size() - initialize_calls;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const ServiceCall& call = calls[k];
        const bool at_install = k < install_calls;
        if (call.slot == service::bind_named && at_install)
            found(Severity::warning, {"named variable " + quote(call.name), 0, -1, "install"},
                  "bound at install: a writer installed after this module is not found (bind at initialize)");
        if (call.slot == service::register_named && !at_install)
            found(Severity::warning, {"named variable " + quote(call.name), 0, -1, "initialize"},
                  "registered at initialize: readers that initialize before this module find no writer (register at install)");
    }
}

// Must be called after kill while the module is still loaded, as it asks the host what it still
// holds for m.
void check_after_kill(Host& host, Module& m, const std::string& step) {
    for (const std::string& name : host.registered_by(m))
        found(Severity::error, {"named variable " + quote(name), 0, -1, "kill"},
              "still registered after kill (" + step + "): a reader keeps a pointer into a module the simulator may unload");
    if (host.mouse(m) != nullptr)
        found(Severity::error, {"mouse list", 0, -1, "kill"},
              "still registered after kill (" + step + "): the simulator would call into a module it may unload");
}

}  // namespace

int check_one_module(const OneModule& one) {
    // The crash handler comes before anything that touches the module, so that a crash during
    // loading is reported too.
    catch_crashes();
    prepare_probes();
    if (!check_file(one.path)) return 0;

    HostOptions options;
    options.bitmap_root = one.bitmap_root;
    options.call_log_limit = 65536;
    Host host(options);
    Problems problems(host);
    doing("loading");
    Module* loaded = nullptr;
    try {
        loaded = &host.load(one.path);
    } catch (const std::exception& error) {
        found(Severity::error, {"exports", 0, -1, "load"}, error.what());
        return 0;
    }
    Module& m = *loaded;
    // From here on a crash inside the module can be given as an offset, which unlike an address
    // stays the same from run to run.
    g_module_base = reinterpret_cast<std::uintptr_t>(m.library->handle());
    checked("exports: Linkage and ImportTable, the gauge header and its seven routines inside the module");

    doing("walking the records");
    RecordCheck records(m);
    // Comes before anything that follows the records' pointers. An unsound result ends the check
    // below, before a single routine is called.
    const bool sound = records.walk();
    checked("records: " + std::to_string(records.elements().size()) +
            " elements inside the image and well formed, child lists without cycles, failure lists terminated");
    if (!sound) {
        found(Severity::note, {"module", 0, -1, ""}, "nothing of the module was run: the simulator would fail on its records first");
        return 0;
    }
    doing("the bitmaps");
    check_bitmaps(m, records.elements());

    // Comes before module init and install, so that even the first service call of the module is
    // guarded.
    guard_service_table(m);
    // Saved before measure_callbacks replaces the fields. Element callbacks need no such map, as
    // each Callback already carries its original function.
    std::map<const ElementHeader*, StringCallback> string_originals;
    for (std::size_t index : records.strings_)
        string_originals[records.elements()[index].e] = reinterpret_cast<StringElement*>(records.elements()[index].e)->callback;
#if defined(__i386__) && defined(_WIN32)
    doing("module init and deinit");
    measure_routines(m);
    measure_callbacks(records.callbacks_, records.elements(), records.strings_);
    checked("calling convention: the stack pointer around every routine, callback and mouse function the host calls");
#else
    found(Severity::note, {"module", 0, -1, ""},
          "the calling convention cannot be checked in a 64-bit build (x86-64 has one); check the .gau with the Windows bench");
#endif

    // The host's order: install, initialize, frames, the clicks, kill.
    TextGuards guards;
    doing("install");
    // Positions in the call log, taken before install and before initialize. check_named_timing
    // tells the two phases apart by them.
    const std::size_t before_install = m.calls.size();
    host.install(m);
    const std::size_t before_initialize = m.calls.size();
    problems.report("install");
    guards.attach(records.elements(), records.strings_);
    std::size_t rows = 0;
    if (const MouseRegistration* reg = host.mouse(m)) {
        // The list exists only once install has registered it. It is checked with the module's own
        // pointers still in place and wrapped afterwards.
        rows = check_mouse_list(records, m, *reg);
#if defined(__i386__) && defined(_WIN32)
        if (rows != 0) measure_mouse(reg->list, rows);
#endif
    }
    doing("initialize");
    host.initialize(m);
    problems.report("initialize");
    check_named_timing(m.calls.since(before_install), m.calls.since(before_initialize).size());
    for (int frame = 1; frame <= 3; ++frame) {
        doing("frame " + std::to_string(frame) + " (update, generate, draw)");
        host.frame();
        problems.report("frame " + std::to_string(frame));
        guards.verify("frame " + std::to_string(frame));
    }
    const int clicked = click_every_area(host, m, rows, problems, "in the host's order");
    guards.verify("the clicks");
    checked("mouse: every area clicked (" + std::to_string(clicked) + "), each click followed by a frame");

    // Runs between the last frame and kill, while the module is still initialized and its strings
    // have buffers.
    feed_callbacks(records.callbacks_);
    feed_strings(records.elements(), records.strings_, string_originals, guards);
    problems.skip();  // the callbacks were called outside the host's update

    doing("kill");
    host.kill(m);
    problems.report("kill");
    check_after_kill(host, m, "in the host's order");
    // Read from the log after the first full cycle, before the further installs add their calls to
    // it.
    NamedUse use = named_use(m);
    for (const auto& [name, type] : use.registered)
        if (type != named_var_type)
            found(Severity::warning, {"named variable " + quote(name), 0, -1, "install"},
                  "registered with type " + hex(type) + ", not 0x13: readers may take it for another kind");

    // Orders a host may use besides.
    doing("install again after kill");
    host.install(m);
    // The new install calls for fresh guards, since the earlier ones no longer stand behind the
    // text.
    guards.attach(records.elements(), records.strings_);
    host.initialize(m);
    host.frames(2);
    guards.verify("frames after installing again");
    host.kill(m);
    problems.report("install again after kill");
    check_after_kill(host, m, "installed again");
    doing("install then kill without initialize");
    host.install(m);
    host.kill(m);
    problems.report("kill without initialize");
    check_after_kill(host, m, "killed without initialize");
    checked("lifecycle: the host's order, install again after kill, several frames, kill without initialize");
    // From here on m, the records and their elements must not be used. What the last part needs,
    // `rows` and the names in `use`, are copies. Unloading first also lets the second host start
    // from the file's own data, not from records that hold wrappers.
    host.unload(m);

    // A reader loaded without its writer: nobody registers the names it binds.
#if defined(__i386__) && defined(_WIN32)
    if (g_convention_wrong && !use.bound.empty()) {
        found(Severity::note, {"module", 0, -1, ""},
              "not run without the named variables' writers: a routine or callback with the wrong calling convention would "
              "unbalance the stack of an unguarded run");
        use.bound.clear();
    }
#endif
    // Clearing the names leads to the last branch below, so a module with errors is not run once
    // more with null pointers and no crash there hides the errors already printed.
    if (!use.bound.empty() && g_errors != 0) {
        found(Severity::note, {"module", 0, -1, ""},
              "not run again without the named variables' writers: the errors above come first");
        use.bound.clear();
    }
    if (!use.bound.empty()) {
        HostOptions alone = options;
        alone.outside = {false, false, false, false};
        // A host of its own, so nothing registered with the first one can be found by the names
        // the module binds.
        Host lonely(alone);
        Problems lonely_problems(lonely);
        doing(std::string("a run with no writer of the named variable") + (use.bound.size() == 1 ? "" : "s") + " it binds");
        Module& again = lonely.load(one.path);
        // The newly loaded module has the new host's table, so its guard is built again. Its
        // routines and callbacks are left unmeasured.
        guard_service_table(again);
        lonely.start();
        lonely.frames(2);
        // `rows` comes from the first run: the same file registers the same list, and it is not
        // checked again here.
        click_every_area(lonely, again, rows, lonely_problems, "without the named variables' writers");
        lonely.kill(again);
        lonely_problems.report("without the named variables' writers");
        std::string names;
        for (const std::string& name : use.bound) names += (names.empty() ? "" : ", ") + quote(name);
        checked("named variables: " + std::to_string(use.registered.size()) + " registered and unregistered at kill; " +
                names + " bound, and run with no writer registered (NULL pointers)");
    } else {
        checked("named variables: " + std::to_string(use.registered.size()) + " registered, none bound");
    }
    checked("service table: no slot called that the host does not offer");
    doing("done");
    return 0;
}

}  // namespace bench::check
