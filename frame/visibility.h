// The hidden bit and the named groups of elements it switches (the normal
// set, the lit set).
#pragma once

#include <cstddef>

#include "gauge_records.h"

namespace zanth {

inline void set_hidden(ElementHeader& element, bool hidden) {
    if (hidden)
        element.image_flags |= hidden_bit;
    else
        element.image_flags &= ~hidden_bit;
}

inline bool is_hidden(const ElementHeader& element) { return (element.image_flags & hidden_bit) != 0; }

// A named group of elements, in the order its table lists them:
//   constexpr auto& normal_set = group<n1_needle, n2_needle>;
template <auto&... elements>
constinit ElementHeader* const group[sizeof...(elements)] = {&elements.header...};

template <std::size_t N>
inline void set_hidden(ElementHeader* const (&members)[N], bool hidden) {
    for (ElementHeader* element : members) set_hidden(*element, hidden);
}

// Show one set and hide the other, in every update.
template <std::size_t N, std::size_t M>
inline void show_lit_set(bool lit, ElementHeader* const (&normal_set)[N], ElementHeader* const (&lit_set)[M]) {
    set_hidden(normal_set, lit);
    set_hidden(lit_set, !lit);
}

// An element that only the active set shows, and only while `shown`: its
// normal copy by day, its lit copy by night.
inline void show_in_active_set(bool lit, bool shown, ElementHeader& normal, ElementHeader& lit_copy) {
    set_hidden(normal, !shown || lit);
    set_hidden(lit_copy, !shown || !lit);
}

}  // namespace zanth
