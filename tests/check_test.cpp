// `bench check` against modules with one planted fault each
// (tests/fixtures/checked): each fault found with its severity and place,
// nothing else found; a crash and a hang reported while the run goes on;
// our sixteen modules clean. Each module is checked in a process of its
// own, started from the built bench as `bench check` starts it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/check_module.h"
#include "host/library.h"
#include "shipped.h"
#include "support.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

using namespace test;
using bench::check::Finding;
using bench::check::ModuleReport;
using bench::check::Severity;
using Ending = ModuleReport::Ending;

#if defined(__i386__)
constexpr bool measures_stack = true;
#else
constexpr bool measures_stack = false;
#endif
#if defined(_WIN32)
constexpr bool windows_module = true;
#else
constexpr bool windows_module = false;
#endif

ModuleReport check(const std::string& path, int timeout = 60) {
    return bench::check::check_in_own_process(bench::loader_path(ZANTH_BENCH_EXE), path, {.timeout = timeout});
}

std::string listing(const ModuleReport& r) { return bench::check::report_text({r}); }

// What every fixture carries on Windows, linked the usual way: the
// linker's time stamp.
bool time_stamp(const Finding& f) { return f.where.record == "file: time stamp"; }

std::vector<Finding> errors_and_warnings(const ModuleReport& r) {
    std::vector<Finding> found;
    for (const Finding& f : r.findings)
        if (f.severity != Severity::note && !time_stamp(f)) found.push_back(f);
    return found;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct PlantedFault {
    const char* fixture;
    bool checked_here;  // false where the fault cannot show (a 64-bit build, a native file)
    Severity severity;
    const char* record;
    long long offset;  // -1: not compared
    const char* routine;
    const char* why;
    Ending ending = Ending::finished;
    int also = 0;  // further errors and warnings the same fault causes
};

const PlantedFault planted_faults[] = {
    {"convention", measures_stack, Severity::error, "gauge header", 28, "generate", "pops 0 bytes of arguments where __stdcall pops 4"},
    {"string_past", true, Severity::error, "element 3 (string) text buffer", 5, "string callback", "past its 5 bytes", Ending::finished,
     1},  // the text is not terminated within its 5 bytes either
    {"missing_bitmap", true, Severity::error, "element 4 (static image)", 4, "", "bitmap 1200, is not among the module's resources",
     Ending::finished, 1},  // the host's own complaint at install
    {"child_cycle", true, Severity::error, "element 2 (icon) child list", 0, "", "leads back to element 1 (static image)"},
    {"nan_trap", true, Severity::warning, "element 2 (icon)", -1, "callback", "traps on NaN under invalid operation unmasked"},
    {"outside_image", true, Severity::error, "element 1 (static image) child list", 2 * sizeof(void*), "",
     "points to an element outside the module's image"},
    {"crash", true, Severity::error, "module", -1, "install", "the module crashed", Ending::crashed},
    {"hang", true, Severity::error, "module", -1, "frame 1 (update, generate, draw)", "did not finish within 2 s", Ending::timed_out},
    {"unoffered_slot", true, Severity::error, "service table", 120, "install", "called service slot 30", Ending::stopped},
    // Sound while the bench registers "Decision.Height", as a simulator's
    // component may; it crashes when nobody does.
    {"null_reader", true, Severity::error, "module", -1, "a run with no writer of the named variable it binds",
     "the module crashed", Ending::crashed},
};

TEST(Check, FindsEachPlantedFaultWithItsSeverityAndPlace) {
    for (const PlantedFault& fault : planted_faults) {
        const std::string name = std::string("zanth_fixture_check_") + fault.fixture;
        SCOPED_TRACE(name);
        const ModuleReport r = check(fixture_path(name), 2);
        const std::vector<Finding> found = errors_and_warnings(r);
        if (!fault.checked_here) {
            EXPECT_EQ(found.size(), 0u) << listing(r);
            continue;
        }
        EXPECT_EQ(r.ending, fault.ending) << listing(r);
        const auto planted = std::find_if(found.begin(), found.end(), [&](const Finding& f) {
            return f.severity == fault.severity && f.where.record == fault.record &&
                   (fault.offset < 0 || f.where.offset == fault.offset) && f.where.routine == fault.routine &&
                   contains(f.why, fault.why);
        });
        EXPECT_NE(planted, found.end()) << "no " << bench::check::severity_name(fault.severity) << " at " << fault.record
                                        << " saying \"" << fault.why << "\"\n" << listing(r);
        EXPECT_EQ(found.size(), static_cast<std::size_t>(1 + fault.also)) << listing(r);
    }
}

// A compiler's runtime among a module's imports, which no module of ours is
// built with (a user's machine lacks it): the imports as the PE reader
// lists them, each found as its kind of DLL says.
TEST(Check, FindsACompilersRuntimeAmongTheImports) {
    const struct {
        std::set<std::string> dlls;
        std::vector<Severity> severities;
        const char* why;
    } cases[] = {
        {{"vcruntime140.dll"}, {Severity::error}, "imports vcruntime140.dll, a compiler's runtime"},
        {{"libstdc++-6.dll"}, {Severity::error}, "imports libstdc++-6.dll, a compiler's runtime"},
        {{"api-ms-win-crt-runtime-l1-1-0.dll"}, {Severity::error}, "a compiler's runtime"},
        {{"kernel32.dll", "msvcrt.dll", "user32.dll"}, {}, ""},
        {{"gauge_helpers.dll"}, {Severity::warning}, "imports gauge_helpers.dll, which is no system DLL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.dlls.begin());
        const std::vector<Finding> found = bench::check::import_findings(c.dlls);
        ASSERT_EQ(found.size(), c.severities.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].severity, c.severities[i]);
            EXPECT_EQ(found[i].where.record, "file: imports");
            EXPECT_TRUE(contains(found[i].why, c.why)) << found[i].why;
        }
    }
}

TEST(Check, PassesTheFixtureWithoutAFault) {
    const ModuleReport r = check(fixture_path("zanth_fixture_check_none"));
    EXPECT_EQ(r.ending, Ending::finished);
    EXPECT_TRUE(errors_and_warnings(r).empty()) << listing(r);
    EXPECT_GE(r.checked.size(), 10u) << "every group of checks ran:\n" << listing(r);
}

TEST(Check, NotesWhereTheConventionCannotBeChecked) {
    const ModuleReport r = check(fixture_path("zanth_fixture_check_convention"));
    const bool noted = std::any_of(r.findings.begin(), r.findings.end(), [](const Finding& f) {
        return f.severity == Severity::note && contains(f.why, "calling convention cannot be checked");
    });
    EXPECT_EQ(noted, !measures_stack) << listing(r);
}

std::vector<std::string> shipped_paths() {
    std::vector<std::string> paths;
    for (const std::string& path : every_module_path())
        if (path.rfind(ZANTH_MODULE_DIR "/", 0) == 0) paths.push_back(path);
    return paths;
}

// Built to be reproducible, they carry no time stamp either.
TEST(Check, PassesEveryShippedModule) {
    const std::vector<std::string> paths = shipped_paths();
    EXPECT_EQ(paths.size(), 16u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const ModuleReport r = check(path);
        EXPECT_EQ(r.ending, Ending::finished) << listing(r);
        EXPECT_EQ(r.count(Severity::error) + r.count(Severity::warning), 0) << listing(r);
    }
}

#if !defined(_WIN32)
// The command: a crash and a hang are reported and the next module is still
// checked; the exit status says an error was found; --json carries it all.
TEST(Check, CommandGoesOnAfterACrashAndAHang) {
    const std::string modules = "'" + fixture_path("zanth_fixture_check_crash") + "' '" +
                                fixture_path("zanth_fixture_check_hang") + "' '" + fixture_path("zanth_fixture_check_none") + "'";
    const std::string out = ::testing::TempDir() + "zanth_check_command_" + std::to_string(getpid()) + ".json";
    const int status = std::system(("'" ZANTH_BENCH_EXE "' check --json --timeout 2 " + modules + " >'" + out + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), {});
    std::remove(out.c_str());
    EXPECT_TRUE(contains(json, "\"module\": \"zanth_fixture_check_crash\", ") && contains(json, "\"ending\": \"crashed\""))
        << json;
    EXPECT_TRUE(contains(json, "\"ending\": \"timed out\"")) << json;
    EXPECT_TRUE(contains(json, "\"module\": \"zanth_fixture_check_none\"")) << json;
    EXPECT_TRUE(contains(json, "\"errors\": 2,")) << json;

    const int clean = std::system(("'" ZANTH_BENCH_EXE "' check '" + fixture_path("zanth_fixture_check_none") + "' >/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(clean), 0);
    const int usage = std::system("'" ZANTH_BENCH_EXE "' check --timeout 0 x.so 2>/dev/null");
    EXPECT_EQ(WEXITSTATUS(usage), 2);
}
#endif

}  // namespace
