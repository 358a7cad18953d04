// Calling module code so that a wrong calling convention or a
// floating-point trap is seen instead of corrupting or ending the checker.
//
// In the 32-bit build every call goes through a small thunk that notes the
// stack pointer before and after: a __stdcall function pops its arguments,
// so the difference must be four bytes a word. The thunk puts the stack
// back whatever the callee did, and a floating-point trap inside the call
// returns to the thunk as "trapped". Natively (x86-64) there is one
// convention and nothing to measure; a trap is caught with a signal handler.
#pragma once

#include <cstdint>
#include <string>

#include "frame/gauge_records.h"

namespace bench::check {

struct CallResult {
    bool trapped = false;  // a floating-point exception was raised and unmasked
    // Bytes the callee popped beyond the return address, or -1 where it
    // cannot be measured (a 64-bit build).
    std::int32_t popped = -1;
};

// True where the stack pointer can be checked (the 32-bit build).
bool measures_stack();

// Installs the trap handlers; call once per process.
void prepare_probes();

// Each call, as the host makes it, with its result. Traps are caught only
// while `catch_traps` is set.
double call_element(zanth::ElementCallback fn, zanth::ModuleVar* var, CallResult& result, bool catch_traps);
double call_string(zanth::StringCallback fn, double value, CallResult& result, bool catch_traps);
zanth::u32 call_mouse(zanth::MouseFunction fn, zanth::u32 a, zanth::u32 b, CallResult& result);
void call_routine(zanth::GaugeRoutine fn, CallResult& result);
void call_routine_arg(zanth::GaugeRoutineArg fn, zanth::u32 arg, CallResult& result);

}  // namespace bench::check
