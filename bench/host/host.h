// The bench: a panel host of our own. It loads gauge modules, gives them a
// service table, plays the simulator (variables by token, named variables,
// clicks, key events) and keeps everything a module did so that tests and
// the renderer can look at it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "art/bmp.h"
#include "frame/gauge_records.h"
#include "frame/named_variables.h"
#include "host/needle.h"
#include "host/pointer_map.h"
#include "host/store.h"

namespace bench {

struct Module;

using zanth::ElementHeader;
using zanth::GaugeHeader;
using zanth::ModuleVar;
using zanth::MouseRect;
using zanth::u32;

// A service call's word arguments: up to three, kept in place.
class CallArgs {
public:
    CallArgs() = default;
    CallArgs(std::initializer_list<std::uintptr_t> words);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::uintptr_t operator[](std::size_t i) const { return words_[i]; }
    // Throws std::out_of_range past the last argument.
    std::uintptr_t at(std::size_t i) const;
    const std::uintptr_t* begin() const { return words_.data(); }
    const std::uintptr_t* end() const { return words_.data() + count_; }

    bool operator==(const CallArgs& other) const {
        return count_ == other.count_ && std::equal(begin(), end(), other.begin());
    }

private:
    std::array<std::uintptr_t, 3> words_{};
    std::uint8_t count_ = 0;
};

// One service call made by a module: its slot and its arguments, in order.
// Pointers and integers are kept as words; a name argument is kept as text.
struct ServiceCall {
    unsigned slot = 0;
    CallArgs args;
    std::string name;

    bool operator==(const ServiceCall&) const = default;
};

// The service calls a module made, oldest first, numbered from its first
// call. It keeps at most `limit` (dropping the oldest half when full), so
// that a long run stays in bounded memory; 0 keeps none.
class CallLog {
public:
    explicit CallLog(std::size_t limit = 16384) : limit_(limit) {}

    void record(ServiceCall call);
    bool keeps() const { return limit_ != 0; }
    // Drops every call kept; the numbering goes on.
    void clear() {
        dropped_ += kept_.size();
        kept_.clear();
    }

    // The number the next call gets: every call made, kept or dropped.
    std::size_t size() const { return dropped_ + kept_.size(); }
    bool empty() const { return size() == 0; }
    // The calls numbered `from` and later. Throws std::out_of_range when
    // some of them were dropped, or `from` is past the last.
    std::vector<ServiceCall> since(std::size_t from) const;
    // The calls kept.
    auto begin() const { return kept_.begin(); }
    auto end() const { return kept_.end(); }

private:
    std::vector<ServiceCall> kept_;
    std::size_t dropped_ = 0;
    std::size_t limit_;
};

struct KeyEvent {
    u32 id = 0;
    u32 value = 0;
    std::string module;  // the module that sent it, or whose mouse area did
    bool by_click = false;  // sent by the host for a mouse area's event id

    bool operator==(const KeyEvent&) const = default;
};

// The host's record of a loaded bitmap; a static image's image handle points
// at one. Four bytes in lies the image size, which gauges hand back as their
// mouse area.
struct HostImage {
    u32 bitmap_id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    u32 depth = 0;
};
static_assert(offsetof(HostImage, width) == 4);

// Failure actions the bench acts on while one of an element's failure keys
// is switched on; other actions do nothing.
inline constexpr u32 failure_freeze = 1;        // the element keeps showing what it showed
inline constexpr u32 failure_stop_drawing = 3;  // the element is not drawn (its children are)

// What the host keeps per element. While a freezing failure is on, the
// callbacks still run but value, x, y, rotation, text and drawn_angle keep
// what they were.
struct ElementState {
    double value = 0.0;      // needle, icon: the callback's result or the source value
    double x = 0.0;          // moving image, sprite: the x axis
    double y = 0.0;          // moving image, sprite: the y axis
    double rotation = 0.0;   // sprite
    std::string text;        // string: the text after the last update
    bool installed = false;
    const Module* module = nullptr;
    // needle: the angle drawn, degrees clockwise from straight up, moved at
    // most the maximum turn toward the value's angle in each update
    std::optional<double> drawn_angle;
    const NeedleGeometry* geometry = nullptr;  // needle: its table's angles, kept by its module
    std::unique_ptr<char[]> text_buffer;
    std::unique_ptr<HostImage> image;
};

struct NamedVariable {
    void* storage = nullptr;
    u32 type = 0;
    std::string owner;  // module name, or "bench" for the outside components
};

// Named variables the bench registers in the role of components outside the
// panel; each can be switched off to try a panel where nobody registers it.
struct OutsideVariables {
    bool decision_height = true;   // "Decision.Height", u32, 200
    bool fd_mode_select = true;    // "FD.Mode.Select", u32, 1
    bool fd_alt_hold = true;       // "FD.Alt.Hold", u32, 0
    bool fd_pitch_command = true;  // "FD.Pitch.Command", f64, 0.0
};

// Each outside variable by name, and the switch that registers it.
struct OutsideVariable {
    const char* name;
    bool OutsideVariables::*registered;
};
inline constexpr OutsideVariable outside_variables[] = {
    {zanth::decision_height_name, &OutsideVariables::decision_height},
    {zanth::fd_mode_select_name, &OutsideVariables::fd_mode_select},
    {zanth::fd_alt_hold_name, &OutsideVariables::fd_alt_hold},
    {zanth::fd_pitch_command_name, &OutsideVariables::fd_pitch_command},
};

// A native module's bitmap files as decoded, by path, each kept while the
// file is unchanged: hosts that share one (a host per fuzz run) decode each
// background once.
class BitmapFiles {
public:
    // Null when the file is not there or is no bitmap.
    std::shared_ptr<const art::DecodedBitmap> read(const std::string& path);

private:
    struct FileStamp {
        std::uintmax_t size = 0;
        std::int64_t written = 0;  // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    struct Kept {
        FileStamp stamp;
        std::shared_ptr<const art::DecodedBitmap> bitmap;
    };
    static std::optional<FileStamp> stamp_of(const std::string& path);
    std::map<std::string, Kept> kept_;
};

struct HostOptions {
    OutsideVariables outside;
    // Where native modules find their bitmaps: <dir>/<module name>/<id>.bmp.
    // Empty: <module dir>/../bitmaps.
    std::string bitmap_root;
    // Where bitmap files are read and kept; null: the host's own.
    std::shared_ptr<BitmapFiles> bitmap_files;
    // The most service calls each module's log keeps (CallLog). 0, the
    // default, keeps none: the tests that compare call sequences ask for it.
    std::size_t call_log_limit = 0;
    // The most key events kept, the latest (key_events()).
    std::size_t key_event_limit = 65536;
    // Called just before module code runs (a routine, an element or string
    // callback, a mouse function) and just after it returns. A service the
    // module calls runs between a `leaving_module` and an `entering_module`,
    // so the host's own code always runs outside: tests use the pair to run
    // modules in another floating-point environment.
    std::function<void()> entering_module;
    std::function<void()> leaving_module;
};

class Library;

// What a front end keeps for one module while it is loaded (the
// renderer's surfaces and font faces); it goes when the module is unloaded.
struct ModuleCache {
    virtual ~ModuleCache() = default;
};

// One loaded module and everything the host knows of it.
struct Module {
    std::string path;
    std::string name;  // file name without extension, e.g. "zanth_sticker"
    std::unique_ptr<Library> library;
    zanth::LinkageRecord* linkage = nullptr;
    zanth::ImportTableRecord* import_table = nullptr;
    GaugeHeader* gauge = nullptr;
    u32 resource_handle = 0;
    CallLog calls;
    bool installed = false;    // from install to kill
    bool initialized = false;  // from initialize to kill
    // The element tree installed from `walked_root`, in drawing order, with
    // the host's state of each element: what an update walks.
    ElementHeader* walked_root = nullptr;
    std::vector<std::pair<ElementHeader*, ElementState*>> walk;
    std::map<u32, std::shared_ptr<const art::DecodedBitmap>> bitmap_cache;  // null: none
    // Needle tables as angles, one per table and pivot (a lit copy shares
    // its normal copy's), made at install.
    std::map<std::tuple<const zanth::NonlinearityEntry*, u32, std::int32_t, std::int32_t>, NeedleGeometry>
        needle_geometry;

    Module();
    ~Module();
    Module(Module&&) noexcept;
    Module& operator=(Module&&) noexcept;

    ElementHeader* root() const { return *gauge->root; }
    const art::DecodedBitmap* bitmap(u32 id);
    std::string bitmap_dir;
    std::shared_ptr<BitmapFiles> bitmap_files;  // the host's
    std::unique_ptr<ModuleCache> render_cache;
};

struct MouseRegistration {
    MouseRect* list = nullptr;
    GaugeHeader* gauge = nullptr;
    void* size = nullptr;
    bool registered = false;
    Module* module = nullptr;
};

// What a click did.
struct ClickResult {
    int record = -1;  // index of the child record that took it; -1 for none
    bool called_function = false;
    u32 function_result = 0;
    u32 event_id = 0;
};

class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // ---- Modules and lifecycle ----
    // Loads a module (a native shared library or, in the Windows build, a
    // .gau; a bare file name from the current folder), reads its Linkage and
    // fills its ImportTable. Throws std::runtime_error, one line with the
    // path and what is wrong, when the file cannot be loaded, does not
    // export both records, its Linkage or ImportTable is not the host's
    // (module id 0x13, import id 0x0F), Linkage lacks its init or deinit
    // routine or lists other than one gauge header, the header is not
    // version 610 or lacks its name, root pointer variable, root element or
    // any of its seven routines, any of these points outside the module, or
    // a module of that name or with that Linkage is already loaded, by this
    // host or another one (a module is one set of records: a second host
    // would take its ImportTable from the first). To load a module again,
    // unload it first.
    Module& load(const std::string& path);
    std::vector<Module*> modules();
    Module* find(const std::string& name);
    // The order in which the lifecycle visits modules; names not listed keep
    // their load order after the listed ones.
    void set_order(const std::vector<std::string>& names);

    // The routines, one module at a time. Install on an installed module,
    // initialize before install, and update, generate or draw on a module
    // not installed and initialized are reported as problems and not
    // called; kill on a module not installed does nothing. After kill, the
    // variable pointers the module's binds by name received are NULL again
    // (so are those of installed binders when a name's owner is unloaded).
    void query(Module& m);
    void install(Module& m);
    void initialize(Module& m);
    void update(Module& m);
    void generate(Module& m, u32 phase);
    void draw(Module& m);
    void kill(Module& m);
    void unload(Module& m);

    void install_all();
    void initialize_all();
    void start() { install_all(); initialize_all(); }
    // One frame: update, generate and draw on every module installed and
    // initialized.
    void frame();
    void frames(int count) { for (int i = 0; i < count; ++i) frame(); }
    void kill_all();
    void unload_all();

    // ---- Live reload ----
    // Opens a module file and checks it as load() does, under the name
    // given, without adding it: nothing the host runs changes. Throws like
    // load().
    std::unique_ptr<Module> open(const std::string& path, const std::string& name);
    // Puts `fresh` (from open()) in the place of `old`, killing `old` first
    // if it is installed: what the host kept of the old module goes (its
    // elements, mouse lists, the names it registered and the bindings to
    // them), its library is unloaded, and `old`, at the same address and in
    // the same place of the load and lifecycle order, is now the new module,
    // not yet installed, reading its bitmaps afresh from the same folder.
    void replace(Module& old, std::unique_ptr<Module> fresh);

    // ---- Simulator variables ----
    // The store the frames run on; the aircraft, or a test, writes it.
    SimStore& store() { return store_; }
    const SimStore& store() const { return store_; }
    void set(u32 token, double value) { store_.set(token, value); }
    double get(u32 token) const { return store_.get(token); }
    // The tokens of the variables the module bound and of its installed
    // elements' sources: every simulator value it can read.
    std::set<u32> tokens_read(const Module& m) const;

    // ---- Named variables ----
    const NamedVariable* named(const std::string& name) const;
    // The names a module has registered and not unregistered.
    std::vector<std::string> registered_by(const Module& m) const;
    // Registers storage of the caller's own (a test playing an outside part).
    void register_named(const std::string& name, void* storage, u32 type = zanth::named_var_type);
    void unregister_named(const std::string& name) { named_.erase(name); }

    // ---- Mouse and key events ----
    ClickResult click(Module& m, int x, int y);
    // The child rectangle a click at (x, y) would take: the first of the
    // module's registered mouse list, in list order, whose box holds the
    // point; nullptr for none.
    const MouseRect* mouse_rect_at(const Module& m, int x, int y) const;
    // The help id of the module's registered mouse list (its parent
    // record's), or 0 for none.
    u32 help_id(const Module& m) const;
    // The key events sent, oldest first: the latest key_event_limit of them
    // (when full, the oldest half is dropped and counted).
    const std::vector<KeyEvent>& key_events() const { return key_events_; }
    std::size_t key_events_dropped() const { return key_events_dropped_; }
    void clear_key_events() {
        key_events_.clear();
        key_events_dropped_ = 0;
    }
    using EventAnswer = std::function<void(Host&, u32 value)>;
    // An empty answer takes the event's answer away.
    void answer(u32 event_id, EventAnswer answer);
    // A key event from outside the modules (a front end's keyboard, a
    // test), logged and answered like one a module sends; the host sends
    // the modules' own and their mouse areas' the same way.
    void send_key_event(const KeyEvent& event);
    // Hears every key event that no answer takes.
    using UnansweredEvent = std::function<void(const KeyEvent&)>;
    void on_unanswered(UnansweredEvent listener) { unanswered_ = std::move(listener); }
    const MouseRegistration* mouse(const Module& m) const;

    // ---- Elements ----
    ElementState* state(const ElementHeader* element);
    const std::map<const ElementHeader*, ElementState>& element_states() const { return elements_; }
    std::set<u32>& failures() { return failures_; }
    // True when a failure key of the element's list with this action is on.
    bool failing(const ElementHeader& element, u32 action) const;

    // Calls a real host would not take, or would not survive, each as one
    // line naming the module: a static image whose bitmap the module does
    // not carry; a service called outside any module call; a mouse list
    // registered before it was installed, or unregistered without having
    // been installed; a name registered again; a module variable refreshed
    // that nobody bound (element source variables are bound by the host
    // with their element); a module unloaded while another still holds a
    // pointer into it; a routine called out of the lifecycle's order.
    const std::vector<std::string>& problems() const { return problems_; }

    // The host whose service table the modules reach: the one making the
    // current module call, else the one made last.
    static Host* active();

private:
    // The service table's entries, which call the implementations below.
    friend struct ServiceEntries;

    // False when no module call is under way: the call is then only reported.
    bool log_call(unsigned slot, std::initializer_list<std::uintptr_t> args, const char* name = nullptr);
    void svc_install_elements(ElementHeader* root, u32 resource);
    void svc_update_elements(ElementHeader* root);
    void svc_kill_elements(ElementHeader* root);
    void svc_install_mouse(MouseRect* list, GaugeHeader* gauge, void* size);
    void svc_register_mouse(MouseRect* list, GaugeHeader* gauge);
    void svc_unregister_mouse(MouseRect* list, GaugeHeader* gauge);
    void svc_send_key_event(u32 id, u32 value);
    void svc_register_named(void* storage, u32 type, const char* name);
    void svc_bind_module_var(ModuleVar* var);
    void svc_bind_named(ModuleVar* var, const char* name);
    void svc_refresh(ModuleVar* var);
    void svc_unregister_named(const char* name);

    template <class Fn>
    void call_into(Module& m, Fn&& fn);
    // Runs module code between the options' hooks.
    template <class Fn>
    auto in_module(Fn&& fn);
    bool ready_for(const Module& m, const char* routine);
    void refresh(ModuleVar& var);
    void update_element(ElementHeader* element, ElementState& st);
    void install_element(ElementHeader* element);
    void kill_element(ElementHeader* element);
    const std::vector<Module*>& ordered();
    void forget(Module& m);
    void register_outside();

    HostOptions options_;
    std::shared_ptr<BitmapFiles> bitmap_files_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::string> order_;
    Module* current_ = nullptr;
    SimStore store_;
    // The lifecycle's order of modules, worked out again after a load, an
    // unload or a new order.
    std::vector<Module*> ordered_;
    bool ordered_stale_ = true;
    std::map<std::string, NamedVariable> named_;
    struct Binding {
        Module* binder;
        ModuleVar* var;
        std::string owner;
    };
    // Bindings by name that found the name, from the bind to the binder's
    // kill or the owner's unload, whichever comes first.
    std::vector<Binding> bindings_;
    // Sets each chosen binding's variable pointer to NULL and forgets it.
    template <class Which>
    void release_bindings(Which&& which);
    // Module variables that may be refreshed: bound by their module (by
    // token or by name), or an installed element's source variables.
    PointerMap<ModuleVar, const Module*> bound_;
    std::map<const ElementHeader*, ElementState> elements_;
    std::vector<MouseRegistration> mouse_;
    std::vector<KeyEvent> key_events_;
    std::size_t key_events_dropped_ = 0;
    void keep_key_event(KeyEvent event);
    std::map<u32, EventAnswer> answers_;
    UnansweredEvent unanswered_;
    std::set<u32> failures_;
    std::vector<std::string> problems_;
    std::vector<void*> service_table_;
    // Storage of the outside components.
    u32 decision_height_ = 200;
    u32 fd_mode_select_ = 1;
    u32 fd_alt_hold_ = 0;
    double fd_pitch_command_ = 0.0;
    Host* previous_active_ = nullptr;
};

// Walks an element tree in drawing order: the element, then its children.
void for_each_element(ElementHeader* root, const std::function<void(ElementHeader*)>& visit);

}  // namespace bench
