/*
 * Turns check results into tab-separated lines and back, and prints the gathered reports as text
 * or JSON. One process writes with checked_line, doing_line and finding_line; the other feeds each
 * line to read_line, which builds up a ModuleReport. The writers and read_line share one field
 * order and must change together. The printouts are made from finished reports and are not read
 * back here.
 */
#include "check/report.h"

#include <cstdio>
#include <cstdlib>

#include "host/message_text.h"

namespace bench::check {

namespace {

// A field of a line: tabs and line ends would split it.
std::string field(const std::string& text) {
    // The replacement is one way: a tab in the original text comes back from read_line as a space.
    std::string out;
    for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

const char* ending_name(ModuleReport::Ending ending) {
    switch (ending) {
    case ModuleReport::Ending::finished: return "finished";
    case ModuleReport::Ending::crashed: return "crashed";
    case ModuleReport::Ending::timed_out: return "timed out";
    case ModuleReport::Ending::stopped: return "stopped at a call the host does not offer";
    case ModuleReport::Ending::not_started: return "not started";
    }
    // Reached only for a value outside the enumeration, so that the caller still gets a printable
    // string.
    return "?";
}

}  // namespace

const char* severity_name(Severity severity) {
    switch (severity) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
    }
    return "?";
}

int ModuleReport::count(Severity severity) const {
    int n = 0;
    for (const Finding& f : findings) n += f.severity == severity;
    return n;
}

std::string checked_line(const std::string& what) { return "checked\t" + field(what) + "\n"; }
std::string doing_line(const std::string& what) { return "doing\t" + field(what) + "\n"; }

// Since field removes tabs from the texts, a finding has exactly six tabs and so seven parts, even
// when the record or routine is empty. The element and offset are written in decimal, with their
// "none" values 0 and -1 included.
std::string finding_line(const Finding& f) {
    return std::string("finding\t") + severity_name(f.severity) + "\t" + field(f.where.record) + "\t" +
           std::to_string(f.where.element) + "\t" + std::to_string(f.where.offset) + "\t" + field(f.where.routine) +
           "\t" + field(f.why) + "\n";
}

void read_line(const std::string& line, ModuleReport& report) {
    const std::vector<std::string> parts = split(line, '\t');
    // The part count is tested along with the keyword, so a line cut off before its last tab, as
    // by a crash, is dropped instead of being half read.
    if (parts[0] == "checked" && parts.size() == 2) {
        report.checked.push_back(parts[1]);
    } else if (parts[0] == "doing" && parts.size() == 2) {
        // Each announcement replaces the one before, so after a crash or a hang this names the
        // step that was under way.
        report.doing = parts[1];
    } else if (parts[0] == "finding" && parts.size() == 7) {
        Finding f;
        // A severity word other than "error" or "warning" is read as a note.
        f.severity = parts[1] == "error" ? Severity::error : parts[1] == "warning" ? Severity::warning : Severity::note;
        f.where.record = parts[2];
        f.where.element = std::atoi(parts[3].c_str());
        // Offsets are 64-bit, hence atoll where the element number needs only atoi.
        f.where.offset = std::atoll(parts[4].c_str());
        f.where.routine = parts[5];
        f.why = parts[6];
        report.findings.push_back(f);
    }
}

// Joins the parts that are present with commas: record "file" with offset 60 gives "file, offset
// 60 (0x3c)". The element number is not printed, and a place with no part set reads "module".
std::string describe(const Where& w) {
    std::string text = w.record;
    const auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (w.offset >= 0) {
        char hex[64];
        std::snprintf(hex, sizeof hex, "offset %lld (0x%llx)", static_cast<long long>(w.offset),
                      static_cast<unsigned long long>(w.offset));
        add(hex);
    }
    add(w.routine);
    return text.empty() ? "module" : text;
}

std::string module_text(const ModuleReport& r) {
    std::string out;
    {
        const int e = r.count(Severity::error), w = r.count(Severity::warning), n = r.count(Severity::note);
        char head[512];
        std::snprintf(head, sizeof head, "%s (%s): %s; %d error%s, %d warning%s, %d note%s\n", r.module.c_str(),
                      r.path.c_str(), ending_name(r.ending), e, e == 1 ? "" : "s", w, w == 1 ? "" : "s", n,
                      n == 1 ? "" : "s");
        out += head;
        for (const std::string& c : r.checked) out += "  checked  " + c + "\n";
        for (const Finding& f : r.findings) {
            std::string sev = severity_name(f.severity);
            // Padding to eight characters, one more than "warning", lines up the places of all
            // findings.
            sev.resize(8, ' ');
            out += "  " + sev + " " + describe(f.where) + ": " + f.why + "\n";
        }
    }
    return out;
}

// The closing line totals errors and warnings over all modules; notes are counted only in each
// module's own heading.
std::string report_text(const std::vector<ModuleReport>& reports) {
    std::string out;
    int errors = 0, warnings = 0;
    for (const ModuleReport& r : reports) {
        errors += r.count(Severity::error);
        warnings += r.count(Severity::warning);
        out += module_text(r);
    }
    char tail[256];
    std::snprintf(tail, sizeof tail, "%zu module%s checked: %d error%s, %d warning%s\n", reports.size(),
                  reports.size() == 1 ? "" : "s", errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    return out + tail;
}

// Builds the JSON by hand: texts pass through json_string for quoting, while numbers are written
// bare. An absent element or offset appears as 0 or -1 and is not left out. The step in doing is
// not printed here, nor in the text form.
std::string report_json(const std::vector<ModuleReport>& reports) {
    std::string out = "{\"modules\": [";
    int errors = 0, warnings = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const ModuleReport& r = reports[i];
        errors += r.count(Severity::error);
        warnings += r.count(Severity::warning);
        // The separator goes before each entry except the first, so no comma trails, and an empty
        // list still closes properly.
        out += i ? ",\n" : "\n";
        out += "  {\"module\": " + json_string(r.module) + ", \"path\": " + json_string(r.path) +
               ", \"ending\": " + json_string(ending_name(r.ending)) + ",\n   \"checked\": [";
        for (std::size_t k = 0; k < r.checked.size(); ++k) out += (k ? ", " : "") + json_string(r.checked[k]);
        out += "],\n   \"findings\": [";
        for (std::size_t k = 0; k < r.findings.size(); ++k) {
            const Finding& f = r.findings[k];
            out += k ? ",\n    " : "\n    ";
            out += "{\"severity\": " + json_string(severity_name(f.severity)) + ", \"record\": " +
                   json_string(f.where.record) + ", \"element\": " + std::to_string(f.where.element) +
                   ", \"offset\": " + std::to_string(f.where.offset) + ", \"routine\": " + json_string(f.where.routine) +
                   ", \"why\": " + json_string(f.why) + "}";
        }
        out += "]}";
    }
    out += "\n], \"errors\": " + std::to_string(errors) + ", \"warnings\": " + std::to_string(warnings) + "}\n";
    return out;
}

}  // namespace bench::check
