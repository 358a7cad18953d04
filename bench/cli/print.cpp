#include "cli/print.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <tuple>

#include "aircraft/aircraft.h"

namespace bench {

namespace {

const char* type_name(zanth::ElementType type) {
    switch (type) {
    case zanth::ElementType::static_image: return "static";
    case zanth::ElementType::needle: return "needle";
    case zanth::ElementType::string: return "string";
    case zanth::ElementType::icon: return "icon";
    case zanth::ElementType::moving_image: return "moving";
    case zanth::ElementType::sprite: return "sprite";
    default: return "?";
    }
}

// The host keeps a needle's angle continuous along its table (it may pass
// 360); printed, it is a direction from 0 up to 360.
double compass_degrees(double angle) {
    const double turned = std::fmod(angle, 360.0);
    return turned < 0.0 ? turned + 360.0 : turned;
}

// printf into a string: the report's lines keep the command line's format.
template <class... Args>
void put(std::string& out, const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    out += line;
}

void print_module(std::string& out, Host& host, Module& m) {
    put(out, "%s \"%s\"\n", m.name.c_str(), m.gauge->name);
    int number = 0;
    for_each_element(m.root(), [&](ElementHeader* e) {
        const ElementState* st = host.state(e);
        put(out, "  %2d %-6s 0x%04x at (%d, %d)%s", ++number, type_name(e->type), static_cast<unsigned>(e->bitmap_id),
            e->position.x, e->position.y, (e->image_flags & zanth::hidden_bit) ? " hidden" : "");
        if (st != nullptr) {
            if (e->type == zanth::ElementType::string) {
                // The host reads one character past the count, so that a
                // gauge that writes past its count (and leaves no end) shows.
                const std::size_t count = reinterpret_cast<const zanth::StringElement*>(e)->char_count;
                out += " text \"" + st->text.substr(0, count) + "\"";
                if (st->text.size() > count)
                    out += ", then \"" + st->text.substr(count) + "\" past its " + std::to_string(count) + " characters";
            }
            else if (e->type == zanth::ElementType::moving_image || e->type == zanth::ElementType::sprite)
                put(out, " x %g y %g rotation %g", st->x, st->y, st->rotation);
            else if (e->type != zanth::ElementType::static_image)
                put(out, " value %g", st->value);
            if (st->drawn_angle) put(out, " angle %g", compass_degrees(*st->drawn_angle));
        }
        out += "\n";
    });
}

// Each distinct event once, in the order first sent, with how often when
// more than once: a panel sends some events on every update.
void print_events(std::string& out, Host& host) {
    struct Seen {
        const KeyEvent* event;
        long count;
    };
    std::vector<Seen> seen;
    if (host.key_events_dropped() != 0) put(out, "(%zu earlier events not kept)\n", host.key_events_dropped());
    for (const KeyEvent& e : host.key_events()) {
        auto same = [&](const Seen& s) { return *s.event == e; };
        if (auto found = std::find_if(seen.begin(), seen.end(), same); found != seen.end())
            ++found->count;
        else
            seen.push_back({&e, 1});
    }
    for (const Seen& s : seen) {
        const KeyEvent& e = *s.event;
        put(out, "event 0x%05x value %u from %s%s", static_cast<unsigned>(e.id), static_cast<unsigned>(e.value),
            e.module.c_str(), e.by_click ? " (area)" : "");
        if (s.count > 1) put(out, " (%ld times)", s.count);
        out += "\n";
    }
}

// The aircraft after the run: the flight values given, the system values,
// and the events it left alone, each once.
void print_aircraft(std::string& out, Session& session, const Aircraft& aircraft) {
    put(out, "time %g s\n", session.seconds());
    for (const FlightValue& v : flight_values())
        if (std::optional<double> value = aircraft.value(v.name)) put(out, "flight %s %g\n", v.name, *value);
    for (const auto& [name, value] : aircraft.systems()) put(out, "system %s %g\n", name.c_str(), value);
    for (const LeftAlone& l : aircraft.left_alone()) {
        std::string modules;
        for (const std::string& m : l.modules) modules += (modules.empty() ? "" : ", ") + m;
        put(out, "left alone: event 0x%05x value %u from %s (%ld %s)\n", static_cast<unsigned>(l.id),
            static_cast<unsigned>(l.value), modules.c_str(), l.count, l.count == 1 ? "time" : "times");
    }
}

}  // namespace

std::string frame_report(Session& session) {
    std::string out;
    Host& host = session.host();
    for (const ClickOutcome& click : session.clicks())
        put(out, "click %s: %s\n", click.click.text.c_str(), click.result.record < 0 ? "no area" : "taken");
    for (Module* m : host.modules()) print_module(out, host, *m);
    print_events(out, host);
    if (session.panel()) print_aircraft(out, session, session.aircraft());
    return out;
}

std::string problems_report(Session& session) {
    std::string out;
    for (const std::string& problem : session.host().problems()) out += "problem: " + problem + "\n";
    return out;
}

}  // namespace bench
