/*
 * Loads gauge modules, calls their routines and performs the services they call back. load()
 * checks a module's records and writes the service table into its ImportTable; from then on
 * control goes out through call_into() and comes back through the static entries in
 * ServiceEntries, which find the host by g_active and the module by current_. What a module
 * installs, binds and registers is kept in elements_, bound_, bindings_, named_ and mouse_, and
 * forget() clears it again. A module goes through load, install, initialize, frames, kill and
 * unload in that order; a routine called too early is reported as a problem and not run.
 */
#include "host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#if defined(__wasi__)
#include <sys/stat.h>
#else
#include <chrono>
#include <filesystem>
#endif
#include <iterator>
#include <stdexcept>

#include "host/message_text.h"
#include "frame/host_services.h"
#include "host/library.h"
#include "host/needle.h"

namespace bench {

using namespace zanth;

namespace {

// The service entries are plain functions without a host argument, so they find their host here.
// The constructor and call_into() set it and put the earlier one back afterwards.
Host* g_active = nullptr;

// Needs a living Host: the pointer is not tested.
Host& active_host() { return *Host::active(); }

// A pointer as the integer the call log stores, so that logged arguments can be compared without
// being followed.
template <class T>
std::uintptr_t word(T* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// The source variables of an element, by type.
template <class Visit>
void for_each_source(ElementHeader& element, Visit&& visit) {
    // The type tag decides which record the header is cast to, so a wrong tag would read foreign
    // memory. install_element() and kill_element() both go through here, which keeps the sources
    // they bind and release the same. A type not listed has no sources.
    switch (element.type) {
    case ElementType::needle: visit(reinterpret_cast<Needle&>(element).source); break;
    case ElementType::icon: visit(reinterpret_cast<Icon&>(element).source); break;
    case ElementType::string:
        for (ModuleVar& source : reinterpret_cast<StringElement&>(element).sources) visit(source);
        break;
    case ElementType::moving_image: {
        auto& moving = reinterpret_cast<MovingImage&>(element);
        visit(moving.x.source);
        visit(moving.y.source);
        break;
    }
    case ElementType::sprite: {
        auto& sprite = reinterpret_cast<Sprite&>(element);
        visit(sprite.x.source);
        visit(sprite.y.source);
        visit(sprite.rotation.source);
        break;
    }
    default: break;
    }
}

}  // namespace

// ---- The service table: each entry logs the call, then does its work ----

struct ServiceEntries {
    // A service runs as host code, outside the hooks around module code.
    class HostSide {
    public:
        // The pair is the reverse of in_module(): a service begins by leaving the module and ends
        // by entering it again.
        HostSide() : options_(active_host().options_) {
            if (options_.leaving_module) options_.leaving_module();
        }
        ~HostSide() {
            if (options_.entering_module) options_.entering_module();
        }
        // A copy would run the entering hook a second time when destroyed.
        HostSide(const HostSide&) = delete;
        HostSide& operator=(const HostSide&) = delete;

    private:
        // Held from construction on, so both hooks come from the same host even if g_active
        // changes while the service runs.
        const HostOptions& options_;
    };

    // For query, initialize, generate and draw the log entry is the whole service: the host has no
    // state of its own to change for them.
    static void ZANTH_CALL query(ElementHeader* root) {
        const HostSide host_side;
        active_host().log_call(service::query_elements, {word(root)});
    }
    static void ZANTH_CALL install(ElementHeader* root, u32 resource) {
        const HostSide host_side;
        // log_call() returns false when no module call is running. The work must then be skipped,
        // because the svc_ functions use current_ without testing it.
        if (active_host().log_call(service::install_elements, {word(root), resource}))
            active_host().svc_install_elements(root, resource);
    }
    static void ZANTH_CALL initialize(ElementHeader* root) {
        const HostSide host_side;
        active_host().log_call(service::initialize_elements, {word(root)});
    }
    static void ZANTH_CALL update(ElementHeader* root) {
        const HostSide host_side;
        if (active_host().log_call(service::update_elements, {word(root)}))
            active_host().svc_update_elements(root);
    }
    static void ZANTH_CALL generate(ElementHeader* root, u32 phase) {
        const HostSide host_side;
        active_host().log_call(service::generate_elements, {word(root), phase});
    }
    static void ZANTH_CALL draw(ElementHeader* root) {
        const HostSide host_side;
        active_host().log_call(service::draw_elements, {word(root)});
    }
    static void ZANTH_CALL kill(ElementHeader* root) {
        const HostSide host_side;
        if (active_host().log_call(service::kill_elements, {word(root)})) active_host().svc_kill_elements(root);
    }
    static void ZANTH_CALL install_mouse(MouseRect* list, GaugeHeader* gauge, void* size) {
        const HostSide host_side;
        if (active_host().log_call(service::install_mouse, {word(list), word(gauge), word(size)}))
            active_host().svc_install_mouse(list, gauge, size);
    }
    static void ZANTH_CALL register_mouse(MouseRect* list, GaugeHeader* gauge) {
        const HostSide host_side;
        if (active_host().log_call(service::register_mouse, {word(list), word(gauge)}))
            active_host().svc_register_mouse(list, gauge);
    }
    static void ZANTH_CALL unregister_mouse(MouseRect* list, GaugeHeader* gauge) {
        const HostSide host_side;
        if (active_host().log_call(service::unregister_mouse, {word(list), word(gauge)}))
            active_host().svc_unregister_mouse(list, gauge);
    }
    static void ZANTH_CALL send_key_event(u32 id, u32 value) {
        const HostSide host_side;
        if (active_host().log_call(service::send_key_event, {id, value}))
            active_host().svc_send_key_event(id, value);
    }
    static void ZANTH_CALL register_named(void* storage, u32 type, const char* name) {
        const HostSide host_side;
        // The name goes to the log as text of its own, since a bare pointer into the module would
        // be useless once the module is unloaded.
        if (active_host().log_call(service::register_named, {word(storage), type}, name))
            active_host().svc_register_named(storage, type, name);
    }
    static void ZANTH_CALL bind_module_var(ModuleVar* var) {
        const HostSide host_side;
        if (active_host().log_call(service::bind_module_var, {word(var)})) active_host().svc_bind_module_var(var);
    }
    static void ZANTH_CALL bind_named(ModuleVar* var, const char* name) {
        const HostSide host_side;
        if (active_host().log_call(service::bind_named, {word(var)}, name))
            active_host().svc_bind_named(var, name);
    }
    static void ZANTH_CALL refresh(ModuleVar* var) {
        const HostSide host_side;
        if (active_host().log_call(service::refresh_module_var, {word(var)})) active_host().svc_refresh(var);
    }
    static void ZANTH_CALL unregister_named(const char* name) {
        const HostSide host_side;
        if (active_host().log_call(service::unregister_named, {}, name)) active_host().svc_unregister_named(name);
    }

    // Each slot is filled through its service's alias, so that an entry
    // whose signature is not the one the gauges call fails to compile.
    template <class Service>
    static void put(std::vector<void*>& table, unsigned slot, Service entry) {
        table[slot] = reinterpret_cast<void*>(entry);
    }

    static std::vector<void*> table() {
        // A slot that gets no entry below stays null, so a service added to the table's layout
        // needs its line here before a gauge can call it.
        std::vector<void*> table(service::table_slots, nullptr);
        put<service::QueryElements>(table, service::query_elements, query);
        put<service::InstallElements>(table, service::install_elements, install);
        put<service::InitializeElements>(table, service::initialize_elements, initialize);
        put<service::UpdateElements>(table, service::update_elements, update);
        put<service::GenerateElements>(table, service::generate_elements, generate);
        put<service::DrawElements>(table, service::draw_elements, draw);
        put<service::KillElements>(table, service::kill_elements, kill);
        put<service::InstallMouse>(table, service::install_mouse, install_mouse);
        put<service::RegisterMouse>(table, service::register_mouse, register_mouse);
        put<service::UnregisterMouse>(table, service::unregister_mouse, unregister_mouse);
        put<service::SendKeyEvent>(table, service::send_key_event, send_key_event);
        put<service::RegisterNamed>(table, service::register_named, register_named);
        put<service::BindModuleVar>(table, service::bind_module_var, bind_module_var);
        put<service::BindNamed>(table, service::bind_named, bind_named);
        put<service::RefreshModuleVar>(table, service::refresh_module_var, refresh);
        put<service::UnregisterNamed>(table, service::unregister_named, unregister_named);
        return table;
    }
};


// ---- The call log -----------------------------------------------------------

CallArgs::CallArgs(std::initializer_list<std::uintptr_t> words) {
    // Tested before the copy, because std::copy does not check the room in words_.
    if (words.size() > words_.size()) throw std::length_error("a service call has at most three word arguments");
    std::copy(words.begin(), words.end(), words_.begin());
    count_ = static_cast<std::uint8_t>(words.size());
}

std::uintptr_t CallArgs::at(std::size_t i) const {
    // Measured against the words given, not the room: argument 2 of a call with two words is
    // refused although words_ has a place for it.
    if (i >= count_)
        throw std::out_of_range("argument " + std::to_string(i) + " of a call with " + std::to_string(count_));
    return words_[i];
}

void CallLog::record(ServiceCall call) {
    // With a limit of 0 nothing is kept, but the calls are still counted.
    if (limit_ == 0) {
        ++dropped_;
        return;
    }
    if (kept_.size() >= limit_) {
        // A full log loses its older half at once, so that the rest is not shifted on every call.
        // The half is rounded up, so even a limit of 1 makes room: 5 kept calls lose 3, and the
        // new one makes 3. dropped_ grows by the same number, which keeps the numbering in since()
        // steady.
        const std::size_t half = (kept_.size() + 1) / 2;
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(half));
        dropped_ += half;
    }
    kept_.push_back(std::move(call));
}

std::vector<ServiceCall> CallLog::since(std::size_t from) const {
    // `from` counts from the first call recorded, not from the first one kept. With 3 dropped, 4
    // starts at kept_[1], while 2 is refused because that call is gone; a `from` equal to size()
    // gives an empty list.
    if (from < dropped_)
        throw std::out_of_range("calls from " + std::to_string(from) + " on: the log kept only those from " +
                                std::to_string(dropped_));
    if (from > size()) throw std::out_of_range("calls from " + std::to_string(from) + " on: only " +
                                               std::to_string(size()) + " were made");
    return std::vector<ServiceCall>(kept_.begin() + static_cast<std::ptrdiff_t>(from - dropped_), kept_.end());
}

// ---- Module -----------------------------------------------------------------

Module::Module() = default;
Module::~Module() = default;
Module::Module(Module&&) noexcept = default;
// replace() relies on this to put a new module into an existing Module object, so that pointers to
// that object stay good.
Module& Module::operator=(Module&&) noexcept = default;

namespace {

// Null stands both for data that is not there and for data that does not decode; callers cannot
// tell the two apart.
std::shared_ptr<const art::DecodedBitmap> decoded(const std::optional<std::vector<std::uint8_t>>& data) {
    if (!data) return nullptr;
    std::optional<art::DecodedBitmap> bitmap = art::decode_bmp(data->data(), data->size());
    return bitmap ? std::make_shared<const art::DecodedBitmap>(std::move(*bitmap)) : nullptr;
}

}  // namespace

// A file's size and time of writing, or nothing when it is not there.
std::optional<BitmapFiles::FileStamp> BitmapFiles::stamp_of(const std::string& path) {
#if defined(__wasi__)
    // The page's libc++ has no <filesystem>; its files never change.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // Seconds and nanoseconds become one count, so two writes within the same second still differ
    // where the file system records it.
    return FileStamp{static_cast<std::uintmax_t>(status.st_size),
                     std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
#else
    // The error_code forms do not throw for a missing file. Both calls are tested, as the file can
    // vanish between them.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    // Dividing by one nanosecond turns the duration into a plain number. The clock's epoch depends
    // on the platform, so stamps are good only for comparing with each other.
    return FileStamp{size, written.time_since_epoch() / std::chrono::nanoseconds(1)};
#endif
}

std::shared_ptr<const art::DecodedBitmap> BitmapFiles::read(const std::string& path) {
    // Taken before the file is read: if the file is written in between, the kept stamp is the
    // older one and the next read() decodes again instead of holding on to stale pixels.
    const std::optional<FileStamp> stamp = stamp_of(path);
    if (!stamp) return nullptr;
    if (auto found = kept_.find(path); found != kept_.end() && found->second.stamp == *stamp) return found->second.bitmap;
    std::shared_ptr<const art::DecodedBitmap> bitmap = decoded(art::read_file(path));
    // A file that does not decode is kept too, as null, and is not tried again until its stamp
    // changes. A missing file returned earlier and leaves no entry.
    kept_[path] = {*stamp, bitmap};
    return bitmap;
}

const art::DecodedBitmap* Module::bitmap(u32 id) {
    // The first answer for an id is kept for the module, null included, so a missing bitmap is
    // looked up once. The cache shares ownership, so the returned pointer outlives a newer reading
    // of the same file in BitmapFiles.
    auto found = bitmap_cache.find(id);
    if (found == bitmap_cache.end()) {
        // A library with resources is the sole source: a bitmap it lacks is not looked for in
        // bitmap_dir.
        std::shared_ptr<const art::DecodedBitmap> bitmap =
            library && library->has_resources() ? decoded(library->bitmap_resource(id))
                                                : bitmap_files->read(bitmap_dir + "/" + art::bitmap_file_name(id));
        found = bitmap_cache.emplace(id, std::move(bitmap)).first;
    }
    return found->second.get();
}

// ---- Host: lifecycle --------------------------------------------------------

Host::Host(HostOptions options)
    : options_(std::move(options)),
      bitmap_files_(options_.bitmap_files ? options_.bitmap_files : std::make_shared<BitmapFiles>()),
      service_table_(ServiceEntries::table()) {
    // Hosts nest: the newer one is active until it is destroyed and then hands back to the one
    // before. They must therefore be destroyed in the reverse order of their construction.
    previous_active_ = g_active;
    g_active = this;
    register_outside();
}

Host::~Host() {
    // All modules are killed before the first is unloaded, because a kill routine may still read
    // storage that another module registered.
    kill_all();
    unload_all();
    g_active = previous_active_;
}

Host* Host::active() { return g_active; }

void Host::register_outside() {
    // The storage of each, in the order of outside_variables.
    void* const storage[] = {&decision_height_, &fd_mode_select_, &fd_alt_hold_, &fd_pitch_command_};
    // The two lists are matched by position. This catches a differing length but not a differing
    // order, so a new variable must go to the same place in both.
    static_assert(std::size(storage) == std::size(outside_variables));
    // A variable the options leave out gets no entry, so a module binding it gets a null pointer,
    // as for a name nobody registered.
    for (std::size_t i = 0; i < std::size(outside_variables); ++i)
        if (options_.outside.*outside_variables[i].registered)
            named_[outside_variables[i].name] = {storage[i], named_var_type, "bench"};
}

namespace {

// Every Linkage loaded by any host in the process, and the host that loaded
// it: a module is one set of records, so a second host filling its
// ImportTable would take it from the first.
std::map<const LinkageRecord*, const Host*>& loaded_linkages() {
    // Built at first use, so it exists before the first host looks into it, whatever the order of
    // static initialization.
    static std::map<const LinkageRecord*, const Host*> loaded;
    return loaded;
}

// The longest gauge name read; a longer one is taken as unterminated.
constexpr std::size_t longest_gauge_name = 255;

}  // namespace

Module& Host::load(const std::string& path) {
    // Names must be unique within a host: find(), the owners in named_ and the bitmap directories
    // all go by them.
    const std::string name = module_name_of(path);
    if (find(name) != nullptr) throw std::runtime_error(escaped(path) + ": a module named " + escaped(name) + " is already loaded");
    // Nothing is entered in the host's lists until open() has passed all its checks, so a refused
    // module leaves them as they were. Each Module has its own allocation, so the returned
    // reference outlives later growth of modules_.
    modules_.push_back(open(path, name));
    loaded_linkages()[modules_.back()->linkage] = this;
    ordered_stale_ = true;
    return *modules_.back();
}

namespace {

// The records a module exports, checked as the host will use them; the
// gauge header they lead to. `fail` throws with what is wrong.
template <class Fail>
GaugeHeader* checked_gauge(const Library& library, const LinkageRecord& linkage, const ImportTableRecord& import_table,
                           const Fail& fail) {
    if (linkage.module_id != linkage_module_id)
        fail("Linkage has module id " + hex_text(linkage.module_id, Hex::field) + ", not 0x13");
    if (import_table.entries[0].import_id != import_id_services)
        fail("ImportTable entry 1 has import id " + hex_text(import_table.entries[0].import_id, Hex::field) +
             ", not the service table's 0xf");
    using Held = Library::Held;
    // Everything the host will read or call must lie in the library itself, code for routines and
    // data for records; otherwise a garbage pointer would crash later, far from its cause.
    const auto own = [&](const void* address, Held kind, const std::string& what) {
        if (!library.holds(address, kind)) fail(what + " points outside the module");
    };
    if (linkage.module_init == nullptr) fail("Linkage has no module init routine");
    if (linkage.module_deinit == nullptr) fail("Linkage has no module deinit routine");
    own(reinterpret_cast<const void*>(linkage.module_init), Held::code, "Linkage's module init routine");
    own(reinterpret_cast<const void*>(linkage.module_deinit), Held::code, "Linkage's module deinit routine");
    // The list ends with a null entry, and exactly one gauge is accepted: entry 0 must be set and
    // entry 1 must be null.
    GaugeHeader* gauge = linkage.gauges[0];
    if (gauge == nullptr) fail("Linkage lists no gauge header");
    if (linkage.gauges[1] != nullptr) fail("Linkage lists more than one gauge header");
    // From here on each pointer is tested before the next line reads through it, so these checks
    // cannot change places: the header before its version, the root variable before the element it
    // holds.
    own(gauge, Held::data, "Linkage's gauge header");
    if (gauge->version != gauge_version)
        fail("the gauge header has version " + std::to_string(gauge->version) + ", not 610");
    if (gauge->name == nullptr) fail("the gauge header has no name");
    own(gauge->name, Held::data, "the gauge header's name");
    // Reads at most 256 characters: a name of 255 passes, while 256 without an end is refused.
    if (strnlen(gauge->name, longest_gauge_name + 1) > longest_gauge_name)
        fail("the gauge header's name does not end within " + std::to_string(longest_gauge_name) + " characters");
    if (gauge->root == nullptr) fail("the gauge header has no root pointer variable");
    own(gauge->root, Held::data, "the gauge header's root pointer variable");
    if (*gauge->root == nullptr) fail("the root pointer variable holds no element");
    own(*gauge->root, Held::data, "the root pointer variable's element");
    const std::pair<const char*, const void*> routines[] = {
        {"query", reinterpret_cast<const void*>(gauge->query)},
        {"install", reinterpret_cast<const void*>(gauge->install)},
        {"initialize", reinterpret_cast<const void*>(gauge->initialize)},
        {"update", reinterpret_cast<const void*>(gauge->update)},
        {"generate", reinterpret_cast<const void*>(gauge->generate)},
        {"draw", reinterpret_cast<const void*>(gauge->draw)},
        {"kill", reinterpret_cast<const void*>(gauge->kill)},
    };
    // All seven are required, even those a given run would not call, so the host can call them
    // later without testing for null.
    for (const auto& [routine, address] : routines) {
        if (address == nullptr) fail(std::string("the gauge header has no ") + routine + " routine");
        own(address, Held::code, std::string("the gauge header's ") + routine + " routine");
    }
    return gauge;
}

}  // namespace

std::unique_ptr<Module> Host::open(const std::string& path, const std::string& name) {
    // The module is not yet entered in modules_ or loaded_linkages(): load() does that, and
    // replace() enters the linkage of a fresh module itself.
    auto module = std::make_unique<Module>();
    module->calls = CallLog(options_.call_log_limit);
    module->path = path;
    module->name = name;
    const auto fail = [&](const std::string& what) { throw std::runtime_error(escaped(path) + ": " + what); };
    module->library = std::make_unique<Library>(path);
    const Library& library = *module->library;
    module->linkage = static_cast<LinkageRecord*>(library.symbol("Linkage"));
    module->import_table = static_cast<ImportTableRecord*>(library.symbol("ImportTable"));
    if (module->linkage == nullptr && module->import_table == nullptr) fail("exports neither Linkage nor ImportTable");
    if (module->linkage == nullptr) fail("does not export Linkage");
    if (module->import_table == nullptr) fail("does not export ImportTable");
    // Linkage is compared by address: the same address means the same set of records, even under
    // another path or name. The loop tells a module of this host, which can be named, from one
    // held by another host.
    if (auto other = loaded_linkages().find(module->linkage); other != loaded_linkages().end()) {
        for (const auto& mine : modules_)
            if (mine->linkage == module->linkage) fail("already loaded as " + mine->name);
        fail("already loaded by another host, which would lose it");
    }
    module->gauge = checked_gauge(library, *module->linkage, *module->import_table, fail);
    // Done after the checks, so a refused module is not written to. The module keeps this bare
    // pointer, so service_table_ must not be resized while modules are loaded.
    module->import_table->entries[0].table = service_table_.data();
#if defined(_WIN32)
    module->resource_handle = static_cast<u32>(reinterpret_cast<std::uintptr_t>(module->library->handle()));
#else
    // Numbers start at 1, so the first module does not get 0. replace() passes the old module's
    // number on.
    module->resource_handle = static_cast<u32>(modules_.size() + 1);
#endif
    // Without a bitmap root the bitmaps are expected beside the module's directory: a module in
    // build/gauges reads from build/gauges/../bitmaps, in a directory with its own name.
    std::string root = options_.bitmap_root.empty() ? directory_of(path) + "/../bitmaps" : options_.bitmap_root;
    module->bitmap_dir = root + "/" + module->name;
    module->bitmap_files = bitmap_files_;
    return module;
}

std::vector<Module*> Host::modules() {
    std::vector<Module*> all;
    for (auto& m : modules_) all.push_back(m.get());
    return all;
}

Module* Host::find(const std::string& name) {
    for (auto& m : modules_)
        if (m->name == name) return m.get();
    return nullptr;
}

void Host::set_order(const std::vector<std::string>& names) {
    // The names are not checked here. ordered() looks them up later, so an order may name modules
    // that are loaded afterwards.
    order_ = names;
    ordered_stale_ = true;
}

// The order is worked out again only when marked stale, so whatever adds to or removes from
// modules_ must set ordered_stale_, or this list would hold pointers to destroyed modules.
const std::vector<Module*>& Host::ordered() {
    if (!ordered_stale_) return ordered_;
    std::vector<Module*> result;
    // Named modules come first, with unknown and repeated names skipped, and the rest follow in
    // loading order. With a, b and c loaded, the order "c, x, c" gives c, a, b.
    for (const std::string& name : order_)
        if (Module* m = find(name); m != nullptr && std::find(result.begin(), result.end(), m) == result.end())
            result.push_back(m);
    for (auto& m : modules_)
        if (std::find(result.begin(), result.end(), m.get()) == result.end()) result.push_back(m.get());
    ordered_ = std::move(result);
    ordered_stale_ = false;
    return ordered_;
}

template <class Fn>
auto Host::in_module(Fn&& fn) {
    if (options_.entering_module) options_.entering_module();
    struct Leave {
        const HostOptions& options;
        ~Leave() {
            if (options.leaving_module) options.leaving_module();
        }
    } leave{options_};
    // The result is made before `leave` is destroyed, so the leaving hook runs after the module's
    // code, also when that code throws.
    return fn();
}

template <class Fn>
void Host::call_into(Module& m, Fn&& fn) {
    // Calls nest: a module's event can be answered by a call into another module. The outer module
    // and host are put back afterwards, so that further services of the outer call are credited to
    // the right one.
    Module* outer = current_;
    Host* outer_host = g_active;
    g_active = this;
    current_ = &m;
    in_module(fn);
    current_ = outer;
    g_active = outer_host;
}

void Host::query(Module& m) { call_into(m, [&] { m.gauge->query(); }); }

void Host::install(Module& m) {
    // A second install would have the gauge set up its elements twice, so it is reported and
    // skipped.
    if (m.installed) {
        problems_.push_back(m.name + ": install while installed; not called");
        return;
    }
    call_into(m, [&] { m.gauge->install(m.resource_handle); });
    m.installed = true;
}

void Host::initialize(Module& m) {
    if (!m.installed) {
        problems_.push_back(m.name + ": initialize before install; not called");
        return;
    }
    // Unlike install, this may run again on an initialized module.
    call_into(m, [&] { m.gauge->initialize(); });
    m.initialized = true;
}

// A frame's routines run only on a module that is installed and
// initialized: before that, or after its kill, its element list is not the
// host's (a string callback would write into no text buffer).
bool Host::ready_for(const Module& m, const char* routine) {
    if (m.installed && m.initialized) return true;
    problems_.push_back(m.name + ": " + routine + (m.installed ? " before initialize" : " while not installed") +
                        "; not called");
    return false;
}

void Host::update(Module& m) {
    if (ready_for(m, "update")) call_into(m, [&] { m.gauge->update(); });
}

void Host::generate(Module& m, u32 phase) {
    if (ready_for(m, "generate")) call_into(m, [&] { m.gauge->generate(phase); });
}

void Host::draw(Module& m) {
    if (ready_for(m, "draw")) call_into(m, [&] { m.gauge->draw(); });
}

template <class Which>
void Host::release_bindings(Which&& which) {
    // The pointers are cleared while their records still exist, as a record is the way to its
    // variable. `which` is asked twice for each binding and must answer the same both times. The
    // variables lie in the binders' memory, so the binders must still be loaded.
    for (const Binding& b : bindings_)
        if (which(b)) b.var->pointer = nullptr;
    std::erase_if(bindings_, which);
}

void Host::kill(Module& m) {
    // Silent, not a problem: kill_all() and replace() call this without looking at the module's
    // state.
    if (!m.installed) return;
    // The gauge's own kill runs first, while its named pointers are still set and the host still
    // has its elements.
    call_into(m, [&] { m.gauge->kill(); });
    m.installed = false;
    m.initialized = false;
    // The variable pointers the host wrote by name are host storage, shared
    // from install to kill: once killed, the module sees each name as
    // missing until its next initialize binds it again, and never reaches
    // storage that may be unloaded meanwhile.
    release_bindings([&](const Binding& b) { return b.binder == &m; });
}


void Host::unload(Module& m) {
    // Must come first, since forget() still reads the module. The next line destroys it and its
    // library, after which `m` is a dangling reference. The kill routine is not called here; that
    // is up to the caller.
    forget(m);
    std::erase_if(modules_, [&](const std::unique_ptr<Module>& p) { return p.get() == &m; });
    ordered_stale_ = true;
}

void Host::replace(Module& old, std::unique_ptr<Module> fresh) {
    // kill() and forget() need the old code, name and linkage, so both come before the move.
    kill(old);
    forget(old);
    // The new module takes over the old one's identity, so names, order and bitmaps go on as
    // before. The Module object also keeps its address, which is why ordered_ need not be marked
    // stale. The module is not installed here: the caller has to install and initialize it again.
    fresh->name = old.name;
    fresh->resource_handle = old.resource_handle;
    fresh->bitmap_dir = old.bitmap_dir;
    loaded_linkages()[fresh->linkage] = this;
    old = std::move(*fresh);  // the old library goes here
}

// Everything the host kept of a module, before its library goes.
void Host::forget(Module& m) {
    // A binder still installed holds a pointer into the module: reported,
    // and set to NULL, which the binder reads as a name nobody registered.
    for (const Binding& b : bindings_)
        if (b.owner == m.name && b.binder != &m && b.binder->installed && b.var->pointer != nullptr)
            problems_.push_back(m.name + " unloaded while " + b.binder->name + " still holds a pointer into it");
    // Comes after the report above, which looks for pointers that are not yet null. A binder that
    // is left with null does not get a new pointer until it binds the name again.
    release_bindings([&](const Binding& b) { return b.owner == m.name && b.binder != &m; });
    // The module's own bindings are dropped without touching the variables, which go with its
    // library.
    std::erase_if(bindings_, [&](const Binding& b) { return b.binder == &m; });
    bound_.erase_values_if([&](const Module* binder) { return binder == &m; });
    // Names go by owner, so storage registered by the bench or by other modules stays.
    std::erase_if(named_, [&](const auto& entry) { return entry.second.owner == m.name; });
    std::erase_if(mouse_, [&](const MouseRegistration& r) { return r.module == &m; });
    for (auto it = elements_.begin(); it != elements_.end();)
        it = it->second.module == &m ? elements_.erase(it) : std::next(it);
    // Frees the address, so that the same library, or another one placed there, can be loaded
    // later.
    loaded_linkages().erase(m.linkage);
}

void Host::install_all() {
    for (Module* m : ordered()) install(*m);
}

void Host::initialize_all() {
    for (Module* m : ordered()) initialize(*m);
}

void Host::frame() {
    for (Module* m : ordered()) {
        // Skipped quietly: update(), generate() and draw() would each add a problem for such a
        // module on every frame.
        if (!m->installed || !m->initialized) continue;
        // One module finishes its three routines before the next begins, so a module sees what
        // those earlier in the order wrote to shared named variables in this same frame.
        update(*m);
        generate(*m, 1);
        draw(*m);
    }
}

void Host::kill_all() {
    for (Module* m : ordered()) kill(*m);
}

// Takes the last module in the order each time. unload() marks the order stale, so ordered() must
// be asked anew on each round.
void Host::unload_all() {
    while (!modules_.empty()) unload(*ordered().back());
}

// ---- Host: variables --------------------------------------------------------

std::set<u32> Host::tokens_read(const Module& m) const {
    std::set<u32> tokens;
    bound_.for_each([&](const ModuleVar* var, const Module* module) {
        // Token 0 stands for a variable that reads no simulator value, as in refresh(). A token
        // bound several times appears once in the set.
        if (module == &m && var->token != 0) tokens.insert(var->token);
    });
    return tokens;
}

const NamedVariable* Host::named(const std::string& name) const {
    auto found = named_.find(name);
    return found == named_.end() ? nullptr : &found->second;
}

std::vector<std::string> Host::registered_by(const Module& m) const {
    std::vector<std::string> names;
    for (const auto& [name, variable] : named_)
        if (variable.owner == m.name) names.push_back(name);
    return names;
}

void Host::register_named(const std::string& name, void* storage, u32 type) {
    // Replaces an entry of the same name without a word, whereas svc_register_named() reports one.
    named_[name] = {storage, type, "test"};
}

void Host::refresh(ModuleVar& var) {
    // Without a token there is nothing to fetch, and both value and previous stay as the module
    // left them.
    if (var.token == 0) return;
    // Saved before the new value arrives, so a callback can compare the two readings.
    var.previous = var.value;
    var.value = get(var.token);
}

// ---- Host: services ---------------------------------------------------------

bool Host::log_call(unsigned slot, std::initializer_list<std::uintptr_t> args, const char* name) {
    if (current_ == nullptr) {
        problems_.push_back("service slot " + std::to_string(slot) + " called outside any module call");
        return false;
    }
    // Asks the log first, so that a log keeping nothing costs no copy of the name on each service
    // call.
    if (current_->calls.keeps()) current_->calls.record({slot, args, name ? std::string(name) : std::string()});
    return true;
}

void for_each_element(ElementHeader* root, const std::function<void(ElementHeader*)>& visit) {
    if (root == nullptr) return;
    // A parent comes before its children and those follow in list order, depth first. The printout
    // numbers elements by this order, so changing it changes the numbers.
    visit(root);
    if (root->children == nullptr) return;
    for (ElementHeader** child = root->children; *child != nullptr; ++child) for_each_element(*child, visit);
}

ElementState* Host::state(const ElementHeader* element) {
    auto found = elements_.find(element);
    return found == elements_.end() ? nullptr : &found->second;
}

void Host::svc_install_elements(ElementHeader* root, u32) {
    for_each_element(root, [&](ElementHeader* e) { install_element(e); });
    // Static images have nothing to update: the walk leaves them out.
    current_->walk.clear();
    // A second pass, once every element has its state. The walk keeps pointers into elements_, so
    // it depends on entries keeping their addresses while others are added.
    for_each_element(root, [&](ElementHeader* e) {
        if (e->type != ElementType::static_image) current_->walk.emplace_back(e, &elements_[e]);
    });
    // Notes which tree the walk belongs to. There is one walk per module, so installing another
    // root replaces it, and the earlier tree is then updated by the slower route.
    current_->walked_root = root;
}

void Host::install_element(ElementHeader* element) {
    ElementState& st = elements_[element];
    st.installed = true;
    st.module = current_;
    // Marks the sources as bound by this module: svc_refresh() then accepts them and tokens_read()
    // lists their tokens.
    for_each_source(*element, [&](ModuleVar& source) { bound_.set(&source, current_); });
    switch (element->type) {
    case ElementType::static_image: {
        auto* image = reinterpret_cast<StaticImage*>(element);
        st.image = std::make_unique<HostImage>();
        st.image->bitmap_id = static_cast<u32>(element->bitmap_id);
        // A missing bitmap is a problem, not a failure: the image keeps its initial size and the
        // gauge still gets a valid handle.
        if (const art::DecodedBitmap* bmp = current_->bitmap(st.image->bitmap_id)) {
            st.image->width = bmp->width;
            st.image->height = bmp->height;
            st.image->depth = static_cast<u32>(bmp->depth);
        } else {
            problems_.push_back(current_->name + ": no bitmap " + hex_text(st.image->bitmap_id, Hex::bitmap));
        }
        image->image_handle = st.image.get();
        break;
    }
    case ElementType::string: {
        // Exactly the room the gauges may rely on, so that a longer text is
        // caught by the sanitizers.
        auto* string = reinterpret_cast<StringElement*>(element);
        // One more than the count, for the terminating zero: a count of 8 gives 9 characters.
        // make_unique fills them with zeros, so the text is empty until a callback writes it.
        st.text_buffer = std::make_unique<char[]>(string->char_count + 1);
        string->text = st.text_buffer.get();
        break;
    }
    case ElementType::needle: {
        const auto& needle = *reinterpret_cast<const Needle*>(element);
        // Needles with the same table, entry count and position share one geometry, which is
        // worked out for the first of them. The state points into the module's map, so the entries
        // must outlive it.
        const auto key = std::make_tuple(needle.table, needle.entry_count, element->position.x, element->position.y);
        st.geometry = &current_->needle_geometry.try_emplace(key, needle).first->second;
        break;
    }
    default:
        break;
    }
}

void Host::svc_update_elements(ElementHeader* root) {
    // The usual case takes the flat list made at install, without recursion or a lookup for each
    // element. Another root is walked in full; an element without a state gets an empty one there.
    if (root != nullptr && root == current_->walked_root) {
        for (auto& [element, st] : current_->walk) update_element(element, *st);
        return;
    }
    for_each_element(root, [&](ElementHeader* e) { update_element(e, elements_[e]); });
}


void Host::update_element(ElementHeader* element, ElementState& st) {
    // Callbacks go between the hooks only where there are hooks: most runs
    // have none, and every update calls a hundred callbacks.
    const bool hooked = options_.entering_module || options_.leaving_module;
    const auto axis_value = [&](ModuleVar& source, ElementCallback callback) {
        // Without a callback the value shown is the source's own, so the source must be refreshed
        // before this is called.
        if (callback == nullptr) return source.value;
        return hooked ? in_module([&] { return callback(&source); }) : callback(&source);
    };
    // A frozen element is still refreshed and its callback still runs, as the gauge may do other
    // work there; just the state that is shown stays at its last value. The two cheap tests come
    // first because this runs for every element on every update.
    const bool frozen = element->failures != nullptr && !failures_.empty() && failing(*element, failure_freeze);
    switch (element->type) {
    case ElementType::needle: {
        auto* needle = reinterpret_cast<Needle*>(element);
        refresh(needle->source);
        const double value = axis_value(needle->source, needle->callback);
        if (frozen) break;
        st.value = value;
        // The prepared geometry exists for installed needles; without it the angle is worked out
        // from the record each time.
        const double target = st.geometry ? st.geometry->angle(value) : needle_angle(*needle, value);
        // Takes the angle drawn last as its start, so a needle with a limited turn depends on the
        // frames before and not on the present value alone.
        st.drawn_angle = turn_toward(st.drawn_angle, target, needle->max_turn);
        break;
    }
    case ElementType::icon: {
        auto* icon = reinterpret_cast<Icon*>(element);
        refresh(icon->source);
        const double value = axis_value(icon->source, icon->callback);
        if (!frozen) st.value = value;
        break;
    }
    case ElementType::moving_image: {
        auto* moving = reinterpret_cast<MovingImage*>(element);
        refresh(moving->x.source);
        refresh(moving->y.source);
        const double x = axis_value(moving->x.source, moving->x.callback);
        const double y = axis_value(moving->y.source, moving->y.callback);
        if (frozen) break;
        st.x = x;
        st.y = y;
        break;
    }
    case ElementType::sprite: {
        auto* sprite = reinterpret_cast<Sprite*>(element);
        refresh(sprite->x.source);
        refresh(sprite->y.source);
        refresh(sprite->rotation.source);
        const double x = axis_value(sprite->x.source, sprite->x.callback);
        const double y = axis_value(sprite->y.source, sprite->y.callback);
        const double rotation = axis_value(sprite->rotation.source, sprite->rotation.callback);
        if (frozen) break;
        st.x = x;
        st.y = y;
        st.rotation = rotation;
        break;
    }
    case ElementType::string: {
        auto* string = reinterpret_cast<StringElement*>(element);
        // All sources are refreshed before the callback, which is handed the first one's value but
        // may read the others from the element.
        for (ModuleVar& source : string->sources) refresh(source);
        double value = string->sources[0].value;
        if (string->callback != nullptr)
            value = hooked ? in_module([&] { return string->callback(string->sources[0].value); })
                           : string->callback(string->sources[0].value);
        if (frozen) break;
        st.value = value;
        // Reads no more than the buffer allocated at install holds: for a count of 8 at most 9
        // characters, even when the callback wrote no terminating zero.
        if (string->text != nullptr) st.text.assign(string->text, strnlen(string->text, string->char_count + 1));
        break;
    }
    default:
        break;
    }
}

bool Host::failing(const ElementHeader& element, u32 action) const {
    if (element.failures == nullptr || failures_.empty()) return false;
    // The list ends at key 0. One record with this action and an active key is enough; records
    // with other actions do not count.
    for (const FailureRecord* f = element.failures; f->key != 0; ++f)
        if (f->action == action && failures_.count(f->key) != 0) return true;
    return false;
}

void Host::svc_kill_elements(ElementHeader* root) {
    // The walk points to the states erased below, so it has to go first. Killing another root
    // leaves it in place.
    if (root == current_->walked_root) {
        current_->walk.clear();
        current_->walked_root = nullptr;
    }
    for_each_element(root, [&](ElementHeader* e) { kill_element(e); });
}

void Host::kill_element(ElementHeader* element) {
    for_each_source(*element, [&](ModuleVar& source) { bound_.erase(&source); });
    // The image and the text buffer belong to the ElementState erased below, so the module's
    // pointers to them are cleared first.
    if (element->type == ElementType::static_image) reinterpret_cast<StaticImage*>(element)->image_handle = nullptr;
    if (element->type == ElementType::string) reinterpret_cast<StringElement*>(element)->text = nullptr;
    elements_.erase(element);
}

void Host::svc_install_mouse(MouseRect* list, GaugeHeader* gauge, void* size) {
    // A gauge has one mouse list at a time, so installing again replaces the earlier one. The new
    // entry starts unregistered and takes no clicks until svc_register_mouse() finds it.
    std::erase_if(mouse_, [&](const MouseRegistration& r) { return r.gauge == gauge; });
    mouse_.push_back({list, gauge, size, false, current_});
}

void Host::svc_register_mouse(MouseRect* list, GaugeHeader* gauge) {
    // List and gauge must both match what was installed.
    for (MouseRegistration& r : mouse_)
        if (r.list == list && r.gauge == gauge) {
            r.registered = true;
            return;
        }
    problems_.push_back(current_->name + ": mouse list registered before it was installed");
}

void Host::svc_unregister_mouse(MouseRect* list, GaugeHeader* gauge) {
    auto before = mouse_.size();
    std::erase_if(mouse_, [&](const MouseRegistration& r) { return r.list == list && r.gauge == gauge; });
    // An unchanged size means nothing matched, which is reported.
    if (mouse_.size() == before) problems_.push_back(current_->name + ": unregistered a mouse list it never installed");
}

u32 Host::help_id(const Module& m) const {
    const MouseRegistration* registration = mouse(m);
    if (registration == nullptr) return 0;
    // The first parent record with a help id decides. 0 means that there is none, or that no list
    // is registered.
    for (const MouseRect* r = registration->list; r->kind != MouseKind::end_of_list; ++r)
        if (r->kind == MouseKind::parent && r->help_id != 0) return r->help_id;
    return 0;
}

const MouseRegistration* Host::mouse(const Module& m) const {
    for (const MouseRegistration& r : mouse_)
        if (r.module == &m && r.registered) return &r;
    return nullptr;
}

const MouseRect* Host::mouse_rect_at(const Module& m, int x, int y) const {
    const MouseRegistration* registration = mouse(m);
    if (registration == nullptr) return nullptr;
    for (const MouseRect* rect = registration->list; rect->kind != MouseKind::end_of_list; ++rect) {
        // Parent records are passed over: a click counts only within a child. Where children
        // overlap, the first in the list wins.
        if (rect->kind != MouseKind::child) continue;
        const Box& b = rect->box;
        // The left and top edges belong to the box, the right and bottom ones do not: x 10 with
        // width 5 covers 10 to 14, so adjoining boxes share no pixel.
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return rect;
    }
    return nullptr;
}

ClickResult Host::click(Module& m, int x, int y) {
    ClickResult result;
    const MouseRect* rect = mouse_rect_at(m, x, y);
    if (rect == nullptr) return result;
    // The record's index in the module's list. The subtraction holds because mouse_rect_at()
    // searched that same registered list.
    result.record = static_cast<int>(rect - mouse(m)->list);
    // A record's function takes precedence: its event id is then not sent by the host, though the
    // function may send events through the service.
    if (rect->function != nullptr) {
        result.called_function = true;
        call_into(m, [&] { result.function_result = rect->function(0, 0); });
    } else {
        result.event_id = rect->event_id;
        // Sent directly rather than through the service, as no module call is running: the
        // module's name is given here and the event is marked as coming from a click.
        send_key_event({rect->event_id, 0, m.name, true});
    }
    return result;
}

void Host::keep_key_event(KeyEvent event) {
    if (options_.key_event_limit == 0) {
        ++key_events_dropped_;
        return;
    }
    if (key_events_.size() >= options_.key_event_limit) {
        // The older half goes at once, rounded up, as in CallLog::record(): 4 kept events lose 2
        // and then hold 3 with the new one. The count of lost events lets the printout say that
        // some are missing.
        const std::size_t half = (key_events_.size() + 1) / 2;
        key_events_.erase(key_events_.begin(), key_events_.begin() + static_cast<std::ptrdiff_t>(half));
        key_events_dropped_ += half;
    }
    key_events_.push_back(std::move(event));
}

void Host::svc_send_key_event(u32 id, u32 value) { send_key_event({id, value, current_->name, false}); }

void Host::answer(u32 event_id, EventAnswer answer) {
    // An empty answer removes the one set before, so the event goes to unanswered_ again.
    if (answer)
        answers_[event_id] = std::move(answer);
    else
        answers_.erase(event_id);
}

void Host::send_key_event(const KeyEvent& event) {
    // Kept before it is answered, so that events an answer sends in turn stand after the one that
    // caused them.
    keep_key_event(event);
    if (auto found = answers_.find(event.id); found != answers_.end())
        found->second(*this, event.value);
    else if (unanswered_)
        unanswered_(event);
}

void Host::svc_register_named(void* storage, u32 type, const char* name) {
    // The later registration wins for modules that bind from now on; those already bound keep
    // their pointer to the earlier storage.
    if (named_.count(name) != 0) problems_.push_back(current_->name + " registered \"" + name + "\" again");
    named_[name] = {storage, type, current_->name};
}

void Host::svc_bind_named(ModuleVar* var, const char* name) {
    const NamedVariable* found = named(name);
    // The name is looked up once, here: a variable registered later does not reach this pointer
    // until the module binds again. The order in which modules are initialized therefore matters.
    var->pointer = found ? found->storage : nullptr;
    bound_.set(var, current_);
    // Recorded only when found, since a null pointer has no owner whose unloading could leave it
    // dangling.
    if (found) bindings_.push_back({current_, var, found->owner});
}

// Marks the variable as bound without fetching a value; that comes with the first refresh.
void Host::svc_bind_module_var(ModuleVar* var) { bound_.set(var, current_); }

// A real host refreshes only what was bound; the variable is left as it is.
void Host::svc_refresh(ModuleVar* var) {
    if (!bound_.contains(var)) {
        problems_.push_back(current_->name + " refreshed a module variable it never bound (token " +
                            hex_text(var->token, Hex::field) + ")");
        return;
    }
    refresh(*var);
}

void Host::svc_unregister_named(const char* name) { unregister_named(name); }

}  // namespace bench
