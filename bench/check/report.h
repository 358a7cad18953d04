// What `bench check` found in a module: what it checked, and each finding
// with its severity, where it lies and why it matters. The process that
// checks one module writes its report as lines (one fact a line, flushed as
// it goes, so that a crash leaves everything found before it); the bench
// that started it reads them back and prints the report as text or JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench::check {

enum class Severity {
    error,    // will fail or corrupt in the simulator
    warning,  // depends on the host: its floating-point state, its order, its machine
    note,     // worth knowing; nothing fails
};

const char* severity_name(Severity severity);

struct Where {
    std::string record;    // "file", "gauge header", "element 3 (string)", "mouse area 2", "service table"
    int element = 0;       // element number in drawing order (1: the root), 0: none
    std::int64_t offset = -1;  // byte offset in the record or the file, -1: none
    std::string routine;   // "install", "element 3 callback", ...
};

struct Finding {
    Severity severity = Severity::error;
    Where where;
    std::string why;
};

struct ModuleReport {
    std::string path;
    std::string module;
    enum class Ending { finished, crashed, timed_out, stopped, not_started } ending = Ending::finished;
    std::vector<std::string> checked;
    std::vector<Finding> findings;
    std::string doing;  // the last step the checking process announced

    int count(Severity severity) const;
};

// ---- The lines between the two processes ----

std::string checked_line(const std::string& what);
std::string doing_line(const std::string& what);
std::string finding_line(const Finding& finding);
// Adds what one line says to the report; other lines are ignored.
void read_line(const std::string& line, ModuleReport& report);

// ---- The printouts ----

std::string module_text(const ModuleReport& report);
std::string report_text(const std::vector<ModuleReport>& reports);
std::string report_json(const std::vector<ModuleReport>& reports);
std::string describe(const Where& where);

}  // namespace bench::check
