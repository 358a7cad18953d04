// `bench inspect`: a loaded module's records as text, so that a record can
// be checked against its table by eye and two builds of the same records
// compared with diff.
//
// Nothing of the module runs: the text comes from its gauge header, its
// element tree (numbered in drawing order, 1 = root), the mouse list found
// in its data, and its bitmaps. References print by content or element
// number, never by address; functions print by name where the module's
// symbol table names them, otherwise as "set".
#pragma once

#include <string>
#include <vector>

#include "frame/gauge_records.h"
#include "inspect/symbols.h"

namespace bench {

struct Module;

// The module's records, as described above.
std::string inspect(Module& module);

// Every well-formed mouse rectangle list in these regions: a parent record
// (kind 1, box (0, 0, 0, 0), cursor -1), children, an end-of-parent record
// and an end-of-list record, all inside one region.
std::vector<const zanth::MouseRect*> find_mouse_lists(const std::vector<DataRegion>& regions);

}  // namespace bench
