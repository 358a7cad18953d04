/*
 * Checks gauge modules by running this same program again, once per module, so that a module that
 * crashes or hangs takes down a child process and not the whole run. The parent parses the
 * options, starts a child with the hidden --one option and sends its output to a scratch file.
 * When the child ends or its time runs out, the parent reads the file back line by line into a
 * report and adds a finding of its own if the child ended badly. The reports are printed as text
 * while the run goes on, or together as JSON at the end, and their errors decide the exit status.
 */
#include "check/check.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "check/check_module.h"
#include "check/report.h"
#include "host/library.h"
#include "host/message_text.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// posix_spawn takes the child's environment explicitly; passing this one gives the child the same
// variables as the parent.
extern char** environ;
#endif

namespace bench::check {

const char check_help[] =
    "usage: bench check [--json] [--timeout SECONDS] [--bitmaps DIR] MODULE...\n"
    "Checks each gauge module in a process of its own (a crash or a hang is reported\n"
    "and the next module is checked): the file, the records, the bitmaps, the calling\n"
    "convention, the lifecycle in several orders, every callback fed extreme values in\n"
    "three floating-point environments, every text within its character count, the\n"
    "named variables, every mouse area and the service slots called. Each finding is\n"
    "an error (will fail or corrupt in the simulator), a warning (depends on the host)\n"
    "or a note. Exit status 1 when any module has an error.\n"
    "  --json              the reports as JSON\n"
    "  --timeout SECONDS   the most one module may take, 1 to 3600 (default 60)\n"
    "  --bitmaps DIR       bitmap root for native modules (DIR/<module>/<id>.bmp)\n";

namespace {

// A type of its own, so that check_command turns just a bad command line into exit status 2 and
// lets other exceptions pass.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    bool help = false;
    bool json = false;
    CheckOptions options;
    std::string one;  // the hidden per-module mode
    std::vector<std::string> modules;
};

// Goes through the arguments once from left to right and throws UsageError at the first bad one.
// Options and module paths may be mixed in any order.
Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as a module or an option. The next argument is taken whatever it looks like, even
        // with a leading dash.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError("check: " + arg + " needs a value");
            if (!given.insert(arg).second) throw UsageError("check: " + arg + " given twice");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Returns at once, so nothing after --help is looked at and no module is needed; a
            // mistake before it has already thrown.
            a.help = true;
            return a;
        } else if (arg == "--json") {
            a.json = true;
        } else if (arg == "--timeout") {
            const std::string& text = value();
            char* end = nullptr;
            const long seconds = std::strtol(text.c_str(), &end, 10);
            // The end pointer must reach the terminator, so "60s" is refused at the s. A number
            // too large for a long comes back as the largest or smallest long and fails the range
            // test.
            if (text.empty() || *end != '\0' || seconds < 1 || seconds > 3600)
                throw UsageError("check: --timeout " + quote(text) + " is not a whole number of seconds from 1 to 3600");
            a.options.timeout = static_cast<int>(seconds);
        } else if (arg == "--bitmaps") {
            a.options.bitmaps = value();
            if (a.options.bitmaps.empty()) throw UsageError("check: --bitmaps: an empty directory name");
        } else if (arg == "--one") {
            a.one = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as a module path.
            throw UsageError("check: unknown option " + escaped(arg));
        } else {
            if (arg.empty()) throw UsageError("check: an empty argument where a module path belongs");
            a.modules.push_back(arg);
        }
    }
    if (a.one.empty() && a.modules.empty()) throw UsageError("check: no module given");
    return a;
}

}  // namespace

// The full path of the running program, independent of how it was typed on the command line or of
// the current directory.
std::string own_executable() {
#if defined(_WIN32)
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
#else
    return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

namespace {

// Where the checking process writes its lines.
std::string scratch_file(std::size_t index) {
    // The process id keeps two benches running at once apart, and the index keeps the modules of
    // one run apart: process 4321 uses zanth_check_4321_0.txt for its first module.
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
#if defined(_WIN32)
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    return (dir / ("zanth_check_" + std::to_string(pid) + "_" + std::to_string(index) + ".txt")).string();
}

// With started false the other fields mean nothing. Otherwise the ending is shown by timed_out,
// exited or signal, and status counts only with exited.
struct Outcome {
    bool started = false;
    bool timed_out = false;
    bool exited = false;
    int status = 0;       // the exit status, when it exited
    std::string signal;   // what ended it otherwise
};

#if defined(_WIN32)
std::string quoted_argument(const std::string& arg) {
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

Outcome run_one(const std::string& self, const std::vector<std::string>& args, const std::string& output, int timeout) {
    Outcome outcome;
    // The handle must be inheritable, and CreateProcessA must be told to pass handles on, or the
    // child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return outcome;
    std::string command = quoted_argument(self);
    for (const std::string& arg : args) {
        command += ' ';
        command += quoted_argument(arg);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a pointer to non-const characters, so the command is copied into a
    // writable buffer with its own terminator.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(file);
        return outcome;
    }
    outcome.started = true;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout) * 1000) == WAIT_TIMEOUT) {
        outcome.timed_out = true;
        TerminateProcess(process.hProcess, 124);
        // TerminateProcess returns before the process is gone. Waiting here makes sure the child
        // has let go of the output file before the caller reads and removes it.
        WaitForSingleObject(process.hProcess, INFINITE);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // Windows ends a process on an unhandled exception with the exception's code as exit code,
        // and error codes start at 0xC0000000. An access violation gives "exception 0xc0000005";
        // smaller codes are ordinary exit statuses.
        if (code >= 0xC0000000u) {
            char text[32];
            std::snprintf(text, sizeof text, "exception 0x%08lx", static_cast<unsigned long>(code));
            outcome.signal = text;
        } else {
            outcome.exited = true;
            outcome.status = static_cast<int>(code);
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(file);
    return outcome;
}
#else
Outcome run_one(const std::string& self, const std::vector<std::string>& args, const std::string& output, int timeout) {
    Outcome outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard error becomes a copy of standard output, so both share one file position and
    // neither overwrites the other. The open must come first.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> all = {self};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so that vector must be complete before this and
    // stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return outcome;
    outcome.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    int status = 0;
    for (;;) {
        // Polls without blocking so the deadline can be tested between looks. The child is looked
        // at before the clock, so one that has just finished is not reported as late.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timed_out = true;
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie while the
            // remaining modules are checked.
            waitpid(pid, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return outcome;
}
#endif

}  // namespace

// Turns one child run into a report. Whatever the child wrote before it died is kept, and the
// parent's finding about the ending comes after it.
ModuleReport check_in_own_process(const std::string& self, const std::string& path, const CheckOptions& options) {
    static std::size_t index = 0;
    ModuleReport report;
    report.path = path;
    report.module = module_name_of(path);
    std::vector<std::string> args = {"check", "--one", path};
    // The bitmap directory is passed on because the child loads the module; the timeout is not,
    // since the parent enforces it.
    if (!options.bitmaps.empty()) args.insert(args.end(), {"--bitmaps", options.bitmaps});
    const std::string output = scratch_file(index++);
    const Outcome outcome = run_one(self, args, output, options.timeout);
    std::string crash;
    {
        // The inner block closes the file before it is removed, which Windows requires. If the
        // child never started and there is no file, the loop simply reads no lines.
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The prefix is six characters with its tab, so the text after it is the child's own
            // account of the crash. A later crash line replaces an earlier one.
            if (line.rfind("crash\t", 0) == 0) crash = line.substr(6);
            read_line(line, report);
        }
    }
    // With an error code, a failed removal does not throw and the report is not lost.
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    // Built after the lines are read, so that it carries what the report last held as being done
    // when the child ended.
    const Where where{"module", 0, -1, report.doing};
    if (!outcome.started) {
        report.ending = ModuleReport::Ending::not_started;
        report.findings.push_back({Severity::error, where, "the checking process could not be started"});
    } else if (outcome.timed_out) {
        report.ending = ModuleReport::Ending::timed_out;
        report.findings.push_back({Severity::error, where,
                                   "did not finish within " + std::to_string(options.timeout) +
                                       " s: the module hangs, and the simulator with it"});
    } else if (!crash.empty() || !outcome.signal.empty() || (outcome.exited && outcome.status != 0 && outcome.status != 71)) {
        // A crash line counts even if the exit status is 0. The child's own account is preferred,
        // then the signal or exception, then the bare exit status. Status 71 is left to the next
        // branch.
        report.ending = ModuleReport::Ending::crashed;
        const std::string what = !crash.empty()            ? crash
                                 : !outcome.signal.empty() ? outcome.signal
                                                           : "exit status " + std::to_string(outcome.status);
        report.findings.push_back({Severity::error, where, "the module crashed: " + what + "; the simulator would crash with it"});
    } else if (outcome.exited && outcome.status == 71) {
        report.ending = ModuleReport::Ending::stopped;  // its finding says which slot
    }
    return report;
}

// Returns the exit status: 2 for a bad command line, 1 when there are errors, 0 otherwise. In
// --one mode the result of check_one_module is passed through.
int check_command(const std::vector<std::string>& args) {
    Arguments a;
    try {
        a = parse(args);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "bench: %s (bench check --help lists the options)\n", escaped(error.what()).c_str());
        return 2;
    }
    if (a.help) {
        std::fputs(check_help, stdout);
        return 0;
    }
    // This is the child's side: it checks the module in this process and must come before the loop
    // below, which would start further children.
    if (!a.one.empty()) return check_one_module({a.one, a.options.bitmaps});
    const std::string self = own_executable();
    std::vector<ModuleReport> reports;
    for (std::size_t i = 0; i < a.modules.size(); ++i) {
        reports.push_back(check_in_own_process(self, a.modules[i], a.options));
        if (!a.json) {
            std::fputs(module_text(reports.back()).c_str(), stdout);
            // Shows each report as soon as its module is done, even when output goes to a pipe.
            // JSON waits until the end because the reports form one text.
            std::fflush(stdout);
        }
    }
    int errors = 0, warnings = 0;
    for (const ModuleReport& r : reports) {
        errors += r.count(Severity::error);
        warnings += r.count(Severity::warning);
    }
    if (a.json) {
        std::fputs(report_json(reports).c_str(), stdout);
    } else {
        std::printf("%zu module%s checked: %d error%s, %d warning%s\n", reports.size(), reports.size() == 1 ? "" : "s",
                    errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    }
    return errors != 0 ? 1 : 0;
}

}  // namespace bench::check
