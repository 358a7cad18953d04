// The built bench executable, end to end: what it prints, the exit status,
// the files it writes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support.h"
#include "zanth_version.h"

namespace {

using namespace test;

// What one run of the executable left behind. A status of -1 means no normal exit was seen, so it
// matches none of the statuses the tests expect. Both streams are kept whole, as bytes, because
// standard output may carry a picture.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Opened in binary so that picture bytes arrive unchanged. A file that cannot be opened reads as
// an empty string instead of throwing, so a missing output shows up as a failed comparison in the
// caller.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tests run in parallel processes: every file is named by process and call.
std::string temp(const std::string& name) {
    // The process id keeps parallel processes apart and the count keeps calls within one process
    // apart: the first call for "out.txt" in process 4242 gives
    // zanth_bench_command_4242_1_out.txt. Asking again for the same name gives another path, so a
    // caller must hold on to the result. Nothing is created here.
    static int calls = 0;
    const std::string unique = std::to_string(getpid()) + "_" + std::to_string(++calls) + "_";
    return (std::filesystem::temp_directory_path() / ("zanth_bench_command_" + unique + name)).string();
}

// The arguments are pasted into a shell command as they stand, so the caller quotes whatever the
// shell would split or expand; '' in them reaches the program as an empty argument. The streams go
// to two separate files, which lets a test say on which of them a line was printed.
Outcome bench_command(const std::string& args) {
    const std::string out = temp("out.txt"), err = temp("err.txt");
    const std::string command = "'" ZANTH_BENCH_EXE "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512, and WEXITSTATUS takes the 2 out of it. A failed call or an end by a signal gives -1.
    // Both files are read here, before they are removed below.
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

// Single quotes keep spaces and even newlines literal for the shell. The path itself must hold no
// single quote, which would end the quoting early.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Matches a whole line, not a part of one. The newline put in front lets the first line of the
// text match too; a last line without its newline does not match. Leading spaces count, so the
// padding of element numbers is part of what the tests expect.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Two modules in one run, with a click for one and a token for the other, so the printout has to
// bring the elements and events of both together.
TEST(BenchCommand, RunsClicksAndPrintsNumberedElementsWithNeedleAngles) {
    const Outcome r = bench_command(quoted(module_path("zanth_sticker")) + " --click zanth_sticker:50,30 " +
                                    quoted(fixture_path("zanth_fixture_all_types")) + " --set 0x1=15 --frames 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(has_line(r.out, "click zanth_sticker:50,30: taken")) << r.out;
    EXPECT_TRUE(has_line(r.out, "   1 static 0x1000 at (0, 0)")) << r.out;
    EXPECT_TRUE(has_line(r.out, "   2 needle 0x1100 at (40, 40) value 15 angle 53.1301")) << r.out;
    EXPECT_TRUE(has_line(r.out, "event 0x10000 value 0 from zanth_sticker")) << r.out;
    // A string callback that writes five characters where four belong, and
    // no end: the host notices the fifth.
    EXPECT_TRUE(has_line(r.out, "  20 string 0xffffffff at (10, 200) text \"1234\", then \"5\" past its 4 characters"))
        << r.out;
    // The same four characters with no overrun: since the whole line must match, an added "then
    // ..." part would fail here.
    EXPECT_TRUE(has_line(r.out, "  21 string 0xffffffff at (60, 200) text \"1234\"")) << r.out;
    // The string that runs past its end is told on its element's line and is not counted as a
    // problem; the run still exits with 0.
    EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
}

// The release's version alone, from the one the build was configured with;
// among other arguments it is no option.
TEST(BenchCommand, PrintsTheReleasesVersion) {
    const Outcome alone = bench_command("--version");
    EXPECT_EQ(alone.status, 0) << alone.err;
    // Compared whole, so that a script can read the version without skipping other lines.
    EXPECT_EQ(alone.out, "bench " ZANTH_VERSION "\n");
    EXPECT_EQ(alone.err, "");
    // With a module beside it, --version is a usage error: status 2, the message on standard
    // error, and no version printed.
    const Outcome among = bench_command("--version " + quoted(module_path("zanth_sticker")));
    EXPECT_EQ(among.status, 2);
    EXPECT_EQ(among.out, "");
    EXPECT_EQ(among.err.rfind("bench: ", 0), 0u) << among.err;
}

// Status 2 is for a command line that is wrong in itself or contradicts the scenario, status 1 for
// a module, panel or scenario file that cannot be used.
TEST(BenchCommand, WrongArgumentsAndBadModulesEndWithOneLineAndAStatus) {
    // A scenario that sets two tokens at 0 s, one ramped and one stepped.
    const std::string tokens_at_start = temp("tokens_at_start.toml");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bench reads it. The first [[keyframe]] stands on the third line of this text, which is where
    // the ":3:1" in the expected message comes from.
    std::ofstream(tokens_at_start) << "[scenario]\nname = \"t\"\n[[keyframe]]\ntime = 0\nset = { 0x3D = 100 }\n"
                                      "step = { 0x14B = 1 }\n[[keyframe]]\ntime = 1\nset = { 0x3D = 120 }\n";
    // The expected text is only the start of the message, which leaves out endings such as the
    // loader's own words or the hint about --help.
    struct Case {
        std::string args;
        int status;
        std::string starts;
    } cases[] = {
        {"--frames -1 " + quoted(module_path("zanth_sticker")), 2, "bench: --frames: -1 is negative"},
        {"--click zanth_nothing:1,2 " + quoted(module_path("zanth_sticker")), 2, "bench: --click: no module"},
        {"--gauge '' --png p.png " + quoted(module_path("zanth_sticker")), 2, "bench: --gauge: an empty module name"},
        {"--bitmaps /nonexistent " + quoted(module_path("zanth_sticker")), 2,
         "bench: --bitmaps: \"/nonexistent\" is not a directory"},
        {"--png same.png --sheet same.png " + quoted(module_path("zanth_sticker")), 2,
         "bench: --sheet \"same.png\" is the file --png writes"},
        {"inspekt " + quoted(module_path("zanth_sticker")), 2, "bench: unknown command \"inspekt\""},
        {quoted(fixture_path("zanth_fixture_nowhere")), 1, "bench: cannot load"},
        {quoted(fixture_path("zanth_fixture_broken_no_gauge")), 1, "bench: "},
        {"'/nowhere/zanth\nx.so'", 1, "bench: cannot load /nowhere/zanth\\nx.so: cannot open shared object file"},
        {"--panel /nowhere/panel.toml", 1, "bench: /nowhere/panel.toml: cannot be read"},
        {"--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario " + quoted(tokens_at_start) + " --set 0x3D=5", 2,
         "bench: --set: token 0x3D is set at 0 s by the scenario's keyframe at " + tokens_at_start +
             ":3:1, before the first frame; --set would have no effect"},
        {"--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario " + quoted(tokens_at_start) + " --set 0x14B=1", 2,
         "bench: --set: token 0x14B is set at 0 s by the scenario's keyframe at"},
        {"--panel /tmp", 1, "bench: /tmp: is a directory; expected a TOML file"},
        {"--panel /dev/zero", 1, "bench: /dev/zero: is not a regular file; expected a TOML file"},
        {"--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario /dev/null", 1,
         "bench: /dev/null: is not a regular file"},
        {"--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario /tmp", 1, "bench: /tmp: is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = bench_command(c.args);
        EXPECT_EQ(r.status, c.status);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.err.rfind(c.starts, 0), 0u) << r.err;
        // One newline in all means one line. The module path with a newline in its name passes
        // only because the message prints it as the two characters \n; printed raw, it would make
        // two lines.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    std::filesystem::remove(tokens_at_start);
}

// A picture that cannot be written leaves no file, and the run ends with
// one line saying why.
TEST(BenchCommand, APictureThatCannotBeWrittenLeavesNoFile) {
    // The folder does not exist, so the write fails whatever rights the test runs with.
    const std::string png = "/nonexistent/sticker.png";
    const Outcome r = bench_command(quoted(module_path("zanth_sticker")) + " --png " + png);
    EXPECT_EQ(r.status, 1);
    // The message names the path the user gave, not a temporary one, and ends with the system's
    // reason.
    EXPECT_EQ(r.err, "bench: cannot write " + png + ": No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_FALSE(std::filesystem::exists(png + ".tmp"));
}

// A picture is written under a temporary name of its own: files and
// folders beside it, whatever their names, stay as they were, and a write
// that fails names its cause and leaves nothing behind.
TEST(BenchCommand, WritingAPictureTouchesNoOtherPath) {
    namespace fs = std::filesystem;
    const fs::path dir = temp("pictures");
    fs::create_directory(dir);
    // These occupy the names that a plain ".tmp" suffix would use: a file beside s.png and a
    // folder beside k.png. d.png is itself a folder, and the file inside keeps it from being
    // replaced as an empty one could be.
    std::ofstream(dir / "s.png.tmp") << "notes\n";
    fs::create_directory(dir / "k.png.tmp");
    fs::create_directory(dir / "d.png");
    std::ofstream(dir / "d.png" / "inside") << "kept\n";
    // Names directly in the folder, without those in its subfolders; the set makes the comparison
    // independent of the order in which the directory is read.
    auto listing = [&] {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    };
    const std::string sticker = quoted(module_path("zanth_sticker"));

    for (const char* name : {"s.png", "k.png"}) {
        SCOPED_TRACE(name);
        const Outcome r = bench_command(sticker + " --png " + quoted((dir / name).string()));
        EXPECT_EQ(r.status, 0) << r.err;
        // The eight bytes that open a PNG file.
        EXPECT_EQ(slurp(dir / name).substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_EQ(slurp(dir / "s.png.tmp"), "notes\n");
    EXPECT_TRUE(fs::is_directory(dir / "k.png.tmp"));

    const std::string folder = (dir / "d.png").string();
    const Outcome r = bench_command(sticker + " --png " + quoted(folder));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bench: cannot write " + folder + ": Is a directory\n");
    EXPECT_EQ(slurp(dir / "d.png" / "inside"), "kept\n");
    // An exact set, so a temporary file left by the two successful writes or by the failed one
    // would show as an extra name.
    EXPECT_EQ(listing(), (std::set<std::string>{"s.png", "s.png.tmp", "k.png", "k.png.tmp", "d.png"}));
    fs::remove_all(dir);
}

// A picture that cannot be made is refused once the sizes are known, before
// any frame runs: under one pixel a side, naming --scale; too large to draw,
// naming the layout's size and --scale.
TEST(BenchCommand, PicturesThatCannotBeMadeAreRefusedBeforeTheRun) {
    const std::string layout = temp("huge.toml");
    std::ofstream(layout) << "[panel]\nname = \"huge\"\nsize = [100000000, 100000000]\npaint = \"#000000\"\n"
                             "[[gauge]]\nmodule = \"zanth_sticker\"\nat = [0, 0]\nload = 1\n";
    const std::string scenario = temp("still.toml");
    std::ofstream(scenario) << "[scenario]\nname = \"still\"\n[[keyframe]]\ntime = 0\n";
    const std::string png = temp("never.png");
    const std::string webp = temp("never.webp");
    const std::string sticker = quoted(module_path("zanth_sticker"));
    const std::string trijet = quoted(ZANTH_SOURCE_DIR "/panel/trijet.toml");
    // Sides are rounded, and one side at zero is enough to refuse: at 0.008 the sticker's 100
    // becomes 0.8, drawn as 1, and its 59 becomes 0.472, drawn as 0. At 12 the panel's 1496 x 1519
    // becomes 17952 x 18228, which a still picture could have but an animation frame could not.
    // Too small ends with 2, too large with 1.
    struct Case {
        std::string args;
        int status;
        std::string line;
    } cases[] = {
        {sticker + " --scale 0.0001 --png " + quoted(png), 2,
         "bench: --scale 0.0001 draws zanth_sticker (100 x 59) at 0 x 0 pixels; a picture is at least 1 pixel a side "
         "(bench --help lists the options)"},
        {sticker + " --scale 1e-300 --sheet " + quoted(png), 2, "bench: --scale 1e-300 draws zanth_sticker (100 x 59) at 0 x 0"},
        {sticker + " --scale 0.008 --png " + quoted(png), 2, "bench: --scale 0.008 draws zanth_sticker (100 x 59) at 1 x 0"},
        {"--panel " + trijet + " --scale 0.0001 --png " + quoted(png), 2, "bench: --scale 0.0001 draws the panel (1496 x 1519)"},
        {"--panel " + quoted(layout) + " --png " + quoted(png), 1,
         "bench: " + layout + ":3:8: size [100000000, 100000000] at --scale 1 makes a picture of 100000000 x 100000000 "
         "pixels; a picture is at most 32767 a side"},
        {"--panel " + trijet + " --scenario " + quoted(scenario) + " --animation " + quoted(webp) + " --scale 12", 1,
         ":15:8: size [1496, 1519] at --scale 12 makes a picture of 17952 x 18228 pixels; an animation frame is at most "
         "16383 a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = bench_command(c.args);
        EXPECT_EQ(r.status, c.status);
        // Searched for anywhere, since the last case leaves out the panel's path that comes before
        // ":15:8"; the next check holds the start of the line.
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("bench: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << "refused before the run";
        EXPECT_FALSE(std::filesystem::exists(png));
        EXPECT_FALSE(std::filesystem::exists(webp));
    }
    std::filesystem::remove(layout);
    std::filesystem::remove(scenario);
}

TEST(BenchCommand, InspectsWithoutRunningAndDrawsPictures) {
    const Outcome inspected = bench_command("inspect " + quoted(module_path("zanth_sticker")));
    EXPECT_EQ(inspected.status, 0) << inspected.err;
    // Inspecting opens with the module's name, where a run would begin with its own printout.
    EXPECT_EQ(inspected.out.rfind("module zanth_sticker\n", 0), 0u) << inspected.out;

    const std::string png = temp("sticker.png");
    const Outcome drawn = bench_command(quoted(module_path("zanth_sticker")) + " --scale 2 --png " + quoted(png));
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::filesystem::remove(png);
}

// What a run prints: the printout when it writes no file or --print asks,
// else one line per file written; --quiet prints neither. A picture on
// standard output leaves the lines to standard error.
TEST(BenchCommand, PrintsOneLinePerFileWrittenAndThePrintoutWhenAskedOrWhenNothingIsWritten) {
    const std::string png = temp("sticker.png");
    const std::string sticker = quoted(module_path("zanth_sticker"));
    const std::string element = "   1 static 0x1000 at (0, 0)";
    const std::string wrote = "wrote " + png + ": 100 x 59 pixels, ";
    // The text stops after the size, so what follows the comma on that line is left unchecked.
    struct Case {
        std::string args;
        bool printout;
        bool wrote_line;
    } cases[] = {
        {"", true, false},
        {"--quiet", false, false},
        {"--png " + quoted(png), false, true},
        {"--png " + quoted(png) + " --print", true, true},
        {"--png " + quoted(png) + " --quiet", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = bench_command(sticker + " " + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find(element) != std::string::npos, c.printout) << r.out;
        EXPECT_EQ(r.out.find(wrote) != std::string::npos, c.wrote_line) << r.out;
        // The cases without --png leave no file; removing a missing path is no error.
        std::filesystem::remove(png);
    }

    const Outcome piped = bench_command(sticker + " --png - --print");
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Were any text printed ahead of the picture, these first bytes would differ.
    EXPECT_EQ(piped.out.substr(0, 8), "\x89PNG\r\n\x1a\n") << "the picture alone on standard output";
    EXPECT_NE(piped.err.find(element), std::string::npos) << piped.err;
    EXPECT_NE(piped.err.find("wrote standard output: 100 x 59 pixels, "), std::string::npos) << piped.err;
    // /dev/stdout is standard output too, whatever it leads to (here the
    // file the test redirects it to).
    const Outcome named = bench_command(sticker + " --png /dev/stdout");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The line names the output as the command line gave it, while "-" is called standard output.
    EXPECT_NE(named.err.find("wrote /dev/stdout: 100 x 59 pixels, "), std::string::npos) << named.err;
}

// The file's extension says the format; any other is refused before the
// run, naming the ones taken. A device takes any format.
TEST(BenchCommand, AnOutputsExtensionMustNameAFormatTheBenchWrites) {
    const std::string sticker = quoted(module_path("zanth_sticker"));
    const std::string panel = "--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario '" ZANTH_SOURCE_DIR
                              "/panel/scenarios/approach.toml' ";
    // The variables are named after the options they go to, not their extensions: png holds a .jpg
    // path, and sheet one with no extension at all.
    const std::string png = temp("a.jpg"), sheet = temp("sheet"), gif = temp("a.gif");
    struct Case {
        std::string args;
        std::string line;
    } cases[] = {
        {sticker + " --png " + quoted(png), "bench: --png \"" + png + "\": .jpg is no format the bench writes; pictures are .png"},
        {sticker + " --sheet " + quoted(sheet), "bench: --sheet \"" + sheet + "\": no extension to say its format; pictures are .png"},
        {panel + "--animation " + quoted(gif), "bench: --animation \"" + gif + "\": .gif is no format the bench writes; animations are .webp or .mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = bench_command(c.args);
        EXPECT_EQ(r.status, 2);
        // The whole of standard error is compared, hint included, so nothing else may be printed
        // with the refusal.
        EXPECT_EQ(r.err, c.line + " (bench --help lists the options)\n");
        EXPECT_EQ(r.out, "");
    }
    for (const std::string& path : {png, sheet, gif}) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    // The extension is taken in capitals too.
    const std::string upper_case = temp("A.PNG");
    const Outcome upper = bench_command(sticker + " --quiet --png " + quoted(upper_case));
    EXPECT_EQ(upper.status, 0) << upper.err;
    std::filesystem::remove(upper_case);
}

}  // namespace

namespace {

using namespace test;

// The whole panel from the README's commands: the layout from the source
// tree, the modules from the built folder by default, a scenario's
// animation, and the aircraft's summary: the beacon click at 0 s sends
// 0x10000 before the first frame, the approach indicator each frame.
TEST(BenchCommand, PlaysAScenarioOnThePanelAndWritesItsAnimation) {
    const std::string webp = temp("departure.webp");
    const std::string scenario = temp("short.toml");
    // Takes the name that adding ".tmp" to the animation's path would give, to see below that
    // writing the animation leaves it alone.
    std::ofstream(webp + ".tmp") << "notes\n";
    {
        std::ofstream(scenario) << "[scenario]\nname = \"short\"\nend = 0.5\n[[keyframe]]\ntime = 0\n"
                                   "click = [{ gauge = \"zanth_overhead\", at = [415, 34] }]\n";
    }
    // --set gives the airspeed, which the scenario leaves alone.
    const Outcome r = bench_command("--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --scenario " + quoted(scenario) +
                                    " --animation " + quoted(webp) + " --scale 0.1 --fps 10 --set 0x3D=120 --print");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("bench:"), std::string::npos) << r.err;  // the sanitizers may add their summary
    // From 0 to 0.5 s at 10 frames a second, both ends counted, makes 6 frames. At a scale of 0.1
    // the panel's 1496 x 1519 becomes 149.6 x 151.9, rounded to 150 x 152.
    EXPECT_NE(r.out.find("\nwrote " + webp + ": 6 frames, 150 x 152 pixels, "), std::string::npos) << r.out;
    EXPECT_TRUE(has_line(r.out, "time 0.5 s")) << r.out;
    // One event from the click and one from each of 16 frames make 17. The panel thus runs more
    // frames than the 6 the animation shows, and the counts do not follow --fps.
    EXPECT_TRUE(has_line(r.out, "left alone: event 0x10000 value 0 from zanth_overhead, zanth_api (17 times)")) << r.out;
    EXPECT_TRUE(has_line(r.out, "event 0x101c3 value 0 from zanth_fuel (16 times)")) << r.out;
    EXPECT_EQ(r.out.find("problem"), std::string::npos) << r.out;
    // A WebP file is a RIFF container: four bytes "RIFF", four of size, then this mark. On a file
    // under eight bytes substr throws, which also fails the test.
    EXPECT_EQ(slurp(webp).substr(8, 4), "WEBP");
    EXPECT_EQ(slurp(webp + ".tmp"), "notes\n") << "a file beside the animation stays";
    std::filesystem::remove(webp);
    std::filesystem::remove(webp + ".tmp");
    std::filesystem::remove(scenario);

    const Outcome bad = bench_command("--panel '" ZANTH_SOURCE_DIR "/panel/trijet.toml' --click zanth_radar:1,1");
    // A click on an absent module ends with 1 when a panel is given, but with 2 when the modules
    // are listed on the command line, as in the cases further up.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("bench: --click: no module zanth_radar on the panel", 0), 0u) << bad.err;
}

}  // namespace
