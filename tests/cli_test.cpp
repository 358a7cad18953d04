// The bench's command line: what it accepts, and the one line with which it
// refuses everything else.
#include <cstdio>
#include <filesystem>

#include "cli/cli.h"
#include "cli/progress.h"
#include "panel_support.h"

namespace {

using bench::Options;
using bench::parse_command_line;
using bench::UsageError;

using Args = std::vector<std::string>;

// The expected values below call these zanth_a and zanth_b: a module's name is its file name
// without folder and extension. That is why other/zanth_a.so next to this path is refused as the
// same module given twice.
const std::string a = "modules/zanth_a.so";
const std::string b = "modules/zanth_b.so";

// The words start after the program's name, so a command such as inspect or window stands first.
// Pictures are allowed by default because most cases use options that a bench without them
// refuses.
Options parse(Args args, bool draws_pictures = true) { return parse_command_line(args, draws_pictures); }

// Options that name modules stand before the module paths here, so a name can only be checked once
// the whole line has been read. The values differ from the defaults where the next test states
// them (frames 0 against 1, scale 2.5 against 1.0), so an option read and then dropped would show.
TEST(CommandLine, ReadsEveryOption) {
    const Options o = parse({"--set", "0x3D=250.5", "--set", "65=-1e3", "--frames", "0", "--click", "zanth_b:3,-4",
                             "--click", "zanth_a:0,0", "--order", "zanth_b,zanth_a", "--without", "FD.Alt.Hold",
                             "--bitmaps", "art", "--light", "0xFFFFFFFF", "--failure", "2", "--failure", "12", "--png",
                             "p.png", "--gauge", "zanth_b", "--night", "--scale", "2.5", "--sheet", "s.png", "--small",
                             a, b});
    EXPECT_EQ(o.command, Options::Command::run);
    EXPECT_EQ(o.modules, (Args{a, b}));
    // Tokens are read in hexadecimal with 0x and in decimal without, and the settings keep the
    // order of the line. Both values have an exact binary form, so comparing them with == holds.
    EXPECT_EQ(o.sets, (std::vector<bench::SetValue>{{0x3D, 250.5}, {65, -1000.0}}));
    // Zero frames is a valid count; the refusals start at -1.
    EXPECT_EQ(o.frames, 0);
    // A click keeps the argument as typed beside its parts: the name before the colon, then X and
    // Y. Coordinates may be negative, so a point off the picture's top or left edge gets through
    // the parser.
    EXPECT_EQ(o.clicks, (std::vector<bench::Click>{{"zanth_b:3,-4", "zanth_b", 3, -4}, {"zanth_a:0,0", "zanth_a", 0, 0}}));
    EXPECT_EQ(o.order, (Args{"zanth_b", "zanth_a"}));
    // --without switches off the one variable it names; the other stays on, which is its state
    // when nothing is said.
    EXPECT_FALSE(o.host.outside.fd_alt_hold);
    EXPECT_TRUE(o.host.outside.decision_height);
    EXPECT_EQ(o.host.bitmap_root, "art");
    // The largest 32-bit value must come through whole: a parser that went through a signed int
    // would lose it. The refusal table holds the other side, where -1 is not wrapped round to this
    // same number.
    EXPECT_EQ(o.light, 0xFFFFFFFFu);
    // --failure may be repeated and collects its keys in order, unlike --light or --frames, which
    // are refused the second time.
    EXPECT_EQ(o.failures, (std::vector<zanth::u32>{2, 12}));
    EXPECT_EQ(o.png, "p.png");
    EXPECT_EQ(o.gauge, "zanth_b");
    EXPECT_TRUE(o.night);
    EXPECT_EQ(o.scale, 2.5);
    EXPECT_EQ(o.sheet, "s.png");
    EXPECT_TRUE(o.small_pictures);
}

TEST(CommandLine, DefaultsHelpAndInspect) {
    const Options plain = parse({a});
    EXPECT_EQ(plain.frames, 1);
    EXPECT_EQ(plain.scale, 1.0);
    // The light is optional so that --light 0 can be told from no --light at all.
    EXPECT_FALSE(plain.light.has_value());
    EXPECT_TRUE(plain.clicks.empty());
    // On its own, "--frames x" is refused as no whole number. Help has to win even when it comes
    // after the bad value, so the parser cannot throw before it has looked for --help.
    EXPECT_EQ(parse({a, "--frames", "x", "--help"}).command, Options::Command::help) << "help whatever else is given";
    EXPECT_EQ(parse({"-h"}).command, Options::Command::help);
    const Options inspect = parse({"inspect", "--bitmaps", "dir", a});
    EXPECT_EQ(inspect.command, Options::Command::inspect);
    EXPECT_EQ(inspect.modules, Args{a});
    EXPECT_EQ(inspect.host.bitmap_root, "dir");

    const Options window = parse({"window", "--scale", "2.5", "--night", "--light", "1", a, b});
    EXPECT_EQ(window.command, Options::Command::window);
    EXPECT_EQ(window.modules, (Args{a, b}));
    // The same --scale word fills zoom for the window command and scale for a run. Zoom has no
    // default number, so an empty one can stand for a size chosen at run time.
    EXPECT_EQ(window.zoom, 2.5);
    EXPECT_TRUE(window.night);
    EXPECT_FALSE(parse({"window", a}).zoom.has_value()) << "fits the display";
    // With a panel the window needs no module path on the line, since the layout lists the
    // modules.
    const Options panel = parse({"window", "--panel", "p.toml", "--modules", "m", "--scenario", "s.toml"});
    EXPECT_EQ(panel.panel, "p.toml");
    EXPECT_EQ(panel.scenario, "s.toml");
}

// The help of a bench that draws no pictures (the Windows bench's) lists
// only what it does.
TEST(CommandLine, HelpListsOnlyWhatTheBuildDoes) {
    // Both texts are searched for the same words. Without the search in the drawing help, a
    // renamed option would pass the second check simply by being nowhere.
    const std::string drawing = bench::help_text(true), not_drawing = bench::help_text(false);
    for (const char* word : {"--png", "--sheet", "--animation", "--night", "--scale", "--fps", "--print", "bench window"}) {
        EXPECT_NE(drawing.find(word), std::string::npos) << word;
        // The search is for a piece of text anywhere, so the description of another option may not
        // mention these words either.
        EXPECT_EQ(not_drawing.find(word), std::string::npos) << word;
    }
    for (const char* word : {"--set", "--click", "--panel", "--scenario", "--quiet", "bench inspect"})
        EXPECT_NE(not_drawing.find(word), std::string::npos) << word;
}

// Each row is a command line and the start of the message it must give. Duplicates are judged by
// what the words mean: 61 and 0x3D are one token, so setting both is a repeat. Limits are tried
// just outside: 0x100000000 is one above the largest token, 16.5 lies over the scale's 16, and 0
// is refused because a scale must be above it.
TEST(CommandLine, RefusesWithOneLineNamingTheArgument) {
    struct Case {
        // A row that needs a NUL inside an argument must give the length, as
        // std::string("zanth_a\0x", 9) does. Built from the bare literal, the string would stop at
        // the NUL and become zanth_a, a module that is given, and nothing would be refused.
        Args args;
        // Only the beginning of the message, so a row may stop once it has named the argument and
        // the reason.
        const char* message;
    } cases[] = {
        // numbers
        {{"--set", "0x3G=1", a}, "--set: token \"0x3G\" is not a number from 0 to 4294967295"},
        {{"--set", "-1=1", a}, "--set: token \"-1\" is not a number"},
        {{"--set", "0x100000000=1", a}, "--set: token \"0x100000000\" is not a number"},
        {{"--set", " 5=1", a}, "--set: token \" 5\" is not a number"},
        {{"--set", "0=5", a}, "--set: token \"0\" is not a token from 0x1 to 0xffffffff; token 0 means none"},
        {{"--set", "0x0=5", a}, "--set: token \"0x0\" is not a token from 0x1"},
        {{"--set", "0x3D=12abc", a}, "--set: value \"12abc\" is not a finite number"},
        {{"--set", "0x3D=", a}, "--set: value \"\" is not a finite number"},
        {{"--set", "0x3D=nan", a}, "--set: value \"nan\" is not a finite number"},
        {{"--set", "0x3D=1e999", a}, "--set: value \"1e999\" is not a finite number"},
        {{"--set", "0x3D", a}, "--set: \"0x3D\" is not TOKEN=VALUE"},
        {{"--set", "1=2=3", a}, "--set: \"1=2=3\" is not TOKEN=VALUE"},
        {{"--frames", "2.5", a}, "--frames: \"2.5\" is not a whole number"},
        {{"--frames", "ten", a}, "--frames: \"ten\" is not a whole number"},
        {{"--frames", "99999999999", a}, "--frames: \"99999999999\" is not a whole number"},
        {{"--frames", "-1", a}, "--frames: -1 is negative"},
        {{"--light", "on", a}, "--light: \"on\" is not a number"},
        {{"--light", "-1", a}, "--light: \"-1\" is not a number"},
        {{"--failure", "x2", a}, "--failure: key \"x2\" is not a number"},
        {{"--failure", "0", a}, "--failure: key 0 ends a failure list"},
        {{"--scale", "big", "--png", "p.png", a}, "--scale: \"big\" is not a number"},
        {{"--scale", "0", "--png", "p.png", a}, "--scale: 0 is not above 0 and up to 16"},
        {{"--scale", "16.5", "--png", "p.png", a}, "--scale: 16.5 is not above 0 and up to 16"},
        // clicks and module names
        {{"--click", "zanth_a:1,x", a}, "--click: \"zanth_a:1,x\": the point is not two whole numbers X,Y"},
        {{"--click", "zanth_a:1.5,2", a}, "--click: \"zanth_a:1.5,2\": the point is not two whole numbers"},
        {{"--click", "zanth_a:1", a}, "--click: \"zanth_a:1\" is not NAME:X,Y"},
        {{"--click", "zanth_a1,2", a}, "--click: \"zanth_a1,2\" is not NAME:X,Y"},
        {{"--click", ":1,2", a}, "--click: \":1,2\" is not NAME:X,Y"},
        {{"--click", "zanth_c:1,2", a, b}, "--click: no module \"zanth_c\" among the modules given"},
        {{"--gauge", "zanth_c", "--png", "p.png", a}, "--gauge: no module \"zanth_c\" among the modules given"},
        {{"--gauge", "", "--png", "p.png", a}, "--gauge: an empty module name"},
        {{"--order", "zanth_a,zanth_c", a}, "--order: no module \"zanth_c\" among the modules given"},
        {{"--order", "zanth_a,zanth_a", a}, "--order: zanth_a listed twice"},
        {{a, "other/zanth_a.so"}, "module zanth_a given twice"},
        {{}, "no module given"},
        {{"--frames", "2"}, "no module given"},
        // repeated and conflicting options
        {{"--frames", "1", "--frames", "2", a}, "--frames given twice"},
        {{"--light", "0", "--light", "1", a}, "--light given twice"},
        {{"--png", "p.png", "--png", "q.png", a}, "--png given twice"},
        {{"--order", "zanth_a", "--order", "zanth_a", a}, "--order given twice"},
        {{"--set", "61=1", "--set", "0x3D=2", a}, "--set: token 0x3D set twice"},
        {{"--gauge", "zanth_a", a}, "--gauge names the module --png draws, and no --png is given"},
        {{"--night", a}, "--night draws --png under the night ambient, and no --png is given"},
        {{"--night", "--sheet", "s.png", a}, "--night draws --png"},
        {{"--scale", "2", a}, "--scale sizes --png and --sheet, and neither is given"},
        {{"--small", a}, "--small sizes the files of --png and --sheet, and neither is given"},
        {{"--small", "--png", "p.png", "--small", a}, "--small given twice"},
        {{"--print", "--quiet", a}, "--print and --quiet: one or the other"},
        {{"--quiet", "--quiet", a}, "--quiet given twice"},
        {{"window", "--quiet", a}, "window: --quiet does not apply"},
        // unknown words
        {{"--frame", "2", a}, "unknown option --frame"},
        {{"--without", "Light", a}, "--without: the bench registers no outside variable \"Light\""},
        // control characters in a name show as escapes, and the line stays one
        {{"--without", "Foo\nBar", a}, "--without: the bench registers no outside variable \"Foo\\nBar\""},
        {{"--click", "zanth\nx:1,2", a}, "--click: no module \"zanth\\nx\" among the modules given"},
        {{"--gauge", std::string("zanth_a\0x", 9), "--png", "p.png", a},
         "--gauge: no module \"zanth_a\\x00x\" among the modules given"},
        {{"--fr\tames", "2", a}, "unknown option --fr\\tames"},
        {{"--frames"}, "--frames needs a value"},
        {{"run", a}, "unknown command \"run\""},
        {{"zanth_a"}, "unknown command \"zanth_a\""},
        {{"inspect", a, b}, "inspect takes one module, not 2"},
        {{"inspect"}, "no module given"},
        {{"inspect", "--frames", "2", a}, "inspect: --frames does not apply"},
        {{"", a}, "an empty argument where a module path belongs"},
        {{"window", "--png", "p.png", a}, "window: --png does not apply; the window runs until it is closed"},
        {{"window", "--frames", "2", a}, "window: --frames does not apply"},
        {{"window", "--click", "zanth_a:1,2", a}, "window: --click does not apply"},
        {{"window"}, "no module given"},
        {{"window", "--scenario", "s.toml", a}, "--scenario plays on a panel, and no --panel is given"},
        {{"window", "--panel", "p.toml", a}, "--panel lists the modules"},
        {{"window", "--scale", "0", a}, "--scale: 0 is not above 0 and up to 16"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Brackets keep empty arguments and leading spaces visible in the trace, as in [ 5=1] or
        // [].
        for (const std::string& arg : c.args) line += " [" + arg + "]";
        SCOPED_TRACE(line);
        try {
            parse(c.args);
            // This does not stop the test, so the rows after an accepted line are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the very start: the result is
            // 0 when the message begins with the expected text and npos otherwise.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            // Matters most for the rows with a newline in a name: copied raw into the message, it
            // would split the line in two.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// What only the file system can tell, checked before anything loads: an
// output that is another output or an input under any spelling, and a
// --bitmaps that is no directory.
TEST(CommandLine, RefusesOutputsOverOtherFilesAndBitmapsThatAreNoDirectory) {
    namespace fs = std::filesystem;
    // Real files, because these checks compare files and not just spellings. They have to live
    // until the last check, so they belong to the test and not to a row.
    const test::TempFile layout("v.toml", "[panel]\n");
    // Empty is enough: the paths are compared before a module would be loaded.
    const test::TempFile module("zanth_a.so", "");
    const fs::path folder = fs::path(layout.path()).parent_path();
    // The same layout file spelled with a "." in the middle, so comparing the two strings would
    // miss it.
    const std::string layout_again = (folder / "." / fs::path(layout.path()).filename()).string();
    // Goes up out of the folder and back into it. This names the module only while both temporary
    // files lie in one folder, since the folder is taken from the layout's path.
    const std::string module_again = (folder / ".." / folder.filename() / fs::path(module.path()).filename()).string();
    // The absolute spelling of same.png. Nothing in this test creates that file, so two outputs
    // must be recognised as one before either exists.
    const std::string here = (fs::current_path() / "same.png").string();
    struct Case {
        Args args;
        // Here a piece from anywhere in the message, since many of these messages quote a
        // temporary path that cannot be written into the table.
        const char* message;
    } cases[] = {
        {{"--png", "same.png", "--sheet", "same.png", a}, "--sheet \"same.png\" is the file --png writes; each output needs a file of its own"},
        {{"--png", here, "--sheet", "./same.png", a}, "--sheet \"./same.png\" is the file --png writes"},
        {{"--panel", layout.path(), "--png", layout.path()}, "--png \""},
        {{"--panel", layout.path(), "--png", layout_again}, "is the file --panel reads; writing it would overwrite it"},
        {{"--panel", "p.toml", "--scenario", layout.path(), "--animation", layout_again}, "is the file --scenario reads"},
        {{"--panel", "p.toml", "--scenario", "s.toml", "--animation", "a.webp", "--png", "a.webp"}, "--animation \"a.webp\" is the file --png writes"},
        {{"--png", module_again, module.path()}, "is the file of a module given; writing it would overwrite it"},
        {{"--bitmaps", "/nonexistent", a}, "--bitmaps: \"/nonexistent\" is not a directory"},
        {{"--bitmaps", layout.path(), a}, "is not a directory"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " [" + arg + "]";
        SCOPED_TRACE(line);
        try {
            // The parser has to accept the line first. A refusal from the parser would land in the
            // same catch, and only the expected text tells the two apart.
            bench::check_paths(parse(c.args));
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            // Found anywhere, unlike in the parser's tables, where the text must open the message.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // The counterpart to the refusals: an existing folder for --bitmaps and two outputs that
    // differ from each other and from the module must pass, or a check that refused everything
    // would go unnoticed.
    EXPECT_NO_THROW(bench::check_paths(parse({"--bitmaps", folder.string(), "--png", "p.png", "--sheet", "s.png", module.path()})));
}

TEST(CommandLine, PicturesOnlyWhereTheBenchDrawsThem) {
    // The third line adds --night to a --png, so that --night is not refused for want of a
    // picture.
    for (const Args& args : {Args{"--png", "p.png", a}, Args{"--sheet", "s.png", a}, Args{"--png", "p", "--night", a},
                             Args{"window", a}}) {
        // Accepting the line first proves it sound, so the refusal below can only come from the
        // flag.
        EXPECT_NO_THROW(parse(args, true));
        EXPECT_THROW(parse(args, false), UsageError);
    }
}

}  // namespace

namespace {

using bench::Options;
using bench::UsageError;
using Args = std::vector<std::string>;

TEST(CommandLinePanel, ReadsThePanelItsScenarioAndAnimation) {
    // A scale of 0.5 is as valid as one above 1; only 0 and less, or more than 16, is refused.
    const Options o = bench::parse_command_line({"--panel", "p.toml", "--modules", "mods", "--scenario", "s.toml",
                                                 "--animation", "a.webp", "--fps", "5", "--scale", "0.5", "--night",
                                                 "--png", "end.png"},
                                                true);
    EXPECT_EQ(o.panel, "p.toml");
    EXPECT_EQ(o.modules_dir, "mods");
    EXPECT_EQ(o.scenario, "s.toml");
    EXPECT_EQ(o.animation, "a.webp");
    EXPECT_EQ(o.fps, 5);
    // No module path is given and none is filled in: the list stays empty until the layout is
    // read.
    EXPECT_TRUE(o.modules.empty());
    // --click and --frames are accepted on a panel as long as there is no scenario; the next test
    // has them refused beside one.
    const Options plain = bench::parse_command_line({"--panel", "p.toml", "--click", "zanth_fd:1,2", "--frames", "3"}, true);
    EXPECT_EQ(plain.fps, 10);
    EXPECT_EQ(plain.modules_dir, "") << "the built modules";
    EXPECT_EQ(plain.clicks.size(), 1u) << "module names are checked against the layout when it is read";
}

// Rows fall into options that the layout or the scenario already decides, and options that lack
// the one they depend on. The frame rate is tried at 31, one above its limit, and at 0.5, which
// fails earlier as no whole number.
TEST(CommandLinePanel, RefusesWhatAPanelRunCannotTake) {
    struct Case {
        Args args;
        const char* message;
    } cases[] = {
        {{"--panel", "p.toml", "modules/zanth_a.so"}, "--panel lists the modules; \"modules/zanth_a.so\" is one module too many"},
        {{"--panel", "p.toml", "--order", "zanth_a"}, "--order: the layout gives the load order"},
        {{"--modules", "m", "modules/zanth_a.so"}, "--modules is the folder --panel loads from, and no --panel is given"},
        {{"--scenario", "s.toml", "modules/zanth_a.so"}, "--scenario plays on a panel, and no --panel is given"},
        {{"--panel", "p.toml", "--animation", "a.webp"}, "--animation records a scenario, and no --scenario is given"},
        {{"--panel", "p.toml", "--scenario", "s", "--fps", "5"}, "--fps paces --animation, and no --animation is given"},
        {{"--panel", "p.toml", "--scenario", "s", "--animation", "a", "--fps", "31"}, "--fps: 31 is not from 1 to 30"},
        {{"--panel", "p.toml", "--scenario", "s", "--animation", "a", "--fps", "0.5"}, "--fps: \"0.5\" is not a whole number"},
        {{"--panel", "p.toml", "--scenario", "s", "--click", "zanth_fd:1,2"}, "--click: the scenario makes the clicks"},
        {{"--panel", "p.toml", "--scenario", "s", "--frames", "2"}, "--frames: the scenario sets the length of the run"},
        {{"--panel", "p.toml", "--scale", "2"}, "--scale sizes --png, --sheet and --animation, and none is given"},
        {{"--panel", "p.toml", "--night"}, "--night draws --png or --animation under the night ambient"},
        {{"--panel", "p.toml", "--panel", "q.toml"}, "--panel given twice"},
        {{"--panel", ""}, "--panel: an empty name"},
        {{"--panel", "p.toml", "--set", "0x0=5"}, "--set: token \"0x0\" is not a token from 0x1 to 0xffffffff"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " [" + arg + "]";
        SCOPED_TRACE(line);
        try {
            bench::parse_command_line(c.args, true);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // The expected text must open the message, as in the first table of refusals.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // The test above has these three options accepted together when the flag is true, so here the
    // false flag makes the difference.
    EXPECT_THROW(bench::parse_command_line({"--panel", "p", "--scenario", "s", "--animation", "a"}, false), UsageError)
        << "a bench without pictures";
}

}  // namespace

namespace {

// Long work shows how far it is; work of under two seconds shows nothing.
// Not on a terminal: plain lines, now and then, and the last.
TEST(Progress, SaysFramesDoneElapsedAndTimeLeftOnceWorkRunsLong) {
    // 120 frames in 12 s is 10 a second; the 1380 still to do take 138 s, which is 2 min 18 s.
    EXPECT_EQ(bench::Progress::line(120, 1500, "frames", 12.0), "120 of 1500 frames, 12 s, about 2 min 18 s left");
    // With all the frames done there is no time left to state, and 150.4 s is shown in whole
    // seconds.
    EXPECT_EQ(bench::Progress::line(1500, 1500, "frames", 150.4), "1500 of 1500 frames, 2 min 30 s");
    // Nothing done yet gives no rate to reckon from, so the estimate is left out instead of
    // dividing by zero.
    EXPECT_EQ(bench::Progress::line(0, 10, "frames", 0.0), "0 of 10 frames, 0 s");
    // 3725 s is 1 h 2 min 5 s: from an hour on the seconds are dropped and the minutes take two
    // digits.
    EXPECT_EQ(bench::Progress::duration(3725), "1 h 02 min");

    // A temporary file is no terminal, so the progress comes out as the plain lines that can be
    // compared below.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block ends this object before the file is read back, so the text compared
        // covers its whole life.
        bench::Progress progress("animation a.webp", "frames", file);
        const auto start = bench::Progress::Clock::now();
        // Turns seconds into a time point after start. The updates are handed these times, so five
        // seconds of work are played through without waiting.
        const auto at = [&](double s) { return start + std::chrono::milliseconds(static_cast<long>(s * 1000)); };
        progress.update(10, 100, at(1.0));   // too soon
        // 30 frames in 3 s is 10 a second, which leaves 7 s for the other 70.
        progress.update(30, 100, at(3.0));   // shown
        progress.update(40, 100, at(4.0));   // plain lines are ten seconds apart
        // Only two seconds after the line shown at 3 s, yet written, because the count has reached
        // the total.
        progress.update(100, 100, at(5.0));  // the last always
    }
    // A stream that was just written to must be repositioned before it is read, and the text
    // starts at the beginning of the file.
    std::rewind(file);
    std::string text(4096, '\0');
    // Cut to the bytes really read: the NULs left in the buffer would otherwise make the
    // comparison fail.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    // Closing the file also deletes it, as tmpfile promises.
    std::fclose(file);
    // The elapsed times are measured from the object's start, a moment
    // before the test's own clock: they round to the whole seconds given.
    EXPECT_EQ(text, "animation a.webp: 30 of 100 frames, 3 s, about 7 s left\n"
                    "animation a.webp: 100 of 100 frames, 5 s\n");
}

}  // namespace
