/*
 * Flies one simulated aircraft and shares it with several browser pages over libwebsockets, which
 * also hands out the site's static files. While it serves, the work happens on the one thread
 * inside lws_service: a timer advances the flight and redraws the scenes, and socket callbacks
 * read requests and write answers, so the shared state needs no locks. Changes travel by version
 * number: a changed scene or run state bumps a counter, and each page remembers the value it last
 * got and catches up when its socket can be written. The Server object has to outlive the
 * library's context, whose closing callbacks still use it.
 */
#include "serve/serve.h"

#include <libwebsockets.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/message_text.h"
#include "scene/scene.h"
#include "serve/protocol.h"
#include "session/controls.h"
#include "session/flight.h"
#include "session/flight_keys.h"
#include "session/views.h"

namespace bench {

namespace {

using namespace served;
using Clock = std::chrono::steady_clock;

// Flushed line by line because standard output is block-buffered when it goes to a pipe or a file,
// and a reader waiting for the "listening" line would otherwise not see it.
void say(const std::string& line) {
    std::printf("serve: %s\n", line.c_str());
    std::fflush(stdout);
}

// Written by the signal handler and read by the service loop, hence the type the language allows
// for that.
volatile std::sig_atomic_t stop_asked = 0;
lws_context* running_context = nullptr;

extern "C" void on_stop_signal(int) {
    stop_asked = 1;
    // Wakes a service call that is waiting for events, so the loop tests stop_asked at once and
    // not at the next event.
    if (running_context != nullptr) lws_cancel_service(running_context);
}

// "ADDR:PORT", the port 0 to 65535 (0: any free port).
std::pair<std::string, int> listen_address(const std::string& text) {
    if (text.empty()) return {"127.0.0.1", 8080};
    const std::size_t colon = text.rfind(':');
    const std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
    int number = -1;
    // At most five digits go to stoi, so it can neither throw nor overflow. "70000" passes here
    // and fails the range check below; "80a" or an empty port leaves number at -1 and fails there
    // too.
    if (!port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        number = std::stoi(port);
    if (colon == std::string::npos || colon == 0 || number < 0 || number > 65535)
        throw UsageError("--listen: " + quote(text) + " is not ADDR:PORT, such as 127.0.0.1:8080 (port 0 to 65535)");
    return {text.substr(0, colon), number};
}

// ---- What is sent, as JSON -------------------------------------------------------------

std::string number(double v) { return formatted("%.17g", finite_or_zero(v)); }

// Each op is a positional array, not an object: kind, flags, bitmap, window, background, ink,
// font, text, six matrix numbers, four box numbers. The page reads by position, so a change of
// order here has to be made in the reader as well.
std::string scene_json(std::size_t gauge, const Scene& scene) {
    std::string out = "{\"type\":\"scene\",\"gauge\":" + std::to_string(gauge) + ",\"ops\":[";
    for (std::size_t i = 0; i < scene.ops.size(); ++i) {
        const DrawOp& op = scene.ops[i];
        // Only a text op has its offset and length read; the others send an empty string, which
        // keeps the later positions in place.
        const std::string_view text = op.kind == DrawKind::text
                                          ? std::string_view(scene.text).substr(op.text_offset, op.text_length)
                                          : std::string_view();
        out += (i ? ",[" : "[") + std::to_string(static_cast<std::uint32_t>(op.kind)) + "," + std::to_string(op.flags) + "," +
               std::to_string(op.bitmap) + "," + std::to_string(op.window) + "," + std::to_string(op.background) + "," +
               std::to_string(op.ink) + "," + std::to_string(op.font) + "," + json_string(text) + ",[";
        for (int k = 0; k < 6; ++k) out += (k ? "," : "") + number(op.matrix[k]);
        out += "],[";
        for (int k = 0; k < 4; ++k) out += (k ? "," : "") + number(op.box[k]);
        out += "]]";
    }
    out += "],\"fonts\":[";
    for (std::size_t i = 0; i < scene.fonts.size(); ++i)
        out += (i ? ",[" : "[") + json_string(scene.fonts[i].family) + "," + (scene.fonts[i].bold ? "true" : "false") + "]";
    return out + "]}";
}

// The index is the gauge's position in Flight::gauges(). Scene and view messages name gauges by
// the same number.
std::string gauge_json(std::size_t index, const PlacedGauge& g) {
    return "{\"index\":" + std::to_string(index) + ",\"module\":" + json_string(g.module->name) + ",\"x\":" +
           std::to_string(g.x) + ",\"y\":" + std::to_string(g.y) + ",\"width\":" + std::to_string(g.width) +
           ",\"height\":" + std::to_string(g.height) + "}";
}

// ---- The server ------------------------------------------------------------------------

struct Client {
    // Written through by write_next and wake; valid from the established callback until the closed
    // one, which deletes this Client.
    lws* wsi = nullptr;
    std::string address;
    PanelView view;                       // what it shows
    std::vector<bool> shows;              // by gauge index
    std::vector<std::uint64_t> sent;      // the scene version each gauge was last sent at; 0: never
    std::deque<std::string> control;      // hello, view: a few at most
    // Starts at 0 while the server's version starts at 1, so a new page is sent the state without
    // asking.
    std::uint64_t state_sent = 0;
    std::string incoming;                 // a message arriving in fragments
    Clock::time_point second_started{};
    int messages_this_second = 0;
};

// One host, one aircraft, its scenes, and the pages that show them.
class Server {
public:
    // flight_ is built before the body runs, and the per-gauge arrays are sized from it before
    // refresh_scenes indexes them. Versions start at 0, which makes that first refresh fill in
    // every scene.
    explicit Server(const Options& options) : options_(options), flight_(options), night_(options.night) {
        scenes_.resize(flight_.gauges().size());
        last_.resize(flight_.gauges().size());
        versions_.assign(flight_.gauges().size(), 0);
        refresh_scenes();
        hello_ = hello_json();
    }

    void tick();
    std::size_t gauge_count() const { return scenes_.size(); }
    bool stopping() const { return stop_asked != 0; }

    // The protocol's callback, for every WebSocket of "zanth-panel".
    int on_event(lws* wsi, lws_callback_reasons reason, Client*& slot, const void* in, std::size_t length);

private:
    std::string hello_json();
    std::string state_json();
    void refresh_scenes();
    // Handles a whole message; false to refuse the page.
    bool handle(Client& client, std::string_view message, std::string& why);
    void show(Client& client, const PanelView& view);
    int write_next(Client& client);
    // A write may only be made from the library's writable callback, so this asks for one;
    // write_next then decides what to send.
    void wake(Client& client) { lws_callback_on_writable(client.wsi); }

    // A reference: the caller's options must outlive the server.
    const Options& options_;
    Flight flight_;
    bool night_;
    std::vector<Scene> last_;             // each gauge's scene as last sent
    std::vector<std::string> scenes_;     // ... and as JSON
    std::vector<std::uint64_t> versions_;  // bumped each time a gauge's scene changes
    std::uint64_t state_version_ = 1;
    // The last thing done, in words. It goes out with each state message, so every page reads what
    // any one page caused.
    std::string said_;
    // Built once in the constructor and sent to each page as its first message.
    std::string hello_;
    Scene scratch_;
    // Each entry is made in on_event when a page connects and deleted there when it closes; tick
    // and handle walk the set to wake the pages.
    std::set<Client*> clients_;
};

// Only the file name of the panel path is kept: "/data/a/main.toml" becomes "panel/main.toml".
std::string Server::hello_json() {
    // The layout by the name the page's site gives its copy (panel/NAME.toml).
    const std::string layout = "panel/" + std::filesystem::path(options_.panel).filename().string();
    std::string out = "{\"type\":\"hello\",\"title\":" + json_string(flight_.title()) + ",\"layout\":" +
                      json_string(layout) + ",\"width\":" +
                      std::to_string(flight_.width()) + ",\"height\":" + std::to_string(flight_.height()) + ",\"paint\":[" +
                      std::to_string(rgb_word(as_seen(flight_.panel()->layout().paint, false))) + "," +
                      std::to_string(rgb_word(as_seen(flight_.panel()->layout().paint, true))) + "],\"gauges\":[";
    for (std::size_t i = 0; i < flight_.gauges().size(); ++i) out += (i ? "," : "") + gauge_json(i, flight_.gauges()[i]);
    out += "],\"views\":[";
    const std::vector<ViewOfPanel>& views = flight_.panel()->layout().views;
    for (std::size_t i = 0; i < views.size(); ++i) out += (i ? "," : "") + json_string(views[i].name);
    return out + "]}";
}

// The seconds are those at the moment of writing. Passing time alone does not bump state_version_,
// so a page gets a new value only along with some other change of state.
std::string Server::state_json() {
    return "{\"type\":\"state\",\"seconds\":" + formatted("%.3f", flight_.seconds()) + ",\"paused\":" +
           (flight_.paused() ? "true" : "false") + ",\"playing\":" + (flight_.playing() ? "true" : "false") +
           ",\"night\":" + (night_ ? "true" : "false") + ",\"said\":" + json_string(said_) + "}";
}

// Each gauge's scene now, against the one last sent (scene.h says where
// two scenes differ): a gauge whose scene differs gets a new version, which
// every page showing it is sent.
void Server::refresh_scenes() {
    for (std::size_t i = 0; i < flight_.gauges().size(); ++i) {
        Module& module = *flight_.gauges()[i].module;
        scene_of(flight_.host(), module, night_, scratch_);
        // Version 0 means nothing has been drawn yet and last_ holds no scene to compare with, so
        // the first pass skips the comparison.
        if (versions_[i] != 0 && changed_box(module, last_[i], scratch_).empty()) continue;
        // The swap keeps the new scene as the one to compare with next time and leaves the old one
        // in scratch_, to be overwritten by the next scene_of.
        std::swap(last_[i], scratch_);
        scenes_[i] = scene_json(i, last_[i]);
        ++versions_[i];
    }
}

void Server::tick() {
    // Taken before the update so that a scenario that runs out during it shows up as a change
    // below.
    const bool was_paused = flight_.paused(), was_playing = flight_.playing();
    flight_.update();
    // While a playing scenario asks for an ambient it wins: a night key pressed by a page is
    // undone at the next tick if the two differ.
    if (auto night = flight_.scenario_night(); night && *night != night_) {
        night_ = *night;
        ++state_version_;
    }
    if (was_playing && !flight_.playing()) said_ = "scenario ended";
    if (was_paused != flight_.paused() || was_playing != flight_.playing()) ++state_version_;
    // Runs while paused too, since clicks and controls can change a gauge without an update. It
    // follows the night change above, so the scenes are drawn in the new ambient.
    refresh_scenes();
    // The logs a command-line run prints are not kept for a server that runs for hours.
    flight_.host().clear_key_events();
    for (Module* m : flight_.host().modules()) m->calls.clear();
    // Every page is woken, whether or not it has something to get; one with nothing waiting sends
    // nothing and falls quiet.
    for (Client* c : clients_) wake(*c);
}

// Makes the view the page's own and queues its description. Gauges are matched by module pointer,
// and the indices sent are positions in the flight's list, not in the view. The control queue goes
// out before any scene, so the page learns its view before the scenes that fill it.
void Server::show(Client& client, const PanelView& view) {
    client.view = view;
    client.shows.assign(flight_.gauges().size(), false);
    std::string indices;
    for (std::size_t i = 0; i < flight_.gauges().size(); ++i)
        for (const PlacedGauge& g : view.gauges)
            if (g.module == flight_.gauges()[i].module) {
                client.shows[i] = true;
                indices += (indices.empty() ? "" : ",") + std::to_string(i);
            }
    // Versions are at least 1 once the constructor has run, so 0 marks each shown gauge as
    // waiting.
    client.sent.assign(flight_.gauges().size(), 0);  // everything it now shows, anew
    client.control.push_back("{\"type\":\"view\",\"name\":" + json_string(view.name) + ",\"gauges\":[" + indices +
                             "],\"box\":[" + std::to_string(view.box.x) + "," + std::to_string(view.box.y) + "," +
                             std::to_string(view.box.width) + "," + std::to_string(view.box.height) + "]}");
}

// Returns false, with why filled in, only for a page that has to be closed. A well-formed request
// that cannot be met is answered with an error message and returns true.
bool Server::handle(Client& client, std::string_view message, std::string& why) {
    const std::optional<Request> request = read_request(message);
    if (!request) {
        why = "not a message of " + std::string(protocol_name);
        return false;
    }
    // A page that asks for views faster than they could be sent is refused
    // rather than queued.
    const bool asks_view = request->kind == Request::Kind::panel || request->kind == Request::Kind::show ||
                           request->kind == Request::Kind::gauges;
    // The hello and error messages count as well: with the hello still waiting, three view
    // requests are queued and the fourth is refused.
    if (asks_view && client.control.size() >= 4) {
        why = "views asked for faster than they are sent";
        return false;
    }
    const Layout& layout = flight_.panel()->layout();
    try {
        switch (request->kind) {
        case Request::Kind::panel: {
            std::vector<std::string> all;
            for (const GaugePlace& g : layout.gauges) all.push_back(g.module);
            show(client, view_of(flight_.gauges(), all, "panel"));
            break;
        }
        case Request::Kind::show: show(client, view_of(flight_.gauges(), layout.view(request->name), request->name)); break;
        case Request::Kind::gauges:
            show(client, view_of(flight_.gauges(), layout.gauge_list(request->name), request->name));
            break;
        // Nothing is redrawn here: what the click does to the scenes goes out with the next tick,
        // to each page that shows them.
        case Request::Kind::click:
            // Only on a gauge the page shows.
            if (client.view.shows(request->x, request->y)) flight_.click(request->x, request->y);
            break;
        case Request::Kind::set:
            // If set_control throws, said_ and the version stay as they were, and only the asking
            // page hears of it.
            said_ = set_control(flight_, request->name, request->value);
            ++state_version_;
            for (Client* c : clients_) wake(*c);
            break;
        case Request::Kind::key: {
            const KeyRow* row = key_row(request->name, request->shift);
            // Unknown keys and those that only make sense in a window are ignored without an
            // answer.
            if (row == nullptr || window_only(row->action)) break;
            // Handled here and not by apply_key because the ambient belongs to the server and not
            // to the flight.
            if (row->action == KeyAction::night) {
                night_ = !night_;
                said_ = night_ ? "night" : "day";
            } else {
                said_ = apply_key(flight_, *row);
            }
            ++state_version_;
            // These two change the picture at once, so the scenes are redrawn before the pages are
            // woken; the effect of other keys waits for the next tick.
            if (row->action == KeyAction::step || row->action == KeyAction::night) refresh_scenes();
            for (Client* c : clients_) wake(*c);
            break;
        }
        }
    } catch (const UsageError& error) {
        // A view the layout does not have, a control out of range: said to
        // the page, which stays.
        client.control.push_back(std::string("{\"type\":\"") + (asks_view ? "view" : "state") + "\",\"error\":" +
                                 json_string(error.what()) + "}");
    }
    wake(client);
    return true;
}

// One message per writable callback, the most urgent first: what the page
// asked for, the run's state, then the scenes it has not seen. Nothing is
// queued for a page beyond this: a page that reads slowly is sent the
// scene as it stands when it can take one, never every scene in between.
int Server::write_next(Client& client) {
    std::string message;
    if (!client.control.empty()) {
        message = std::move(client.control.front());
        client.control.pop_front();
    } else if (client.state_sent != state_version_) {
        message = state_json();
        client.state_sent = state_version_;
    } else {
        for (std::size_t i = 0; i < client.shows.size(); ++i)
            if (client.shows[i] && client.sent[i] != versions_[i]) {
                message = scenes_[i];
                // Marks the version sent, not the one after the last: a page at 5 when the gauge
                // has reached 8 gets one scene and is then at 8.
                client.sent[i] = versions_[i];
                break;
            }
    }
    // Ends the chain of callbacks; without this return the wake below would go on asking for more.
    if (message.empty()) return 0;
    // lws_write puts the frame header in the LWS_PRE bytes just before the payload, so that room
    // has to be there.
    std::vector<unsigned char> buffer(LWS_PRE + message.size());
    std::copy(message.begin(), message.end(), buffer.begin() + LWS_PRE);
    // A short or failed write returns -1, which makes the library close the connection.
    if (lws_write(client.wsi, buffer.data() + LWS_PRE, message.size(), LWS_WRITE_TEXT) < static_cast<int>(message.size()))
        return -1;
    wake(client);  // more may wait; a callback that finds nothing sends nothing
    return 0;
}

// The slot is the library's per-connection memory, zeroed at the start, so it stays null until a
// page is accepted. A non-zero return closes the connection.
int Server::on_event(lws* wsi, lws_callback_reasons reason, Client*& slot, const void* in, std::size_t length) {
    switch (reason) {
    case LWS_CALLBACK_ESTABLISHED: {
        char address[64] = "";
        lws_get_peer_simple(wsi, address, sizeof address);
        // Tested before the insert, so the set never grows past most_clients. The slot stays null
        // for a refused page, and the closed case then has nothing to delete.
        if (static_cast<int>(clients_.size()) >= most_clients) {
            say("refused " + std::string(address) + ": " + std::to_string(most_clients) + " pages are served already");
            lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
            return -1;
        }
        slot = new Client{.wsi = wsi, .address = address};
        clients_.insert(slot);
        // First in the queue, so it precedes everything else. All gauges start as not shown: no
        // scene is sent until the page asks for a view.
        slot->control.push_back(hello_);
        slot->shows.assign(flight_.gauges().size(), false);
        slot->sent.assign(flight_.gauges().size(), 0);
        say("page " + slot->address + " came (" + std::to_string(clients_.size()) + " served)");
        wake(*slot);
        return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
        Client& client = *slot;
        auto refuse = [&](lws_close_status status, const std::string& why) {
            say("refused " + client.address + ": " + why);
            // A WebSocket close frame holds at most 125 bytes, two of them the status code; the
            // reason is cut at 120 to fit.
            lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(const_cast<char*>(why.data())),
                             std::min<std::size_t>(why.size(), 120));
            return -1;
        };
        if (lws_frame_is_binary(wsi)) return refuse(LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "a binary message");
        // Checked before appending, so the buffer never holds more than longest_message bytes
        // however many fragments come.
        if (client.incoming.size() + length > longest_message)
            return refuse(LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "a message over " + std::to_string(longest_message) + " bytes");
        client.incoming.append(static_cast<const char*>(in), length);
        // One frame may arrive in several pieces and one message in several frames; it is whole
        // only when the last frame has no bytes left.
        if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
        const Clock::time_point now = Clock::now();
        // Whole messages are counted, not fragments. A new count starts with the first message
        // that comes a second or more after the last count began.
        if (now - client.second_started >= std::chrono::seconds(1)) {
            client.second_started = now;
            client.messages_this_second = 0;
        }
        if (++client.messages_this_second > messages_per_second)
            return refuse(LWS_CLOSE_STATUS_POLICY_VIOLATION, "more than " + std::to_string(messages_per_second) + " messages a second");
        const std::string message = std::move(client.incoming);
        // A moved-from string has no guaranteed content, so it is cleared before the next message
        // is appended to it.
        client.incoming.clear();
        std::string why;
        if (!handle(client, message, why)) return refuse(LWS_CLOSE_STATUS_POLICY_VIOLATION, why);
        return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: return slot ? write_next(*slot) : 0;
    case LWS_CALLBACK_CLOSED:
        if (slot) {
            // Taken out of the set before the delete, or the next tick would wake a freed client.
            clients_.erase(slot);
            say("page " + slot->address + " went (" + std::to_string(clients_.size()) + " served)");
            delete slot;
            slot = nullptr;
        }
        return 0;
    default: return 0;
    }
}

// The library's callbacks are plain functions, so they reach the server through this pointer.
// While it is null they do nothing.
Server* the_server = nullptr;

int panel_callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length) {
    // The library also calls a protocol for events that belong to no connection, and those bring
    // no user memory.
    if (the_server == nullptr || user == nullptr) return 0;
    return the_server->on_event(wsi, reason, *static_cast<Client**>(user), in, length);
}

// The site's files; a WebSocket that names no protocol of ours is refused.
int http_callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t length) {
    if (reason == LWS_CALLBACK_ESTABLISHED) return -1;
    return lws_callback_http_dummy(wsi, reason, user, in, length);
}

void tick_callback(lws_sorted_usec_list_t* sul);
// The library links this object into its own list of timers, so it must stay in place for as long
// as it is scheduled.
lws_sorted_usec_list_t tick_timer{};
lws_context* tick_context = nullptr;

void tick_callback(lws_sorted_usec_list_t*) {
    if (the_server) the_server->tick();
    // A scheduled timer fires once, so each tick sets up the next one.
    lws_sul_schedule(tick_context, 0, &tick_timer, tick_callback, LWS_US_PER_SEC / update_rate);
}

// The site: the page's files as tools/web-site leaves them.
std::string site_dir() {
    const std::string site = ZANTH_WEB_SITE;
    std::error_code error;
    // The overload with an error code returns false for a path that cannot be examined, so that
    // case gets the message below too.
    if (!std::filesystem::exists(std::filesystem::path(site) / "index.html", error))
        throw std::runtime_error("serve: no page in " + site + "; build it first (tools/build)");
    return site;
}

}  // namespace

// The address and the site are checked first, so a mistake in either is reported before the
// panel's modules are loaded. The function then blocks in the service loop until a signal or a
// service error.
int run_serve(const Options& options) {
    const auto [address, port] = listen_address(options.listen);
    const std::string site = site_dir();
    Server server(options);

    // Types the library does not know by the file's extension.
    static const lws_protocol_vhost_options types[] = {
        {&types[1], nullptr, ".wasm", "application/wasm"},
        {&types[2], nullptr, ".mjs", "text/javascript"},
        {&types[3], nullptr, ".toml", "text/plain"},
        {&types[4], nullptr, ".ttf", "font/ttf"},
        {nullptr, nullptr, ".bmp", "image/bmp"},
    };
    lws_http_mount mount{};
    mount.mountpoint = "/";
    // Points into site, which therefore has to live until the context is destroyed.
    mount.origin = site.c_str();
    mount.def = "index.html";
    mount.extra_mimetypes = types;
    mount.origin_protocol = LWSMPRO_FILE;
    mount.mountpoint_len = 1;

    // The first entry takes plain HTTP and any WebSocket that names no protocol. The second asks
    // for room for one Client pointer per connection, the slot of on_event. The empty entry ends
    // the list.
    const lws_protocols protocols[] = {
        {"http", http_callback, 0, 0, 0, nullptr, 0},
        {protocol_name, panel_callback, sizeof(Client*), longest_message, 0, nullptr, 0},
        {nullptr, nullptr, 0, 0, 0, nullptr, 0},
    };
    lws_set_log_level(LLL_ERR, [](int, const char* line) { std::fprintf(stderr, "serve: %s", line); });
    lws_context_creation_info info{};
    info.port = port;
    info.iface = address.c_str();
    info.protocols = protocols;
    info.mounts = &mount;
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8 | LWS_SERVER_OPTION_DISABLE_IPV6;
    info.ka_time = 0;
    lws_context* context = lws_create_context(&info);
    if (context == nullptr) throw std::runtime_error("serve: cannot listen on " + address + ":" + std::to_string(port));
    lws_vhost* vhost = lws_get_vhost_by_name(context, "default");
    // With port 0 the system picks a free port, so the one to print is asked of the vhost.
    const int listening = vhost ? lws_get_vhost_listen_port(vhost) : port;
    the_server = &server;
    tick_context = running_context = context;
    // Installed after running_context is set, so the handler has a context to wake.
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
    lws_sul_schedule(context, 0, &tick_timer, tick_callback, LWS_US_PER_SEC / update_rate);
    say(std::to_string(server.gauge_count()) + " gauges of " + options.panel);
    say("listening on http://" + address + ":" + std::to_string(listening) + "/ (a screen: /?remote&view=NAME)");
    while (!stop_asked)
        if (lws_service(context, 0) < 0) break;
    // Cancelled before the context goes, so that no tick is left scheduled in it.
    lws_sul_schedule(context, 0, &tick_timer, tick_callback, LWS_SET_TIMER_USEC_CANCEL);
    lws_context_destroy(context);
    // Cleared only after the destroy, which closes the remaining connections: their closed
    // callbacks still need the server to delete their clients.
    the_server = nullptr;
    tick_context = running_context = nullptr;
    say("closed");
    return 0;
}

}  // namespace bench
