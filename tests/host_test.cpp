// The bench as a strict host: the modules it refuses to load, and the calls
// it reports as problems, each shown by a fixture module that makes it.
#include <gtest/gtest-spi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support.h"

namespace {

using namespace test;

// ---- Loading ----------------------------------------------------------------

// A text file where a module should be.
std::string text_file() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zanth_host_test_not_a_module.gau";
    std::ofstream(path) << "not a module\n";
    return path.string();
}

TEST(HostLoad, RefusesWhatItCannotUseWithOneLineSayingWhatAndWhere) {
    struct Case {
        std::string path;
        const char* what;
    } cases[] = {
        {fixture_path("zanth_fixture_nowhere"), "cannot load"},
        {text_file(), "cannot load"},
        {fixture_path("zanth_fixture_broken_no_exports"), "exports neither Linkage nor ImportTable"},
        {fixture_path("zanth_fixture_broken_no_linkage"), "does not export Linkage"},
        {fixture_path("zanth_fixture_broken_no_import_table"), "does not export ImportTable"},
        {fixture_path("zanth_fixture_broken_module_id"), "Linkage has module id 0x12, not 0x13"},
        {fixture_path("zanth_fixture_broken_import_id"), "ImportTable entry 1 has import id 0xe"},
        {fixture_path("zanth_fixture_broken_no_gauge"), "Linkage lists no gauge header"},
        {fixture_path("zanth_fixture_broken_no_name"), "the gauge header has no name"},
        {fixture_path("zanth_fixture_broken_no_root_variable"), "the gauge header has no root pointer variable"},
        {fixture_path("zanth_fixture_broken_empty_root"), "the root pointer variable holds no element"},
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
        }
        EXPECT_TRUE(host.modules().empty());
    }
    finish(host);
    std::filesystem::remove(cases[1].path);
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
