/*
 * Turns a scenario's TOML text into checked keyframes and plays them on a panel, update by update.
 * Reading stops at the first error, and a keyframe is refused when two of its settings write the
 * same token. The player then regroups the settings by quantity into tracks, each with its own
 * count of points written, while speed, failures, "Light", night and clicks stay with their
 * keyframes and follow a separate cursor. These positions only move forward, so apply() needs
 * rising times. The player refers to the scenario, host, aircraft and panel without owning them,
 * so they must outlive it.
 */
#include "session/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "aircraft/aircraft.h"
#include "host/message_text.h"
#include "session/panel.h"
#include "session/toml_file.h"

namespace bench {

namespace {

// The messages below spell this limit out as 3600, so the two change together.
constexpr double longest_scenario = 3600.0;  // seconds
// Update times are counted as k / rate: a keyframe at 0.1 s is due at the
// update that lands on it, whatever the rounding.
constexpr double time_slack = 1e-9;

std::string flight_value_names() {
    std::string names;
    for (const FlightValue& v : flight_values()) names += (names.empty() ? "" : ", ") + std::string(v.name);
    return names;
}

// A flight value outside the range the aircraft takes it in would be drawn
// at the range's end while the scenario and the printout say otherwise.
void check_range(const toml_file::Reader& in, const Quantity& what, const toml::node& node, double value) {
    // The range is looked up by name, which a quantity given as a token leaves empty. Both ends of
    // the range are allowed.
    for (const FlightValue& v : flight_values())
        if (what.name == v.name && !(value >= v.lowest && value <= v.highest))
            in.fail(node, what.name + " is from " + number_text(v.lowest) + " to " + number_text(v.highest) + " (" +
                              v.unit + "); found " + number_text(value));
}

Quantity quantity_of(const toml_file::Reader& in, const toml::key& key, const toml::node& value) {
    const std::string text(key.str());
    // At least one digit must follow the prefix: a bare "0x" goes on to the flight values and is
    // reported as an unknown value.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        u32 token = 0;
        // from_chars takes no 0x prefix, hence the + 2. It stops at the first character that is
        // not a hex digit, so 0x3G yields 3 with the end not reached and is refused, as is a
        // number over 32 bits.
        auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), token, 16);
        if (error != std::errc() || end != text.data() + text.size() || token == 0)
            in.fail(value, "token " + quote(text) + " is not a number from 0x1 to 0xffffffff");
        return {token, {}};
    }
    // Names must match exactly. The token stays 0 here, which no token key can give, and the
    // filled name is what marks a flight value.
    for (const FlightValue& v : flight_values())
        if (text == v.name) return {0, text};
    in.fail(value, "unknown value " + quote(text) + "; expected a token such as 0x3D, or a flight value: " +
                       flight_value_names());
}

std::vector<u32> failure_keys(const toml_file::Reader& in, const toml::node& node, const std::string& what) {
    std::vector<u32> keys;
    for (const toml::node& k : in.array(node, what)) {
        const std::int64_t key = in.integer(k, "a failure key");
        // Checked while still 64 bits wide: after the cast, 4294967297 would pass as key 1.
        if (key < 1 || key > 0xFFFFFFFFLL) in.fail(k, "a failure key is a whole number from 1 up");
        keys.push_back(static_cast<u32>(key));
    }
    return keys;
}

ScenarioClick click_of(const toml_file::Reader& in, const toml::node& node) {
    const toml::table& t = in.table(node, "a click");
    in.only(t, {"gauge", "at"}, "a click");
    ScenarioClick click;
    // Kept because the gauge and the point can only be checked once there is a panel, when the
    // player is made, and that error must still name this place.
    click.where = in.where(t);
    click.gauge = in.text(in.required(t, "gauge", "a click"), "gauge");
    std::tie(click.x, click.y) = in.point(in.required(t, "at", "a click"), "at");
    return click;
}

// Keys the table leaves out stay empty in the keyframe, which tells the player to leave that state
// as it is.
Keyframe keyframe_of(const toml_file::Reader& in, const toml::node& node) {
    const toml::table& t = in.table(node, "each [[keyframe]]");
    in.only(t, {"time", "set", "step", "speed", "light", "night", "fail", "repair", "click"}, "a [[keyframe]]");
    Keyframe k;
    k.where = in.where(t);
    // What each value of `set` and `step` writes, so that two spellings of
    // one token (0x3D and 0x03D), or one name in both tables, are refused:
    // one of the two would be lost.
    struct Written {
        // `key` and `where` keep the file's own spelling and place for the message; `what` and
        // `tokens` are what is compared.
        std::string key, where;
        Quantity what;
        std::vector<u32> tokens;
    };
    std::vector<Written> written;
    const toml::node& time = in.required(t, "time", "a [[keyframe]]");
    k.time = in.number(time, "time");
    if (k.time < 0.0 || k.time > longest_scenario) in.fail(time, "time is in seconds, from 0 to 3600");
    for (const char* table : {"set", "step"}) {
        const toml::node* values = t.get(table);
        if (values == nullptr) continue;
        for (const auto& [key, value] : in.table(*values, table)) {
            // The braces evaluate left to right, so an unknown key is reported before a value of
            // the wrong type. The string_view makes the last test compare text; two char pointers
            // would compare addresses.
            Setting setting{quantity_of(in, key, value), in.number(value, "the value of " + quote(key.str())),
                            table == std::string_view("set")};
            check_range(in, setting.what, value, setting.value);
            const toml::source_position at = value.source().begin;
            Written w{std::string(key.str()), std::to_string(at.line) + ":" + std::to_string(at.column), setting.what,
                      tokens_written(setting.what)};
            // TOML itself refuses one key twice in a table, so a repeated name means one in `set`
            // and one in `step`. The token test catches the rest: 0x3D and 0x03D both read as 61,
            // and a flight value can share a token with a raw token or another name.
            for (const Written& other : written) {
                if (!w.what.name.empty() && w.what.name == other.what.name)
                    in.fail(value, quote(w.key) + " is set twice in one keyframe (also at " + other.where +
                                       "); one of the two values would be lost");
                for (u32 token : w.tokens)
                    if (std::find(other.tokens.begin(), other.tokens.end(), token) != other.tokens.end())
                        in.fail(value, quote(w.key) + " and " + quote(other.key) + " (at " + other.where +
                                           ") both set token " + hex_text(token) +
                                           " in one keyframe; one of the two values would be lost");
            }
            written.push_back(std::move(w));
            k.sets.push_back(std::move(setting));
        }
    }
    if (const toml::node* speed = t.get("speed")) {
        const std::int64_t value = in.integer(*speed, "speed");
        // Checked before the value is narrowed to int.
        if (value < 1 || value > 60)
            in.fail(*speed, "speed is simulated seconds per second of the run, a whole number from 1 to 60");
        k.speed = static_cast<int>(value);
    }
    if (const toml::node* light = t.get("light")) {
        const std::int64_t value = in.integer(*light, "light");
        if (value < 0 || value > 0xFFFFFFFFLL) in.fail(*light, "light is a whole number from 0 (off) up; 1 is on");
        k.light = static_cast<u32>(value);
    }
    if (const toml::node* night = t.get("night")) {
        if (!night->is_boolean()) in.fail(*night, "night is true (the night ambient) or false; found " + toml_file::kind_of(*night));
        k.night = night->as_boolean()->get();
    }
    if (const toml::node* fail = t.get("fail")) k.fail = failure_keys(in, *fail, "fail");
    if (const toml::node* repair = t.get("repair")) k.repair = failure_keys(in, *repair, "repair");
    if (const toml::node* click = t.get("click")) {
        // A lone click may be written as a plain table; both forms end up as a list in the order
        // written.
        if (click->is_table())
            k.clicks.push_back(click_of(in, *click));
        else
            for (const toml::node& c : in.array(*click, "click (a click, or an array of them)")) k.clicks.push_back(click_of(in, c));
    }
    return k;
}

}  // namespace

// An empty name is what marks a quantity as a raw token; a flight value may stand for several
// tokens.
std::vector<u32> tokens_written(const Quantity& what) {
    return what.name.empty() ? std::vector<u32>{what.token} : tokens_of(what.name);
}

Scenario read_scenario(const std::string& path) {
    toml_file::Reader in(path);
    const toml::table& root = in.root();
    // Unknown keys are refused before required ones are looked for, so a misspelled key is
    // reported as itself and not as a missing one.
    in.only(root, {"scenario", "keyframe"}, "a scenario");
    Scenario scenario;
    scenario.path = path;
    const toml::table& head = in.table(in.required(root, "scenario", "a scenario"), "[scenario]");
    in.only(head, {"name", "end"}, "[scenario]");
    scenario.name = in.text(in.required(head, "name", "[scenario]"), "name");

    const toml::node& keyframe_list = in.required(root, "keyframe", "a scenario");
    const toml::array& keyframes = in.array(keyframe_list, "keyframe (the [[keyframe]] tables)");
    if (keyframes.empty()) in.fail(keyframe_list, "keyframe is an empty array; a scenario has at least one [[keyframe]]");
    for (const toml::node& node : keyframes) {
        Keyframe k = keyframe_of(in, node);
        // Equal times are accepted; such keyframes act in file order. The lookup of "time" cannot
        // come back null, as keyframe_of() has already required it.
        if (!scenario.keyframes.empty() && k.time < scenario.keyframes.back().time)
            in.fail(*node.as_table()->get("time"), "time " + number_text(k.time) + " comes before the time of the keyframe above it, " +
                                                       number_text(scenario.keyframes.back().time));
        scenario.keyframes.push_back(std::move(k));
    }
    scenario.end = scenario.keyframes.empty() ? 0.0 : scenario.keyframes.back().time;
    if (const toml::node* end = head.get("end")) {
        scenario.end = in.number(*end, "end");
        const double last = scenario.keyframes.empty() ? 0.0 : scenario.keyframes.back().time;
        // An end before the last keyframe would leave that keyframe unplayed. A later end keeps
        // the panel running with nothing new due.
        if (scenario.end < last || scenario.end > longest_scenario)
            in.fail(*end, "end is in seconds, from the last keyframe's time, " + number_text(last) + ", to 3600");
    }
    return scenario;
}

// ---- Playing ------------------------------------------------------------------

ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, Host& host, Aircraft& aircraft, Panel& panel,
                               std::function<void(u32)> write_light)
    : scenario_(scenario), host_(host), aircraft_(aircraft), panel_(panel), write_light_(std::move(write_light)) {
    // All clicks are checked before the first frame; apply() relies on this and uses the gauge it
    // finds without a test.
    for (const Keyframe& k : scenario_.keyframes) {
        for (const ScenarioClick& click : k.clicks) {
            PlacedGauge* gauge = panel_.find(click.gauge);
            if (gauge == nullptr)
                throw FileError(click.where + ": gauge " + quote(click.gauge) + " is not on the panel " +
                                escaped(panel_.layout().path));
            // Points count from 0, so on a background 100 wide x = 99 is accepted and 100 is not.
            if (click.x < 0 || click.y < 0 || click.x >= gauge->width || click.y >= gauge->height)
                throw FileError(click.where + ": (" + std::to_string(click.x) + ", " + std::to_string(click.y) +
                                ") lies outside " + click.gauge + "'s " + std::to_string(gauge->width) + " x " +
                                std::to_string(gauge->height) + " background");
        }
        // Keyframes come in time order, so each track's points do too, which apply() depends on.
        for (const Setting& s : k.sets) {
            Track* track = nullptr;
            for (Track& t : tracks_)
                if (t.what == s.what) track = &t;
            // Adding a track may move the others in memory, so the pointer is looked up afresh for
            // each setting.
            if (track == nullptr) track = &tracks_.emplace_back(Track{s.what, {}, 0});
            track->points.push_back({k.time, s.value, s.ramps});
        }
    }
}

ScenarioPlayer::~ScenarioPlayer() {
    // Without a call to apply() nothing was held and the time scale was not touched. Afterwards,
    // only tokens written at least once are released; flight values were never held by the player.
    if (!started_) return;
    for (const Track& track : tracks_)
        if (track.what.name.empty() && track.written > 0) aircraft_.release(track.what.token);
    aircraft_.set_time_scale(1);
}

// An end of 150 s at 30 a second gives 4500 + 1 = 4501 updates, the last at 150 s; an end of 0
// still gives one. The small addition keeps a product that rounding left just under a whole number
// from losing its update.
long ScenarioPlayer::updates(double rate) const { return std::lround(std::floor(scenario_.end * rate + 1e-9)) + 1; }

void ScenarioPlayer::write(const Quantity& what, double value) {
    if (what.name.empty()) {
        // Held before it is set: the session advances the aircraft by 0 right after apply(), and
        // the aircraft must not write over the token then. A ramp repeats this at each update.
        aircraft_.hold(what.token);
        host_.set(what.token, value);
    } else {
        aircraft_.set(what.name, value);
    }
}

void ScenarioPlayer::apply(double t) {
    if (!started_) {
        // Reset before the keyframes are played, so a speed given at 0 s still takes effect.
        started_ = true;
        aircraft_.set_time_scale(1);
    }
    for (Track& track : tracks_) {
        // The points due by t are written once each, in order; between a
        // point and the next one that ramps, the value moves linearly.
        while (track.written < track.points.size() && track.points[track.written].time <= t + time_slack)
            write(track.what, track.points[track.written++].value);
        // Before its first point a track writes nothing, and after its last it writes no more. In
        // between, `written` is also the index of the next point.
        if (track.written == 0 || track.written == track.points.size()) continue;
        const Point& from = track.points[track.written - 1];
        const Point& to = track.points[track.written];
        // From 0.2 at 10 s to 0.8 at 20 s, t = 15 gives 0.2 + 0.6 * 5 / 10 = 0.5. The divisor is
        // above zero because `from` is already due and `to` is not; points at equal times fall due
        // together. When `to` does not ramp, the value stays as `from` wrote it.
        if (to.ramps) write(track.what, from.value + (to.value - from.value) * (t - from.time) / (to.time - from.time));
    }
    // Several keyframes can fall due in one update; they act in file order, and moving the cursor
    // past them makes each act once.
    for (; next_keyframe_ < scenario_.keyframes.size() && scenario_.keyframes[next_keyframe_].time <= t + time_slack;
         ++next_keyframe_) {
        const Keyframe& k = scenario_.keyframes[next_keyframe_];
        for (u32 key : k.fail) host_.failures().insert(key);
        // Repairs come after failures, so a key listed in both ends up switched off.
        for (u32 key : k.repair) host_.failures().erase(key);
        // The session has already advanced the aircraft to this time, so a new speed counts from
        // the next interval on. Keyframe times are not scaled by it.
        if (k.speed) aircraft_.set_time_scale(*k.speed);
        // These test whether the keyframe gives a value, not the value itself, so night = false
        // and light = 0 still act.
        if (k.night) night_ = *k.night;
        if (k.light) write_light_(*k.light);
        // Clicks come last, so a module handling one finds this keyframe's values and failures
        // already in place.
        for (const ScenarioClick& click : k.clicks) host_.click(*panel_.find(click.gauge)->module, click.x, click.y);
    }
}

}  // namespace bench
