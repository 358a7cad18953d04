// What every gauge shares, stated once and checked for each gauge with its
// own values: the gauge header and Linkage, the element table as rows, the
// mouse list as rows, and the lighting rule over every value "Light" can hold.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support.h"

namespace test {

// ---- Gauge header -----------------------------------------------------------

struct HeaderContract {
    const char* name;
    u32 size_value;
    u32 background_flags;  // the root static image's image flags (0x0 or 0x1)
};

// Linkage: module id 0x13, no-op module routines, exactly one gauge then
// NULL; ImportTable entry 1 {0x0F, the host's table}, then {0, NULL}; the
// header: version 610, the name and size value, every routine set, host
// words zero, and a root pointer variable holding the background (bitmap
// 0x1000 at (0, 0), no failure list).
void expect_gauge_header(const Module& m, const HeaderContract& expected);

// One link of a gauge whose elements form a single chain: element i's child
// list holds exactly element i + 1; the last element has no list.
void expect_chain_link(const std::vector<ElementHeader*>& elements, std::size_t i);

// ---- Element table --------------------------------------------------------------

// One element as the element table gives it.
struct ElementRow {
    std::string name;  // in the failure message, after the element's number
    ElementType type;
    s32 bitmap;
    Point at;
    u32 flags;                  // the image flags
    bool failure_list = false;  // the gauge's failure list, or none
};

struct ElementTableContract {
    std::vector<ElementRow> rows;  // in drawing order
    // The list every row with failure_list names.
    const FailureRecord* failure_list = nullptr;
    // Flags compared without the hidden bit, for a gauge already updated.
    bool ignore_hidden_bit = false;
    // What a gauge checks beyond the table for element i, if anything.
    std::function<void(std::size_t i, const ElementHeader& e)> also = {};
};

// The module's elements in drawing order are exactly the rows: one element
// per row, each of its row's type, bitmap, position, image flags and failure
// list, owned by the module's gauge, and one chain (each element's only
// child is the next one; the last has no child list).
void expect_element_table(const Module& m, const ElementTableContract& contract);

// ---- Mouse list ---------------------------------------------------------------

// One child area as its table gives it. Without an event id the area has a
// function, and `returns` is what that function gives back.
struct AreaContract {
    Box box;
    s32 cursor = cursor_click;
    u32 flags = mouse_click;
    u32 event_id = 0;
    u32 returns = 0;
};

// The registered list, row by row: the parent (box 0, cursor -1, this help
// id, its area the background's size), the children in order, the end of the parent and the terminator,
// every unused field zero. Clicking each child function's area returns
// what the row says; to keep the gauge's state as it was, each click is
// made in a bench of its own.
void expect_mouse_list(const char* module, u32 help_id, std::initializer_list<AreaContract> children);

// ---- Lighting -------------------------------------------------------------------

enum class LightRule {
    reader,       // lit unless "Light" is registered and 0
    exactly_one,  // lit only while "Light" is registered and exactly 1
    owner,        // the owner's own storage: lit only for exactly 1
};

// Element numbers count in drawing order, 1 being the background.
struct LitPair {
    int normal;
    int lit;
};

struct LightingContract {
    const char* module;
    LightRule rule;
    std::vector<int> normal_set;
    std::vector<int> lit_set;
    // Puts the gauge in a state of its own before the first frame (values,
    // clicks); optional.
    std::function<void(Host&)> setup = {};
    // Pairs that a second state decides as well: each is shown only in the
    // active set, and only in the state `shows_pairs` puts the gauge in;
    // `hides_pairs` puts it where neither copy shows.
    std::vector<LitPair> decided_by_state = {};
    std::function<void(Host&)> shows_pairs = {};
    std::function<void(Host&)> hides_pairs = {};
};

// For "Light" 0, 1, 2, 0xFFFFFFFF and unregistered (the owner: its own
// storage at 0, 1, 2 and 0xFFFFFFFF): the sets switch by the rule, the pairs
// follow both the rule and their state, and every other element looks the
// same whatever the lighting. Also: every element is visible until the
// first update, and "Light" is read afresh on every update.
void expect_lighting(const LightingContract& contract);

}  // namespace test
