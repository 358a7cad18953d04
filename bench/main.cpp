// bench: load gauge modules, run them through frames with simulator values
// set and clicks made, and print what they show and send.
//
//   bench [options] MODULE...
//     --set TOKEN=VALUE     simulator variable (token in hex or decimal)
//     --frames N            frames to run after the clicks (default 1)
//     --click NAME:X,Y      click a module at a background point, after one frame
//     --order NAME,NAME     lifecycle order of the modules
//     --without NAME        leave an outside named variable unregistered
//     --bitmaps DIR         bitmap root for native modules
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host.h"

namespace {

using namespace bench;

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "bench: %s\nusage: bench [--set TOKEN=VALUE] [--frames N] [--click NAME:X,Y] "
                         "[--order A,B] [--without NAME] [--bitmaps DIR] MODULE...\n",
                 message);
    std::exit(2);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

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

void print_module(Host& host, Module& m) {
    std::printf("%s \"%s\"\n", m.name.c_str(), m.gauge->name);
    for_each_element(m.root(), [&](ElementHeader* e) {
        const ElementState* st = host.state(e);
        std::printf("  %-6s 0x%04x at (%d, %d)%s", type_name(e->type), static_cast<unsigned>(e->bitmap_id),
                    e->position.x, e->position.y, (e->image_flags & zanth::hidden_bit) ? " hidden" : "");
        if (st != nullptr) {
            if (e->type == zanth::ElementType::string)
                std::printf(" text \"%s\"", st->text.c_str());
            else if (e->type == zanth::ElementType::moving_image || e->type == zanth::ElementType::sprite)
                std::printf(" x %g y %g rotation %g", st->x, st->y, st->rotation);
            else if (e->type != zanth::ElementType::static_image)
                std::printf(" value %g", st->value);
        }
        std::printf("\n");
    });
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::vector<std::pair<unsigned, double>> sets;
    std::vector<std::string> clicks, order, paths;
    int frames = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--set") {
            auto parts = split(value(), '=');
            if (parts.size() != 2) usage("--set takes TOKEN=VALUE");
            sets.emplace_back(std::strtoul(parts[0].c_str(), nullptr, 0), std::strtod(parts[1].c_str(), nullptr));
        } else if (arg == "--frames") {
            frames = std::atoi(value().c_str());
        } else if (arg == "--click") {
            clicks.push_back(value());
        } else if (arg == "--order") {
            order = split(value(), ',');
        } else if (arg == "--without") {
            std::string name = value();
            if (name == "Decision.Height") options.outside.decision_height = false;
            else if (name == "FD.Mode.Select") options.outside.fd_mode_select = false;
            else if (name == "FD.Alt.Hold") options.outside.fd_alt_hold = false;
            else if (name == "FD.Pitch.Command") options.outside.fd_pitch_command = false;
            else usage(("no outside variable " + name).c_str());
        } else if (arg == "--bitmaps") {
            options.bitmap_root = value();
        } else if (!arg.empty() && arg[0] == '-') {
            usage(("unknown option " + arg).c_str());
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) usage("no module given");

    try {
        Host host(options);
        for (const std::string& path : paths) host.load(path);
        host.set_order(order);
        for (auto [token, v] : sets) host.set(token, v);
        host.start();
        host.frame();
        for (const std::string& click : clicks) {
            auto parts = split(click, ':');
            auto point = parts.size() == 2 ? split(parts[1], ',') : std::vector<std::string>{};
            Module* m = parts.size() == 2 ? host.find(parts[0]) : nullptr;
            if (m == nullptr || point.size() != 2) usage(("bad click " + click).c_str());
            ClickResult r = host.click(*m, std::atoi(point[0].c_str()), std::atoi(point[1].c_str()));
            std::printf("click %s: %s\n", click.c_str(), r.record < 0 ? "no area" : "taken");
        }
        host.frames(frames);
        for (Module* m : host.modules()) print_module(host, *m);
        for (const KeyEvent& e : host.key_events())
            std::printf("event 0x%05x value %u from %s%s\n", e.id, e.value, e.module.c_str(), e.by_click ? " (area)" : "");
        for (const std::string& problem : host.problems()) std::printf("problem: %s\n", problem.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
