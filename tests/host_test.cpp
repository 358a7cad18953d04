// The bench as a strict host: the modules it refuses to load, and the calls
// it reports as problems, each shown by a fixture module that makes it.
#include <gtest/gtest-spi.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "host/library.h"
#include "panel_support.h"
#include "support.h"

namespace {

using namespace test;

// ---- Loading ----------------------------------------------------------------

TEST(HostLoad, RefusesWhatItCannotUseWithOneLineSayingWhatAndWhere) {
    const TempFile text_file("not_a_module.gau", "not a module\n");  // a text file where a module should be
    struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {fixture_path("zanth_fixture_nowhere"), "cannot load"},
        {text_file.path(), "cannot load"},
        {fixture_path("zanth_fixture_broken_no_exports"), "exports neither Linkage nor ImportTable"},
        {fixture_path("zanth_fixture_broken_no_linkage"), "does not export Linkage"},
        {fixture_path("zanth_fixture_broken_no_import_table"), "does not export ImportTable"},
        {fixture_path("zanth_fixture_broken_module_id"), "Linkage has module id 0x12, not 0x13"},
        {fixture_path("zanth_fixture_broken_import_id"), "ImportTable entry 1 has import id 0xe"},
        {fixture_path("zanth_fixture_broken_no_gauge"), "Linkage lists no gauge header"},
        {fixture_path("zanth_fixture_broken_no_name"), "the gauge header has no name"},
        {fixture_path("zanth_fixture_broken_no_root_variable"), "the gauge header has no root pointer variable"},
        {fixture_path("zanth_fixture_broken_empty_root"), "the root pointer variable holds no element"},
        {fixture_path("zanth_fixture_broken_version"), "the gauge header has version 609, not 610"},
        {fixture_path("zanth_fixture_broken_no_module_init"), "Linkage has no module init routine"},
        {fixture_path("zanth_fixture_broken_no_update"), "the gauge header has no update routine"},
        {fixture_path("zanth_fixture_broken_two_gauges"), "Linkage lists more than one gauge header"},
        {fixture_path("zanth_fixture_broken_name_outside"), "the gauge header's name points outside the module"},
        {fixture_path("zanth_fixture_broken_name_too_long"),
         "the gauge header's name does not end within 255 characters"},
    };
    Host host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            host.load(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(c.what), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            // The loader's reason in words, not a bare number ("error 193").
            EXPECT_EQ(message.find(c.path + ": error "), std::string::npos) << message;
        }
        EXPECT_TRUE(host.modules().empty());
    }
    finish(host);
    std::filesystem::remove(cases[1].path);
}

// A module file is checked as whole before the system loader maps it: a
// file cut short killed the process (SIGBUS) inside the loader. A module
// of the other platform is named as one.
TEST(HostLoad, AModuleCutShortOrOfTheOtherPlatformIsRefusedInOneLine) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(bench::loader_path(::testing::TempDir())) /
                         ("zanth_host_test_cut_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::ifstream in(module_path("zanth_sticker"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 1000u);
    const std::string native = ZANTH_MODULE_SUFFIX;
    // The other platform's module: the Windows bench is given an ELF file,
    // the native one a PE file.
    const std::string other = native == ".so" ? "MZ" + std::string(62, '\0') : "\x7f" "ELF" + std::string(60, '\0');
    const std::string other_says = native == ".so" ? "a Windows module: inspect it with the Windows bench, "
                                                     "build/win32/bench/bench.exe under wine"
                                                   : "a native module: inspect it with the native bench";
    struct Case {
        std::string name;
        std::string bytes;
        std::string says;  // "" for loaded
    } cases[] = {
        {"header_only", whole.substr(0, 64), "cut short: 64 bytes of the "},
        {"half", whole.substr(0, whole.size() / 2), "cut short: " + std::to_string(whole.size() / 2) + " bytes of the "},
        {"all_but_one", whole.substr(0, whole.size() - 1), "cut short: "},
        {"other_platform", other, other_says},
        {"whole", whole, ""},
    };
    Host host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / ("zanth_cut_" + c.name + native)).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        try {
            host.load(path);
            EXPECT_EQ(c.says, "") << "loaded";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("cannot load " + path + ": " + c.says, 0), 0u) << message;
            EXPECT_NE(c.says, "") << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_EQ(message.find(path, message.find(path) + 1), std::string::npos) << "the path once: " << message;
        }
    }
    finish(host);
    fs::remove_all(dir);
}

// A name of 255 characters, the longest the host reads, loads; one of 256
// is refused (above).
TEST(HostLoad, AGaugeNameOfTheLongestLengthLoads) {
    Host host;
    Module& m = host.load(fixture_path("zanth_fixture_broken_name_longest"));
    EXPECT_EQ(std::strlen(m.gauge->name), 255u);
    finish(host);
}

// A string callback that writes past its count and leaves no end: the host
// reads one character past the count, so that the text it keeps shows it
// (the renderer draws the count, the printout names the rest).
TEST(HostStrings, AStringWrittenPastItsCountIsKeptWithTheCharacterPast) {
    Bench bench{{"zanth_fixture_all_types"}};
    bench.host.start();
    bench.host.frame();
    std::vector<std::string> texts;
    for (ElementHeader* e : elements_of(bench[0]))
        if (e->type == ElementType::string) texts.push_back(bench.host.state(e)->text);
    // Counts 4, 4 and 5: five characters and no end, four and an end, five and an end.
    EXPECT_EQ(texts, (std::vector<std::string>{"12345", "1234", "12345"}));
}

TEST(HostLoad, AModuleOfTheSameNameIsLoadedOnce) {
    Host host;
    host.load(module_path("zanth_sticker"));
    try {
        host.load(module_path("zanth_sticker"));
        ADD_FAILURE() << "loaded twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("a module named zanth_sticker is already loaded"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(host.modules().size(), 1u);
    finish(host);
}

// Two hosts would share the module's one set of records: the second would
// take its ImportTable from the first, and leave it pointing at a freed
// service table when it went.
TEST(HostLoad, AModuleLoadedByAnotherHostIsRefused) {
    Host first;
    Module& sticker = first.load(module_path("zanth_sticker"));
    void* const service_table = sticker.import_table->entries[0].table;
    {
        Host second;
        try {
            second.load(module_path("zanth_sticker"));
            ADD_FAILURE() << "loaded by two hosts";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("already loaded by another host"), std::string::npos)
                << error.what();
        }
        finish(second);
    }
    first.start();
    first.frame();
    EXPECT_EQ(sticker.import_table->entries[0].table, service_table);
    finish(first);

    // Once the first has unloaded it, another host may load it.
    Host third;
    third.load(module_path("zanth_sticker"));
    finish(third);
}

#if !defined(_WIN32)
// The same file under another name is the same module.
TEST(HostLoad, TheSameFileUnderAnotherNameIsLoadedOnce) {
    const std::filesystem::path link =
        std::filesystem::path(::testing::TempDir()) / ("zanth_host_test_another_name_" + std::to_string(getpid()) + ".so");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(module_path("zanth_sticker"), link);
    Host host;
    host.load(module_path("zanth_sticker"));
    try {
        host.load(link.string());
        ADD_FAILURE() << "loaded twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("already loaded as zanth_sticker"), std::string::npos) << error.what();
    }
    finish(host);
    std::filesystem::remove(link);
}
#endif

// A bare file name is a file in the current folder, not a name for the
// loader to look for along its library path.
TEST(HostLoad, ABareFileNameLoadsFromTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::path(bench::loader_path(::testing::TempDir())) /
                                         ("zanth_host_test_bare_file_name_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = std::string("zanth_sticker") + ZANTH_MODULE_SUFFIX;
    std::filesystem::copy_file(bench::loader_path(module_path("zanth_sticker")), folder / file);
    std::filesystem::current_path(folder);
    {
        bench::HostOptions options;
        options.bitmap_root = ZANTH_BITMAP_DIR;
        Host host(options);
        try {
            Module& sticker = host.load(file);
            EXPECT_EQ(sticker.name, "zanth_sticker");
            host.start();
            host.frame();
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << error.what();
        }
        finish(host);
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

// ---- The lifecycle's order ----------------------------------------------------

// A frame's routines run on a module only between its initialize and its
// kill; every other order is a problem the host reports, and the routine is
// not called. The engine's readouts would otherwise write into the text
// buffers its kill took away.
TEST(HostLifecycle, RoutinesOutOfOrderAreReportedAndNotCalled) {
    using Step = void (*)(Host&, Module&);
    const Step install = [](Host& h, Module& m) { h.install(m); };
    const Step initialize = [](Host& h, Module& m) { h.initialize(m); };
    const Step update = [](Host& h, Module& m) { h.update(m); };
    const Step generate = [](Host& h, Module& m) { h.generate(m, 1); };
    const Step draw = [](Host& h, Module& m) { h.draw(m); };
    const Step kill = [](Host& h, Module& m) { h.kill(m); };
    struct Case {
        const char* what;
        std::vector<Step> before;
        Step step;
        const char* problem;
    } cases[] = {
        {"update never installed", {}, update, "zanth_engine: update while not installed; not called"},
        {"generate never installed", {}, generate, "zanth_engine: generate while not installed; not called"},
        {"draw never installed", {}, draw, "zanth_engine: draw while not installed; not called"},
        {"initialize never installed", {}, initialize, "zanth_engine: initialize before install; not called"},
        {"update before initialize", {install}, update, "zanth_engine: update before initialize; not called"},
        {"install twice", {install}, install, "zanth_engine: install while installed; not called"},
        {"update after kill", {install, initialize, kill}, update, "zanth_engine: update while not installed"},
        {"initialize after kill", {install, initialize, kill}, initialize, "zanth_engine: initialize before install"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench{{"zanth_engine"}};
        bench.expect_problem(c.problem);
        Module& engine = bench[0];
        for (Step step : c.before) step(bench.host, engine);
        ASSERT_TRUE(bench.host.problems().empty());
        EXPECT_TRUE(calls_of(engine, [&] { c.step(bench.host, engine); }).empty());
        EXPECT_EQ(bench.host.problems().size(), 1u);
    }
}

// A frame passes over a module that is not ready: no call, no problem.
TEST(HostLifecycle, AFrameRunsOnlyModulesInstalledAndInitialized) {
    Bench bench{{"zanth_engine", "zanth_sticker", "zanth_compass"}};
    Host& host = bench.host;
    host.install(bench[0]);
    host.initialize(bench[0]);
    host.install(bench[1]);  // not initialized
    EXPECT_FALSE(calls_of(bench[0], [&] { host.frame(); }).empty());
    EXPECT_TRUE(calls_of(bench[1], [&] { host.frame(); }).empty());
    EXPECT_TRUE(calls_of(bench[2], [&] { host.frame(); }).empty());
    host.kill(bench[0]);
    EXPECT_TRUE(calls_of(bench[0], [&] { host.frame(); }).empty());
    // Started again, it takes part again.
    host.install(bench[0]);
    host.initialize(bench[0]);
    EXPECT_FALSE(calls_of(bench[0], [&] { host.frame(); }).empty());
    EXPECT_TRUE(host.problems().empty());
}

// ---- Named variables --------------------------------------------------------

// The variable pointer the brake panel binds to "Alt.Alert", from the
// calls its initialize makes.
ModuleVar* alert_binding(Host& host, Module& brake) {
    for (const ServiceCall& call : calls_of(brake, [&] { host.initialize(brake); }))
        if (call.slot == service::bind_named && call.name == "Alt.Alert")
            return reinterpret_cast<ModuleVar*>(call.args.at(0));
    return nullptr;
}

// The alert-setting knob's upper half, which steps the setting up by 100.
constexpr int setting_up_x = 266, setting_up_y = 124;

// A pointer the host wrote by name is host storage from the bind to the
// binder's kill: killed, the binder sees the name as missing until its next
// initialize. The crash it prevents: the brake panel killed, the
// annunciator (which registers "Alt.Alert") killed and unloaded, the brake
// panel installed again and its knob clicked before its initialize wrote
// through the earlier pointer into the unloaded library.
TEST(HostNamedVariables, AKilledBinderSeesTheNameMissingUntilItBindsAgain) {
    Bench bench{{"zanth_low_fuel", "zanth_brake"}};
    Host& host = bench.host;
    Module& annunciator = bench[0];
    Module& brake = bench[1];
    host.install_all();
    host.initialize(annunciator);
    ModuleVar* alert = alert_binding(host, brake);
    ASSERT_NE(alert, nullptr);
    host.frame();
    const auto* setting = static_cast<const u32*>(host.named("Alt.Alert")->storage);
    EXPECT_EQ(alert->pointer, setting);

    // Killed and started again while the owner stays: bound again.
    host.kill(brake);
    EXPECT_EQ(alert->pointer, nullptr);
    host.install(brake);
    host.click(brake, setting_up_x, setting_up_y);
    EXPECT_EQ(*setting, 11000u) << "before its initialize, the knob finds no setting";
    EXPECT_EQ(alert_binding(host, brake), alert);
    EXPECT_EQ(alert->pointer, setting);
    host.click(brake, setting_up_x, setting_up_y);
    EXPECT_EQ(*setting, 11100u);

    // The crash.
    host.kill(brake);
    host.kill(annunciator);
    host.unload(annunciator);
    host.install(brake);
    ASSERT_EQ(alert->pointer, nullptr) << "a pointer into the unloaded annunciator";
    host.click(brake, setting_up_x, setting_up_y);
    host.initialize(brake);
    EXPECT_EQ(alert->pointer, nullptr) << "nobody registers the name now";
    host.click(brake, setting_up_x, setting_up_y);
    host.frame();
    for (ElementHeader* e : elements_of(brake)) {
        if (e->type != ElementType::string) continue;
        EXPECT_EQ(host.state(e)->text, "    0") << "the readout without a setting";
    }
}

// The owner unloaded while an installed binder still holds the pointer:
// reported, and the pointer set to NULL, so that the binder's clicks do
// nothing instead of writing into the unloaded library.
TEST(HostNamedVariables, AnOwnerUnloadedUnderAnInstalledBinderIsReportedAndThePointerCleared) {
    Bench bench{{"zanth_low_fuel", "zanth_brake"}};
    bench.expect_problem("zanth_low_fuel unloaded while zanth_brake still holds a pointer into it");
    Host& host = bench.host;
    Module& annunciator = bench[0];
    Module& brake = bench[1];
    host.install_all();
    host.initialize(annunciator);
    ModuleVar* alert = alert_binding(host, brake);
    ASSERT_NE(alert, nullptr);
    host.kill(annunciator);
    host.unload(annunciator);
    EXPECT_EQ(host.problems().size(), 1u);
    ASSERT_EQ(alert->pointer, nullptr);
    host.click(brake, setting_up_x, setting_up_y);
    host.frame();
}

// ---- Problems ---------------------------------------------------------------

// Each mouse area of the fault fixture makes one call (see its source).
TEST(HostProblems, EachMisuseIsReportedOnceByName) {
    struct Case {
        const char* what;
        int x;
        const char* problem;  // nullptr: none
    } cases[] = {
        {"refresh of a variable never bound", 5,
         "zanth_fixture_faults refreshed a module variable it never bound (token 0x11)"},
        {"refresh of an element's source", 15, nullptr},
        {"a name registered again", 25, "zanth_fixture_faults registered \"Fixture.Faults\" again"},
        {"a mouse list registered uninstalled", 35,
         "zanth_fixture_faults: mouse list registered before it was installed"},
        {"a mouse list unregistered uninstalled", 45,
         "zanth_fixture_faults: unregistered a mouse list it never installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench{{"zanth_fixture_faults"}};
        if (c.problem != nullptr) bench.expect_problem(c.problem);
        Host& host = bench.host;
        host.set(0x10, 1.0);
        host.set(0x11, 2.0);
        host.set(0x12, 3.0);
        host.start();
        host.frame();
        ASSERT_TRUE(host.problems().empty()) << "the sound routines: " << host.problems().front();
        const std::vector<ServiceCall> calls = calls_of(bench[0], [&] { EXPECT_GE(host.click(bench[0], c.x, 5).record, 0); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(host.problems().size(), c.problem != nullptr ? 1u : 0u);
        if (calls[0].slot == service::refresh_module_var) {
            const auto* var = reinterpret_cast<const ModuleVar*>(calls[0].args.at(0));
            EXPECT_EQ(var->value, c.problem != nullptr ? 0.0 : 3.0) << "refreshed only when bound";
        }
    }
}

// The module carries no bitmap: the host reports each static image it
// cannot load, and goes on.
TEST(HostProblems, AStaticImageWhoseBitmapTheModuleDoesNotCarry) {
    Bench bench{{"zanth_fixture_bare"}};
    bench.expect_problem("zanth_fixture_bare: no bitmap 1000");
    bench.expect_problem("zanth_fixture_bare: no bitmap 1100");
    bench.host.start();
    bench.host.frame();
    EXPECT_EQ(bench.host.problems().size(), 2u);
}

// The check every test ends with: an undeclared problem fails the test, and
// so does a declared one that never came.
TEST(HostProblems, EveryTestEndsWithNoProblemItDidNotExpect) {
    Host host;
    Module& sticker = host.load(module_path("zanth_sticker"));
    host.start();
    sticker.gauge->update();
    ASSERT_EQ(host.problems().size(), 1u);
    EXPECT_NONFATAL_FAILURE(finish(host), "did not expect: service slot 27 called outside any module call");
    EXPECT_NONFATAL_FAILURE(finish(host, {"outside any module call", "no bitmap"}),
                            "reported no problem containing \"no bitmap\"");
    finish(host, {"outside any module call"});
}

}  // namespace
