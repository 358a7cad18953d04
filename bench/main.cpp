// bench: load gauge modules, run them through frames with simulator values
// set and clicks made, print what they show and send, and draw them.
// `bench --help` prints the options.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "inspect.h"
#if ZANTH_BENCH_RENDER
#include "render.h"
#endif

namespace {

using namespace bench;

constexpr const char options_text[] =
    "usage: bench [options] MODULE...\n"
    "       bench inspect [--bitmaps DIR] MODULE\n"
    "                      print the module's records without running it\n"
    "  --set TOKEN=VALUE   simulator variable (token in hex or decimal)\n"
    "  --frames N          frames to run after the clicks (default 1)\n"
    "  --click NAME:X,Y    click a module at a background point, after one frame\n"
    "  --order A,B         lifecycle order of the modules\n"
    "  --without NAME      leave an outside named variable unregistered\n"
    "  --bitmaps DIR       bitmap root for native modules\n"
    "  --light N           \"Light\" (0 off, 1 on): written into the compass's storage,\n"
    "                      or registered by the bench when no module registers it\n"
    "  --failure KEY       switch a failure key on (repeatable)\n"
    "  --png FILE          draw the first module, or --gauge NAME, after the frames\n"
    "  --gauge NAME        the module --png draws\n"
    "  --night             draw --png under the night ambient\n"
    "  --scale N           picture pixels per background pixel (default 1)\n"
    "  --sheet FILE        every module, day (\"Light\" as --light sets it, else 0) and\n"
    "                      night (\"Light\" 1, one more frame), on one labelled sheet\n"
    "  --help              this text\n"
    "Prints every element (position, hidden or not, value or text), the key events\n"
    "sent and anything the host noticed.\n";

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "bench: %s\n%s", message, options_text);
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
    int number = 0;
    for_each_element(m.root(), [&](ElementHeader* e) {
        const ElementState* st = host.state(e);
        std::printf("  %2d %-6s 0x%04x at (%d, %d)%s", ++number, type_name(e->type),
                    static_cast<unsigned>(e->bitmap_id), e->position.x, e->position.y,
                    (e->image_flags & zanth::hidden_bit) ? " hidden" : "");
        if (st != nullptr) {
            if (e->type == zanth::ElementType::string)
                std::printf(" text \"%s\"", st->text.c_str());
            else if (e->type == zanth::ElementType::moving_image || e->type == zanth::ElementType::sprite)
                std::printf(" x %g y %g rotation %g", st->x, st->y, st->rotation);
            else if (e->type != zanth::ElementType::static_image)
                std::printf(" value %g", st->value);
            if (st->drawn_angle) std::printf(" angle %g", *st->drawn_angle);
        }
        std::printf("\n");
    });
}

// "Light" as the bench plays it: the compass's storage when a module
// registered the name at install, otherwise storage of the bench's own,
// registered before any module binds it.
void provide_light(Host& host, u32& bench_storage, u32 value) {
    if (const NamedVariable* light = host.named("Light")) {
        *static_cast<u32*>(light->storage) = value;
        return;
    }
    bench_storage = value;
    host.register_named("Light", &bench_storage);
}

#if ZANTH_BENCH_RENDER
void set_light(Host& host, u32 value) {
    if (const NamedVariable* light = host.named("Light")) *static_cast<u32*>(light->storage) = value;
}

void report(const Picture& picture) {
    for (const std::string& problem : picture.problems) std::printf("problem: %s\n", problem.c_str());
}
#endif

int inspect_command(int argc, char** argv) {
    HostOptions options;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bitmaps" && i + 1 < argc) options.bitmap_root = argv[++i];
        else if (!arg.empty() && arg[0] == '-') usage(("unknown option " + arg + " for inspect").c_str());
        else paths.push_back(arg);
    }
    if (paths.size() != 1) usage("inspect takes one module");
    try {
        Host host(options);
        std::fputs(inspect(host.load(paths[0])).c_str(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "inspect") == 0) return inspect_command(argc, argv);
    HostOptions options;
    std::vector<std::pair<unsigned, double>> sets;
    std::vector<std::string> clicks, order, paths;
    std::vector<u32> failures;
    std::optional<u32> light;
    std::string png, gauge, sheet;
    bool night = false;
    double scale = 1.0;
    int frames = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(options_text, stdout);
            return 0;
        } else if (arg == "--set") {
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
        } else if (arg == "--light") {
            light = static_cast<u32>(std::strtoul(value().c_str(), nullptr, 0));
        } else if (arg == "--failure") {
            failures.push_back(static_cast<u32>(std::strtoul(value().c_str(), nullptr, 0)));
        } else if (arg == "--png") {
            png = value();
        } else if (arg == "--gauge") {
            gauge = value();
        } else if (arg == "--night") {
            night = true;
        } else if (arg == "--scale") {
            scale = std::strtod(value().c_str(), nullptr);
            if (!(scale > 0.0 && scale <= 16.0)) usage("--scale takes a number above 0, up to 16");
        } else if (arg == "--sheet") {
            sheet = value();
        } else if (!arg.empty() && arg[0] == '-') {
            usage(("unknown option " + arg).c_str());
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) usage("no module given");
#if !ZANTH_BENCH_RENDER
    if (!png.empty() || !sheet.empty() || night) usage("this build of the bench draws no pictures");
#endif

    // Outlives the host, which may hold modules bound to it.
    u32 bench_light = 0;
    try {
        Host host(options);
        for (const std::string& path : paths) host.load(path);
        host.set_order(order);
        for (auto [token, v] : sets) host.set(token, v);
        for (u32 key : failures) host.failures().insert(key);
        host.install_all();
        if (light || !sheet.empty()) provide_light(host, bench_light, light.value_or(0));
        host.initialize_all();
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

#if ZANTH_BENCH_RENDER
        if (!png.empty()) {
            Module* m = gauge.empty() ? host.modules().front() : host.find(gauge);
            if (m == nullptr) usage(("no module " + gauge + " loaded").c_str());
            Picture picture = render(host, *m, {.night = night, .scale = scale});
            report(picture);
            if (!art::write_png(picture.image, png)) throw std::runtime_error("cannot write " + png);
        }
        if (!sheet.empty()) {
            std::vector<SheetEntry> entries;
            for (Module* m : host.modules()) {
                Picture day = render(host, *m, {.night = false, .scale = scale});
                report(day);
                entries.push_back({m->name, std::move(day.image), {}});
            }
            set_light(host, 1);
            host.frame();
            for (std::size_t i = 0; i < entries.size(); ++i)
                entries[i].night = render(host, *host.modules()[i], {.night = true, .scale = scale}).image;
            if (!art::write_png(contact_sheet(entries), sheet)) throw std::runtime_error("cannot write " + sheet);
        }
#endif
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
