// The simulator's store: its variables by token, as the gauges read them
// through their module variables. The host runs frames on it; the aircraft
// (or a test) writes it.
#pragma once

#include <map>
#include <vector>

#include "frame/gauge_records.h"

namespace bench {

class SimStore {
public:
    void set(zanth::u32 token, double value);
    // A token never set reads 0.0.
    double get(zanth::u32 token) const;

private:
    // Small tokens (all the panel reads) by index, the others by search.
    static constexpr zanth::u32 direct_tokens = 0x1000;
    std::vector<double> direct_ = std::vector<double>(direct_tokens, 0.0);
    std::map<zanth::u32, double> others_;
};

}  // namespace bench
