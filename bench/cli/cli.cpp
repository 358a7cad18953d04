/*
 * Turns the argument list into an Options value, or throws UsageError with one line at the first
 * thing it refuses. Parsing runs in stages: a search for help, the optional command word, a
 * left-to-right pass in which a table row stores each option through its reader, then the checks
 * that need the complete command line. Which command was chosen is settled before the first option
 * is read, because readers and refusals depend on it. A set of the option names already seen lets
 * the later checks tell a given value from a default. Path checks that touch the file system are a
 * separate step on the finished Options, and the help text is built from a table that also knows
 * which lines concern pictures.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "host/message_text.h"
#include "host/library.h"  // module_name_of
#include "session/standard_output.h"

namespace bench {

namespace {

// The help's lines; those of what only a bench that draws pictures does
// are left out of the other's (the Windows bench's) help.
struct HelpLine {
    // False unless a row sets it, so a row that names just its text is printed by both kinds of
    // build.
    bool pictures = false;
    const char* text;
};
// The rows are joined in this order with nothing between them, so each text carries its own
// newline. A sentence that runs over several rows needs the same `pictures` value in all of them,
// or one build prints half of it.
constexpr HelpLine help_lines[] = {
    {.text = "usage: bench [options] MODULE...\n"},
    {.text = "       bench --panel FILE [--scenario FILE] [options]\n"},
    {.text = "       bench inspect [--bitmaps DIR] MODULE\n"},
    {.text = "       bench check [--json] [--timeout SECONDS] [--bitmaps DIR] MODULE...\n"},
    {.pictures = true, .text = "       bench window [--panel FILE [--scenario FILE] [--view NAME]... | MODULE...] [options]\n"},
    {.pictures = true, .text = "       bench serve --panel FILE [--scenario FILE] [--listen ADDR:PORT] [options]\n"},
    {.text = "Runs the modules (install, initialize, one frame, the clicks, then the frames)\n"},
    {.text = "and prints every element (number in drawing order, position, hidden or not,\n"},
    {.text = "value or text, a needle's drawn angle), the key events sent and anything the\n"},
    {.text = "host noticed.\n"},
    {.text = "  --set TOKEN=VALUE   simulator variable (token in decimal, or hex after 0x); with\n"},
    {.text = "                      --scenario, its value until the scenario sets the token (one\n"},
    {.text = "                      that the scenario sets at 0 s is refused)\n"},
    {.text = "  --frames N          frames to run after the clicks (default 1)\n"},
    {.text = "  --click NAME:X,Y    click a module at a background point, after one frame\n"},
    {.text = "                      (repeatable; NAME is a module's file name without extension)\n"},
    {.text = "  --order A,B         lifecycle order of the modules, by name\n"},
    {.text = "  --without NAME      leave an outside named variable unregistered: Decision.Height,\n"},
    {.text = "                      FD.Mode.Select, FD.Alt.Hold or FD.Pitch.Command\n"},
    {.text = "  --bitmaps DIR       bitmap root for native modules (DIR/<module>/<id>.bmp)\n"},
    {.text = "  --light N           \"Light\" (0 off, 1 on): written into the compass's storage,\n"},
    {.text = "                      or registered by the bench when no module registers it\n"},
    {.text = "  --failure KEY       switch a failure key on (repeatable)\n"},
    {.pictures = true, .text = "  --png FILE          draw the first module, or --gauge NAME, after the frames\n"},
    {.pictures = true, .text = "  --gauge NAME        the module --png draws\n"},
    {.pictures = true, .text = "  --night             draw --png under the night ambient\n"},
    {.pictures = true, .text = "  --scale N           picture pixels per background pixel, above 0 up to 16\n"},
    {.pictures = true, .text = "                      (default 1)\n"},
    {.pictures = true, .text = "  --sheet FILE        every module, day (\"Light\" as --light sets it, else 0) and\n"},
    {.pictures = true, .text = "                      night (\"Light\" 1, one more frame), on one labelled sheet\n"},
    {.pictures = true, .text = "  --small             write --png and --sheet as small as PNG goes (slower): for\n"},
    {.pictures = true, .text = "                      pictures kept in the repository\n"},
    {.text = "  --panel FILE        the panel layout (panel/*.toml) instead of modules: every\n"},
    {.text = "                      module it lists, at its place.\n"},
    {.pictures = true, .text = "                      --png draws the whole panel.\n"},
    {.text = "                      Each frame of a panel run is one update of simulated time\n"},
    {.text = "                      (30 a second) of the aircraft, which starts cold and dark\n"},
    {.text = "  --modules DIR       the modules folder --panel loads from (default: the built one)\n"},
    {.text = "  --scenario FILE     play a scripted flight (panel/scenarios/*.toml) on the panel\n"},
    {.text = "                      instead of --click and --frames\n"},
    {.pictures = true, .text = "  --animation FILE    write the scenario's run as an animation, an animated WebP\n"},
    {.pictures = true, .text = "                      (FILE.webp) or an H.264 video (FILE.mp4); --scale sizes it\n"},
    {.pictures = true, .text = "  --fps N             animation frames a second, 1 to 30 (default 10)\n"},
    {.pictures = true, .text = "  --quality N         the animation's lossy coding, 0 (smallest) to 100 (default 80)\n"},
    {.pictures = true, .text = "  --lossless          the animation with every pixel kept\n"},
    {.pictures = true, .text = "  --from S, --to S    record the scenario from S seconds and up to S seconds only\n"},
    {.pictures = true, .text = "  --at S              draw --png at S seconds of the scenario instead of its end\n"},
    {.pictures = true, .text = "  --print             print every element also when a file is written\n"},
    {.text = "  --quiet             print nothing but problems (the host's, the drawing's)\n"},
    {.text = "  --help              this text\n"},
    {.pictures = true, .text = "Pictures are .png, animations .webp or .mp4; FILE - writes to standard output (the\n"},
    {.pictures = true, .text = "lines the bench prints then go to standard error), and a device or a pipe is\n"},
    {.pictures = true, .text = "written into, never replaced. A run that writes a file prints one line for\n"},
    {.pictures = true, .text = "it (path, size, frames); one that writes none prints every element.\n"},
    {.text = "check checks each module for what would fail in the simulator, in a process of\n"},
    {.text = "its own, and reports errors, warnings and notes (bench check --help).\n"},
    {.text = "inspect prints a module's records without running it: the gauge header, every\n"},
    {.text = "element in drawing order, the mouse list and the bitmaps.\n"},
    {.pictures = true, .text = "window opens the panel (or the modules side by side) in a window, to work by\n"},
    {.pictures = true, .text = "hand: clicks go to the gauges, keys drive the aircraft (H lists them), P plays\n"},
    {.pictures = true, .text = "the scenario, rebuilt modules are reloaded. It takes --panel, --modules,\n"},
    {.pictures = true, .text = "--scenario, --set, --failure, --light, --night (start at night), --scale (the\n"},
    {.pictures = true, .text = "zoom to open at; default: the whole panel on the display), --order, --without\n"},
    {.pictures = true, .text = "and --bitmaps. --view NAME shows one view of the layout (a [[view]], or a\n"},
    {.pictures = true, .text = "module alone) fitted to its window; several --view open a window each on\n"},
    {.pictures = true, .text = "one aircraft. Enter: fullscreen; Insert or Print Screen: a screenshot.\n"},
    {.pictures = true, .text = "--controls opens a window of on-screen levers: throttles, gear, flaps.\n"},
    {.pictures = true, .text = "serve runs one aircraft on the panel and serves the page on --listen (default\n"},
    {.pictures = true, .text = "127.0.0.1:8080): each page opened with ?remote shows its view of it and sends\n"},
    {.pictures = true, .text = "its clicks and keys back (docs/views.md).\n"},
};

}  // namespace

std::string help_text(bool draws_pictures) {
    std::string text;
    for (const HelpLine& line : help_lines)
        if (draws_pictures || !line.pictures) text += line.text;
    return text;
}

namespace {

// Being noreturn is what lets the readers write `if (!value) refuse(...)` and dereference the
// optional on the next line.
[[noreturn]] void refuse(const std::string& message) { throw UsageError(message); }

// The whole text must be the number: no sign where none belongs, no
// spaces, nothing after it.
std::optional<u32> read_u32(const std::string& text) {
    // The size test asks for at least one character after the prefix. A bare "0x" is therefore
    // read as decimal, stops at the x with input left over, and is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // from_chars does not accept a 0x prefix even in base 16, so it is stepped over here: "0x1F"
    // is read from "1F" and gives 31.
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    u32 value = 0;
    auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    // Three ways to fail: no digits or a value past 32 bits sets the error (4294967296 does),
    // trailing text leaves `end` short of `last` ("12a" stops at the a), and an empty text has
    // nothing to read. A minus sign is no digit for an unsigned type, so "-1" fails too.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Takes a leading minus but no plus, and no fraction: "-5" reads, "+5" and "1.5" do not. Ranges
// are left to the callers, which can then say which limit was missed.
std::optional<int> read_int(const std::string& text) {
    const char* last = text.data() + text.size();
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || end != last || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> read_double(const std::string& text) {
    const char* last = text.data() + text.size();
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars also reads "inf" and "nan" as doubles, hence the finiteness test; the range
    // checks of the callers can rely on an ordinary number. Exponents are accepted, so "1e3" is
    // 1000, and the decimal point is a dot whatever the locale.
    if (error != std::errc() || end != last || text.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// `what` goes straight in front of the quoted text, so it brings its own trailing space ("token ",
// "key ") or is empty, as --light passes it.
u32 u32_of(const std::string& option, const std::string& what, const std::string& text) {
    std::optional<u32> value = read_u32(text);
    if (!value) refuse(option + ": " + what + quote(text) + " is not a number from 0 to 4294967295, in decimal or in hex after 0x");
    return *value;
}

// ---- The options, one row each --------------------------------------------------

void read_set(Options& o, const std::string&, const std::string& text) {
    const std::vector<std::string> parts = split(text, '=');
    // Exactly two parts are wanted, so "5=1=2", which splits into three, is refused rather than
    // cut at the first sign.
    if (parts.size() != 2) refuse("--set: " + quote(text) + " is not TOKEN=VALUE");
    const u32 token = u32_of("--set", "token ", parts[0]);
    // As in a scenario: token 0 is no simulator variable.
    if (token == 0) refuse("--set: token " + quote(parts[0]) + " is not a token from 0x1 to 0xffffffff; token 0 means none");
    std::optional<double> number = read_double(parts[1]);
    if (!number) refuse("--set: value " + quote(parts[1]) + " is not a finite number");
    // The numbers are compared, not their spelling: 0x10=1 followed by 16=2 names token 16 twice
    // and is refused. This is why --set may repeat in the option table and still cannot overwrite
    // an earlier value.
    for (const SetValue& earlier : o.sets)
        if (earlier.token == token) refuse("--set: token " + parts[0] + " set twice");
    o.sets.push_back({token, *number});
}

void read_frames(Options& o, const std::string&, const std::string& text) {
    std::optional<int> count = read_int(text);
    if (!count) refuse("--frames: " + quote(text) + " is not a whole number");
    // Zero is accepted: the run then has no frames after the clicks.
    if (*count < 0) refuse("--frames: " + text + " is negative");
    o.frames = *count;
}

void read_click(Options& o, const std::string&, const std::string& text) {
    const std::vector<std::string> parts = split(text, ':');
    // The point is split only when there is exactly one part after the name. Otherwise `point`
    // stays empty and the test below refuses the whole argument without indexing a part that is
    // not there.
    const std::vector<std::string> point = parts.size() == 2 ? split(parts[1], ',') : std::vector<std::string>{};
    if (parts.size() != 2 || parts[0].empty() || point.size() != 2) refuse("--click: " + quote(text) + " is not NAME:X,Y");
    // Negative coordinates pass, since read_int takes a sign and the size of the module's
    // background is not known while parsing.
    std::optional<int> x = read_int(point[0]), y = read_int(point[1]);
    if (!x || !y) refuse("--click: " + quote(text) + ": the point is not two whole numbers X,Y");
    // "zanth_sticker:40,25" is stored as module zanth_sticker, x 40, y 25, together with the text
    // as typed. Whether such a module was given is decided in Parser::check, because its path may
    // come later on the command line.
    o.clicks.push_back({text, parts[0], *x, *y});
}

void read_without(Options& o, const std::string&, const std::string& name) {
    const auto* found = std::find_if(std::begin(outside_variables), std::end(outside_variables),
                                     [&](const OutsideVariable& v) { return name == v.name; });
    if (found == std::end(outside_variables)) refuse("--without: the bench registers no outside variable " + quote(name));
    // `registered` is a pointer to a member, so the table row chooses which flag of `outside` is
    // cleared. Naming the same variable again writes false again, so repeating the option needs no
    // refusal.
    o.host.outside.*found->registered = false;
}

void read_failure(Options& o, const std::string& option, const std::string& text) {
    const u32 key = u32_of(option, "key ", text);
    if (key == 0) refuse("--failure: key 0 ends a failure list; failure keys start at 1");
    // Keys are kept in the order given, and a repeated key is stored again.
    o.failures.push_back(key);
}

void read_scale(Options& o, const std::string&, const std::string& text) {
    std::optional<double> scale = read_double(text);
    if (!scale) refuse("--scale: " + quote(text) + " is not a number");
    // 16 itself is allowed and 0 is not, so later code can divide by the scale or multiply with it
    // without meeting zero or a negative size.
    if (!(*scale > 0.0 && *scale <= 16.0)) refuse("--scale: " + text + " is not above 0 and up to 16");
    o.scale = *scale;
    // This depends on the command word having been read before any option. `zoom` stays empty
    // without --scale, which is how a window tells "open at 1" from "no zoom asked for", a
    // difference that `scale` with its default of 1.0 cannot show.
    if (o.command == Options::Command::window) o.zoom = *scale;
}

void read_quality(Options& o, const std::string&, const std::string& text) {
    std::optional<int> quality = read_int(text);
    if (!quality) refuse("--quality: " + quote(text) + " is not a whole number");
    // Both ends are valid values.
    if (*quality < 0 || *quality > 100) refuse("--quality: " + text + " is not from 0 to 100");
    o.quality = *quality;
}

// A time of the scenario, in seconds from its start.
template <std::optional<double> Options::*field>
void read_seconds(Options& o, const std::string& option, const std::string& text) {
    std::optional<double> seconds = read_double(text);
    if (!seconds) refuse(option + ": " + quote(text) + " is not a number of seconds");
    // 0 and 10000000 are both accepted. How the times relate to each other, --from before --to, is
    // checked once both have been read.
    if (!(*seconds >= 0.0 && *seconds <= 1e7)) refuse(option + ": " + text + " is not a time of the scenario, from 0 seconds");
    // The template argument picks the member, so --from, --to and --at share this reader and its
    // messages, with the option's own name put in front.
    o.*field = *seconds;
}

void read_fps(Options& o, const std::string&, const std::string& text) {
    std::optional<int> fps = read_int(text);
    if (!fps) refuse("--fps: " + quote(text) + " is not a whole number");
    // At the two limits 1 and 30 are accepted; 0 is refused, so the time between two frames can be
    // worked out as a division by fps.
    if (*fps < 1 || *fps > 30) refuse("--fps: " + text + " is not from 1 to 30");
    o.fps = *fps;
}

// What an empty value of a naming option fails to name.
std::string name_kind(const std::string& option) {
    // The result completes "an empty ...". Options without a word of their own here, such as
    // --panel or --listen, get plain "name".
    if (option == "--png" || option == "--sheet") return "file name";
    if (option == "--gauge") return "module name";
    return "name";
}

// A file, folder or module name, which may not be empty: what it names is
// checked once every argument is read.
template <std::string Options::*field>
void read_name(Options& o, const std::string& option, const std::string& text) {
    // An empty string in these fields means "not given" to every later check, so an empty value
    // has to be refused here; otherwise `--png ""` would pass as if the option were absent.
    if (text.empty()) refuse(option + ": an empty " + name_kind(option));
    o.*field = text;
}

template <bool Options::*field>
void read_switch(Options& o, const std::string&, const std::string&) {
    // The third argument is the empty string Parser::option passes for a row that takes no value.
    // Setting true twice changes nothing, so whether a repeat is refused is purely the row's
    // choice.
    o.*field = true;
}

// How one option is recognised and read. A new option needs a row, and also a decision in
// Parser::option on the commands it applies to and in Parser::check on the options it depends on.
struct OptionRow {
    // Compared with the whole argument, dashes included, so "--frames=5" is an unknown option; the
    // value has to be an argument of its own.
    const char* name;
    bool once;         // a second use would silently replace the first
    // When true, the next argument is taken whatever it looks like. That is what lets `--png -`
    // name standard output, although the value starts with a dash.
    bool takes_value;
    void (*read)(Options&, const std::string& option, const std::string& value);
};

// clang-format off
const OptionRow option_rows[] = {
    {.name = "--set",       .once = false, .takes_value = true,  .read = read_set},
    {.name = "--frames",    .once = true,  .takes_value = true,  .read = read_frames},
    {.name = "--click",     .once = false, .takes_value = true,  .read = read_click},
    {.name = "--order",     .once = true,  .takes_value = true,  .read = [](Options& o, const std::string&, const std::string& v) { o.order = split(v, ','); }},
    {.name = "--without",   .once = false, .takes_value = true,  .read = read_without},
    {.name = "--bitmaps",   .once = true,  .takes_value = true,  .read = [](Options& o, const std::string& opt, const std::string& v) {
        // Only emptiness is judged while parsing; that the folder exists is left to check_paths.
        if (v.empty()) refuse(opt + ": an empty directory name");
        o.host.bitmap_root = v;
    }},
    {.name = "--light",     .once = true,  .takes_value = true,  .read = [](Options& o, const std::string& opt, const std::string& v) { o.light = u32_of(opt, "", v); }},
    {.name = "--failure",   .once = false, .takes_value = true,  .read = read_failure},
    {.name = "--png",       .once = true,  .takes_value = true,  .read = read_name<&Options::png>},
    {.name = "--gauge",     .once = true,  .takes_value = true,  .read = read_name<&Options::gauge>},
    {.name = "--night",     .once = false, .takes_value = false, .read = read_switch<&Options::night>},
    {.name = "--scale",     .once = true,  .takes_value = true,  .read = read_scale},
    {.name = "--panel",     .once = true,  .takes_value = true,  .read = read_name<&Options::panel>},
    {.name = "--modules",   .once = true,  .takes_value = true,  .read = read_name<&Options::modules_dir>},
    {.name = "--scenario",  .once = true,  .takes_value = true,  .read = read_name<&Options::scenario>},
    {.name = "--animation", .once = true,  .takes_value = true,  .read = read_name<&Options::animation>},
    {.name = "--fps",       .once = true,  .takes_value = true,  .read = read_fps},
    {.name = "--quality",   .once = true,  .takes_value = true,  .read = read_quality},
    {.name = "--lossless",  .once = true,  .takes_value = false, .read = read_switch<&Options::lossless>},
    {.name = "--from",      .once = true,  .takes_value = true,  .read = read_seconds<&Options::from>},
    {.name = "--to",        .once = true,  .takes_value = true,  .read = read_seconds<&Options::to>},
    {.name = "--at",        .once = true,  .takes_value = true,  .read = read_seconds<&Options::at>},
    {.name = "--small",     .once = true,  .takes_value = false, .read = read_switch<&Options::small_pictures>},
    {.name = "--sheet",     .once = true,  .takes_value = true,  .read = read_name<&Options::sheet>},
    {.name = "--print",     .once = true,  .takes_value = false, .read = read_switch<&Options::print>},
    {.name = "--quiet",     .once = true,  .takes_value = false, .read = read_switch<&Options::quiet>},
    {.name = "--view",      .once = false, .takes_value = true,  .read = [](Options& o, const std::string& opt, const std::string& v) {
        if (v.empty()) refuse(opt + ": an empty view name");
        // Views add up in the order given, and none replaces another, so the row allows repeats.
        o.views.push_back(v);
    }},
    {.name = "--listen",    .once = true,  .takes_value = true,  .read = read_name<&Options::listen>},
    {.name = "--controls",  .once = true,  .takes_value = false, .read = read_switch<&Options::controls>},
};
// clang-format on

// Reads the command line in one pass; checks that need every argument
// (module names, options that need another) follow.
class Parser {
public:
    // Keeps a reference to the arguments, so they must outlive the parser. One parser reads one
    // command line: the options and the names seen pile up in its members and are not reset by
    // parse().
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    Options parse(bool draws_pictures) {
        // Looked for among all arguments before anything is judged, so help wins over every
        // mistake on the same line. It also wins where a value was expected: `--png --help` prints
        // the help.
        if (std::find_if(args_.begin(), args_.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
            args_.end()) {
            options_.command = Options::Command::help;
            return options_;
        }
        std::size_t i = 0;
        // Just the first argument can be a command, so `--night window` treats "window" as a
        // module path. A module in the current folder whose name has no extension must be written
        // with a directory, such as ./zanth_sticker, or it is refused here as an unknown command.
        if (!args_.empty() && is_command_word(args_[0])) {
            if (args_[0] != "inspect" && args_[0] != "window" && args_[0] != "serve")
                refuse("unknown command " + quote(args_[0]) +
                       "; the commands are check, inspect, window and serve, modules are given by path");
            // Set before the loop because option() and read_scale look at the command while
            // reading. Without a command word it keeps its default, run.
            options_.command = args_[0] == "inspect" ? Options::Command::inspect
                               : args_[0] == "window" ? Options::Command::window
                                                      : Options::Command::serve;
            i = 1;
        }
        for (; i < args_.size(); ++i) {
            const std::string& arg = args_[i];
            // A lone "-" has size 1 and is not taken for an option; it goes to the modules like
            // any other word.
            if (arg.size() > 1 && arg[0] == '-') {
                // `i` is passed by reference: an option with a value moves it onto that value, and
                // the loop's own step then moves past it.
                option(arg, i);
            } else {
                if (arg.empty()) refuse("an empty argument where a module path belongs");
                options_.modules.push_back(arg);
            }
        }
        // Comes after the loop so that options may stand in any order: --fps before --animation is
        // as good as after it.
        check(draws_pictures);
        return options_;
    }

private:
    // A first argument that could not be a module's path: no directory, no
    // extension, not an option.
    static bool is_command_word(const std::string& arg) {
        // An empty first argument is no command word either, which leaves it to the loop and its
        // clearer message about a missing module path.
        return !arg.empty() && arg[0] != '-' && arg.find_first_of("/\\.") == std::string::npos;
    }

    // What a window has no use for: it runs until closed, clicks with the
    // mouse and draws on the screen.
    static bool window_refuses(const std::string& arg) {
        // --scale and --view are not in the list because a window takes both; option() adds them
        // for serve, which shares the list. --small needs no entry: check() refuses it without
        // --png or --sheet, and a window can have neither.
        for (const char* option : {"--frames", "--click", "--png", "--gauge", "--sheet", "--animation", "--fps", "--quality",
                                   "--lossless", "--from", "--to", "--at", "--print", "--quiet"})
            if (arg == option) return true;
        return false;
    }

    std::string value(const std::string& option, std::size_t& i) {
        // `i` is the index of the option itself. In {"--frames", "5", "a.dll"} it goes from 0 to 1
        // here, and the loop continues at 2.
        if (i + 1 >= args_.size()) refuse(option + " needs a value");
        return args_[++i];
    }

    // An option whose second use would silently replace the first.
    void once(const std::string& option) {
        // insert() reports false when the name was already there. Since only options marked `once`
        // come through here, given_ knows nothing of repeatable ones such as --click; checks on
        // those must look at the vectors they fill.
        if (!given_.insert(option).second) refuse(option + " given twice");
    }

    void option(const std::string& arg, std::size_t& i) {
        // The refusals that depend on the command come before the table lookup, so they can give
        // the reason an option does not apply. Under inspect this covers misspelt options too:
        // anything but --bitmaps gets the inspect message.
        const bool inspect = options_.command == Options::Command::inspect;
        if (inspect && arg != "--bitmaps") refuse("inspect: " + escaped(arg) + " does not apply; inspect takes --bitmaps DIR and one module");
        if (options_.command == Options::Command::window && window_refuses(arg))
            refuse("window: " + escaped(arg) + " does not apply; the window runs until it is closed and draws on the screen");
        if (options_.command == Options::Command::serve && (window_refuses(arg) || arg == "--scale" || arg == "--view"))
            refuse("serve: " + escaped(arg) + " does not apply; each page chooses its view and draws it");
        if (arg == "--view" && options_.command != Options::Command::window) refuse("--view: views are shown by bench window");
        if (arg == "--listen" && options_.command != Options::Command::serve) refuse("--listen: the address bench serve listens on");
        if (arg == "--controls" && options_.command != Options::Command::window)
            refuse("--controls: the on-screen levers are a window's (bench window) and the page's (?controls)");
        // The linear search must be tested against the end before `row` is used, which the next
        // line does by throwing.
        const OptionRow* row = std::find_if(std::begin(option_rows), std::end(option_rows),
                                            [&](const OptionRow& r) { return arg == r.name; });
        if (row == std::end(option_rows)) refuse("unknown option " + escaped(arg));
        // Before the value is read, so a repeated option is reported as repeated even when its
        // second value is missing or malformed.
        if (row->once) once(arg);
        // value() is called only for rows that take one; for a switch `i` stays put and the next
        // argument is read on its own.
        row->read(options_, arg, row->takes_value ? value(arg, i) : std::string());
    }

    void known_module(const std::string& option, const std::string& name, const std::set<std::string>& names) {
        // An exact comparison with the names derived from the module paths, case included.
        if (names.count(name) == 0) refuse(option + ": no module " + quote(name) + " among the modules given");
    }

    // A panel run takes its modules, their order and their names from the
    // layout, read when the run starts.
    void check_panel(bool draws_pictures, bool window) {
        // Runs for every command, with or without a panel. The part up to the early return refuses
        // options that have lost what they depend on; the part after it holds for panel runs.
        // `window` is also true for serve.
        const bool panel = !options_.panel.empty();
        // Refuses an option that was given while its condition is false, and says nothing about
        // one that was not given. It works through given_, so the options passed to it must be
        // marked `once` in the table.
        auto needs = [&](const char* option, bool needed, const char* what) {
            if (given_.count(option) != 0 && !needed) refuse(std::string(option) + " " + what);
        };
        needs("--modules", panel, "is the folder --panel loads from, and no --panel is given");
        needs("--scenario", panel, "plays on a panel, and no --panel is given");
        // The dependencies form a chain: --fps needs --animation, which needs --scenario, which
        // needs --panel. Once these lines have passed, a non-empty `animation` implies a panel,
        // and code below and in check() can leave that unasked.
        needs("--animation", !options_.scenario.empty(), "records a scenario, and no --scenario is given");
        needs("--fps", !options_.animation.empty(), "paces --animation, and no --animation is given");
        for (const char* coding : {"--quality", "--lossless", "--from", "--to"})
            needs(coding, !options_.animation.empty(), "shapes --animation, and no --animation is given");
        needs("--at", !options_.scenario.empty() && !options_.png.empty(),
              "is the time of the scenario --png draws, and no --scenario with --png is given");
        // Asks given_ rather than the quality field, because a number in the field does not show
        // whether it was typed or is the default.
        if (options_.lossless && given_.count("--quality") != 0) refuse("--quality: a --lossless animation loses nothing to set");
        // Equal times are refused too: --from 5 --to 5 would record a stretch of no length. With
        // just one of the two given there is nothing to compare.
        if (options_.from && options_.to && !(*options_.from < *options_.to))
            refuse("--from " + formatted("%g", *options_.from) + " is not before --to " + formatted("%g", *options_.to));
        // Without a panel the rest is judged by check(), which has the module names to work with.
        if (!panel) return;
        if (!options_.modules.empty())
            refuse("--panel lists the modules; " + quote(options_.modules.front()) + " is one module too many");
        if (given_.count("--order") != 0) refuse("--order: the layout gives the load order");
        if (!options_.scenario.empty()) {
            // --click may repeat and so never enters given_; its vector is asked instead. --frames
            // is asked through given_ because its default of 1 looks like a typed 1.
            if (!options_.clicks.empty()) refuse("--click: the scenario makes the clicks");
            if (given_.count("--frames") != 0) refuse("--frames: the scenario sets the length of the run");
        }
        // Testing this for panel runs is enough, since an animation without a panel was refused
        // above. --png, --sheet and --night can also come without a panel, and check() handles
        // them.
        if (!draws_pictures && !options_.animation.empty()) refuse("--animation: this build of the bench draws no pictures");
        // A window uses the scale as its opening zoom, so there it has an effect with no file
        // written.
        if (!window && given_.count("--scale") != 0 && options_.png.empty() && options_.sheet.empty() &&
            options_.animation.empty())
            refuse("--scale sizes --png, --sheet and --animation, and none is given");
        // The gauge's name itself is not compared with anything here, as a panel's module names
        // are in a layout that has not been read yet.
        if (!options_.gauge.empty() && options_.png.empty()) refuse("--gauge names the module --png draws, and no --png is given");
    }

    void check(bool draws_pictures) {
        if (options_.print && options_.quiet) refuse("--print and --quiet: one or the other");
        // Stands ahead of the split by command and panel, so it applies to each of them.
        if (options_.small_pictures && options_.png.empty() && options_.sheet.empty())
            refuse("--small sizes the files of --png and --sheet, and neither is given");
        const bool window = options_.command == Options::Command::window;
        if (window && !draws_pictures) refuse("window: this build of the bench draws no pictures");
        if (!options_.views.empty() && options_.panel.empty()) refuse("--view shows a view of a --panel layout, and no --panel is given");
        if (options_.command == Options::Command::serve) {
            if (!draws_pictures) refuse("serve: this build of the bench serves no pages");
            if (options_.panel.empty()) refuse("serve: --panel names the panel it serves");
            // Serve passes true for `window`, as it writes no files either. It returns right
            // after: module paths were refused along with the panel, and the file options were
            // refused while reading.
            check_panel(draws_pictures, true);
            return;
        }
        check_panel(draws_pictures, window);
        if (!options_.panel.empty()) {
            // For a window --night means starting at night, so the need for an output below does
            // not apply.
            if (window) return;
            // The message names the first of the three that was given, in the order --png,
            // --sheet, --night.
            if (!draws_pictures && (!options_.png.empty() || !options_.sheet.empty() || options_.night))
                refuse(std::string(!options_.png.empty() ? "--png" : !options_.sheet.empty() ? "--sheet" : "--night") +
                       ": this build of the bench draws no pictures");
            // --sheet does not count here: it draws day and night by itself, so --night would
            // change nothing on it.
            if (options_.night && options_.png.empty() && options_.animation.empty())
                refuse("--night draws --png or --animation under the night ambient, and neither is given");
            // The name checks below need module paths, which a panel run does not have.
            return;
        }
        if (options_.modules.empty()) refuse("no module given");
        if (options_.command == Options::Command::inspect && options_.modules.size() != 1)
            refuse("inspect takes one module, not " + std::to_string(options_.modules.size()));
        // Modules are told apart by name, not by path, because --click, --gauge and --order
        // address them by name. "a/x.dll" and "b/x.dll" are both x, and an option naming x could
        // not say which is meant.
        std::set<std::string> names;
        for (const std::string& path : options_.modules)
            if (!names.insert(module_name_of(path)).second) refuse("module " + escaped(module_name_of(path)) + " given twice");
        for (const Click& click : options_.clicks) known_module("--click", click.module, names);
        if (!options_.gauge.empty()) known_module("--gauge", options_.gauge, names);
        // The order need not list every module; what is asked is that each entry is a given module
        // and appears once.
        std::set<std::string> ordered;
        for (const std::string& name : options_.order) {
            known_module("--order", name, names);
            if (!ordered.insert(name).second) refuse("--order: " + escaped(name) + " listed twice");
        }

        // What follows concerns files to be written. A window has refused those options already
        // and gives --night and --scale a meaning of its own.
        if (window) return;
        const bool png = !options_.png.empty(), sheet = !options_.sheet.empty();
        if (!draws_pictures && (png || sheet || options_.night))
            refuse(std::string(png ? "--png" : sheet ? "--sheet" : "--night") + ": this build of the bench draws no pictures");
        if (!options_.gauge.empty() && !png) refuse("--gauge names the module --png draws, and no --png is given");
        if (options_.night && !png) refuse("--night draws --png under the night ambient, and no --png is given");
        // Asked through given_ because a typed --scale 1 equals the default and would otherwise
        // slip through without effect.
        if (given_.count("--scale") != 0 && !png && !sheet) refuse("--scale sizes --png and --sheet, and neither is given");
    }

    const std::vector<std::string>& args_;
    Options options_;
    // Names of the `once` options met so far, filled by once(). It serves two purposes: refusing
    // repeats, and telling the final checks what was typed as opposed to left at its default.
    std::set<std::string> given_;
};

}  // namespace

Options parse_command_line(const std::vector<std::string>& args, bool draws_pictures) {
    return Parser(args).parse(draws_pictures);
}

namespace {

// Two names of one file: the same file where both exist (a link, or
// another spelling), else the same path once made absolute and normal.
bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code form returns false instead of throwing when the files cannot be compared, as
    // when neither exists yet, and the comparison then goes on by path.
    if (fs::equivalent(loader_path(a), loader_path(b), error)) return true;
    // weakly_canonical resolves links in the part of the path that exists and tidies up the rest,
    // so two outputs not yet written, "a.png" and "out/../a.png", are found to be one file when
    // out is a plain folder or does not exist.
    const fs::path pa = fs::weakly_canonical(fs::absolute(loader_path(a), error), error);
    // When a path cannot be resolved, equal spelling is the last thing left to go by. Two equal
    // strings therefore count as one file in every case, "-" included: two outputs cannot share
    // standard output.
    if (error) return a == b;
    const fs::path pb = fs::weakly_canonical(fs::absolute(loader_path(b), error), error);
    return error ? a == b : pa == pb;
}

// The formats the outputs are written in, by the file's extension.
struct Formats {
    const char* option;
    // A pointer to member, so the constant table can be applied to whatever Options check_paths is
    // handed.
    std::string Options::*path;
    const char* kind;  // for the message: "pictures"
    // Written in lower case with the dot, because check_extension lowers the file's extension
    // before comparing.
    std::vector<const char*> extensions;
};
// Positional rows: option, field, word for the message, extensions. A further output option needs
// a row here and an entry in the `outputs` of check_paths, which looks for clashes.
const Formats output_formats[] = {
    {"--png", &Options::png, "pictures", {".png"}},
    {"--sheet", &Options::sheet, "pictures", {".png"}},
    {"--animation", &Options::animation, "animations", {".webp", ".mp4"}},
};

// A file's name says its format; standard output, a device or a pipe takes
// whatever is asked for.
void check_extension(const Formats& formats, const std::string& path) {
    namespace fs = std::filesystem;
    // An empty path means the option was not given.
    if (path.empty() || names_standard_output(path)) return;
    std::error_code error;
    // status() follows links, so a link to a device counts as the device. A file that does not
    // exist yet has neither of the two types and goes on to be judged by its name.
    const fs::file_status status = fs::status(loader_path(path), error);
    if (!error && (status.type() == fs::file_type::character || status.type() == fs::file_type::fifo)) return;
    const auto extension_of = [](const fs::path& file) {
        const std::string name = file.filename().string();
        const std::size_t dot = name.find_last_of('.');
        // The last dot counts, and a dot at the very start is part of the name: "a.b.PNG" gives
        // ".png", while ".png" alone has no extension.
        std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
        // The cast to unsigned char is required: tolower is undefined for the negative values a
        // plain char can hold for bytes outside ASCII.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return extension;
    };
    const auto taken_by = [&](const std::string& extension) {
        return std::find_if(formats.extensions.begin(), formats.extensions.end(),
                            [&](const char* e) { return extension == e; }) != formats.extensions.end();
    };
    const std::string extension = extension_of(path);
    if (taken_by(extension)) return;
    // A link's own name need not say the format where the file it leads to
    // does (/dev/stdout redirected to a.png).
    if (const fs::path target = fs::canonical(loader_path(path), error); !error && taken_by(extension_of(target))) return;
    std::string taken;
    // Builds ".webp or .mp4" for the animation row and plain ".png" for a row with one extension.
    for (const char* e : formats.extensions) taken += std::string(taken.empty() ? "" : " or ") + e;
    refuse(std::string(formats.option) + " " + quote(path) + ": " +
           (extension.empty() ? std::string("no extension to say its format") : extension + " is no format the bench writes") +
           "; " + formats.kind + " are " + taken);
}

}  // namespace

void check_paths(const Options& options) {
    if (!options.host.bitmap_root.empty()) {
        std::error_code error;
        // A missing folder and a failed lookup both come back as false through the error_code
        // form, so they are refused with the same line instead of a file system exception.
        if (!std::filesystem::is_directory(loader_path(options.host.bitmap_root), error))
            refuse("--bitmaps: " + quote(options.host.bitmap_root) + " is not a directory");
    }
    // Refers to the strings inside `options` rather than copying them; these entries live no
    // longer than this call.
    struct Output {
        const char* option;
        const std::string& path;
    };
    // A file the run reads, with what it is to the run, for the message.
    struct Input {
        // Worded to follow "is the file": "--panel reads", or "of a module given".
        const char* role;
        const std::string& path;
    };
    const Output outputs[] = {{"--png", options.png}, {"--sheet", options.sheet}, {"--animation", options.animation}};
    std::vector<Input> inputs = {{"--panel reads", options.panel}, {"--scenario reads", options.scenario}};
    for (const std::string& module : options.modules) inputs.push_back({"of a module given", module});
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const Output& out = outputs[i];
        if (out.path.empty()) continue;
        auto refuse_same = [&](const std::string& role, const char* why) {
            refuse(std::string(out.option) + " " + quote(out.path) + " is the file " + role + "; " + why);
        };
        // Looking back at the earlier outputs covers each pair once. With --png and --sheet on one
        // file the clash is found at the second, and the message says that --sheet's file is the
        // one --png writes.
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && same_file(outputs[j].path, out.path))
                refuse_same(std::string(outputs[j].option) + " writes", "each output needs a file of its own");
        // Inputs left empty were not given and are skipped, so they are not resolved as paths.
        for (const Input& in : inputs)
            if (!in.path.empty() && same_file(in.path, out.path)) refuse_same(in.role, "writing it would overwrite it");
    }
    // Comes last, so a path that clashes with another file and also has a wrong extension is
    // reported for the clash.
    for (const Formats& formats : output_formats) check_extension(formats, options.*formats.path);
}

}  // namespace bench
