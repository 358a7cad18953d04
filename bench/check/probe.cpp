/*
 * Calls module functions and reports through CallResult whether they trapped and how much stack
 * they popped, with the implementation chosen at compile time. On 32-bit Windows the arguments are
 * flattened into words and run hands them to the assembly in a Thunk, which also carries the
 * results back. Elsewhere the functions are called directly, through guarded where a double is
 * returned, and popped is -1. The trap state is global, so probes must not nest or run on two
 * threads at once, and prepare_probes must come before a call that is to catch traps.
 */
#include "check/probe.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csetjmp>
#include <csignal>
#endif

namespace bench::check {

using namespace zanth;

#if defined(__i386__) && defined(_WIN32)

// The thunk's one argument. Offsets are fixed: the assembly reads them.
struct Thunk {
    const void* fn;           // 0
    const std::uint32_t* words;  // 4
    std::uint32_t count;      // 8
    std::uint32_t returns_double;  // 12
    std::uint32_t eax;        // 16
    std::uint32_t edx;        // 20
    double st0;               // 24
    std::int32_t popped;      // 32
    std::uint32_t trapped;    // 36
};
static_assert(offsetof(Thunk, st0) == 24 && offsetof(Thunk, popped) == 32 && offsetof(Thunk, trapped) == 36);

// The explicit symbol names match the labels in the assembly; without them 32-bit Windows would
// put an underscore before each C name.
extern "C" void zanth_check_thunk(Thunk* call) asm("zanth_check_thunk");
extern "C" void zanth_check_recover() asm("zanth_check_recover");

// The words go on a 16-byte aligned stack, right to left; the stack pointer
// after the call less the one before it is what the callee popped. The
// frame pointer, kept in a global as well, lets a trap come back here.
asm(R"(
    .data
    .globl zanth_check_saved_ebp
zanth_check_saved_ebp:
    .long 0
    .text
    .globl zanth_check_thunk
zanth_check_thunk:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %ebp, zanth_check_saved_ebp
    movl 8(%ebp), %ebx
    movl 8(%ebx), %ecx
    movl %ecx, %eax
    shll $2, %eax
    movl %esp, %edx
    subl %eax, %edx
    andl $-16, %edx
    addl %eax, %edx
    movl %edx, %esp
    movl 4(%ebx), %esi
1:
    testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:
    movl %esp, %edi
    call *(%ebx)
    movl 8(%ebp), %ebx
    movl %eax, 16(%ebx)
    movl %edx, 20(%ebx)
    movl %esp, %eax
    subl %edi, %eax
    movl %eax, 32(%ebx)
    cmpl $0, 12(%ebx)
    je zanth_check_epilogue
    fstpl 24(%ebx)
zanth_check_epilogue:
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl zanth_check_recover
zanth_check_recover:
    movl zanth_check_saved_ebp, %ebp
    movl 8(%ebp), %ebx
    movl $1, 36(%ebx)
    fninit
    jmp zanth_check_epilogue
)");

namespace {

// Volatile because the exception handler reads it while the assembly call is under way.
volatile bool g_catch_traps = false;

bool floating_code(DWORD code) {
    return (code >= 0xC000008D && code <= 0xC0000093) || code == 0xC00002B4 || code == 0xC00002B5;
}

// Does not resume at the faulting instruction: it points the saved context at zanth_check_recover,
// which rebuilds the thunk's frame from the global frame pointer. Exceptions that are not
// floating-point, or come while catching is off, go on to the next handler.
LONG CALLBACK trap_handler(EXCEPTION_POINTERS* info) {
    if (!g_catch_traps || !floating_code(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    CONTEXT* context = info->ContextRecord;
    // Flags are cleared and exceptions masked in both units, or the resumed code could trap again.
    // These defaults remain after the call, so a caller using another environment must load it
    // again.
    context->FloatSave.StatusWord = 0;
    context->FloatSave.ControlWord = 0x37F;
    std::uint32_t mxcsr = 0x1F80;
    std::memcpy(context->ExtendedRegisters + 24, &mxcsr, sizeof mxcsr);
    context->Eip = reinterpret_cast<DWORD>(&zanth_check_recover);
    return EXCEPTION_CONTINUE_EXECUTION;
}

Thunk run(const void* fn, const std::uint32_t* words, std::uint32_t count, bool returns_double, bool catch_traps) {
    // The result fields start at zero, and a trapped call skips the code that fills them. Its
    // popped value is therefore 0 and says nothing about the calling convention; look at trapped
    // first.
    Thunk call{fn, words, count, returns_double ? 1u : 0u, 0, 0, 0.0, 0, 0};
    g_catch_traps = catch_traps;
    zanth_check_thunk(&call);
    g_catch_traps = false;
    return call;
}

}  // namespace

bool measures_stack() { return true; }

void prepare_probes() { AddVectoredExceptionHandler(1, trap_handler); }

double call_element(ElementCallback fn, ModuleVar* var, CallResult& result, bool catch_traps) {
    const std::uint32_t words[] = {reinterpret_cast<std::uint32_t>(var)};
    // Asking for a double makes the thunk pop st0. Left there, results would pile up on the
    // eight-register x87 stack.
    const Thunk t = run(reinterpret_cast<const void*>(fn), words, 1, true, catch_traps);
    result = {t.trapped != 0, t.popped};
    return t.trapped ? 0.0 : t.st0;
}

double call_string(StringCallback fn, double value, CallResult& result, bool catch_traps) {
    std::uint32_t words[2];
    // A double takes two words, low half first: 1.0 becomes 0 and 0x3FF00000. A callee that pops
    // its arguments gives popped 8.
    std::memcpy(words, &value, sizeof words);
    const Thunk t = run(reinterpret_cast<const void*>(fn), words, 2, true, catch_traps);
    result = {t.trapped != 0, t.popped};
    return t.trapped ? 0.0 : t.st0;
}

u32 call_mouse(MouseFunction fn, u32 a, u32 b, CallResult& result) {
    const std::uint32_t words[] = {a, b};
    const Thunk t = run(reinterpret_cast<const void*>(fn), words, 2, false, false);
    result = {false, t.popped};
    return t.eax;
}

void call_routine(GaugeRoutine fn, CallResult& result) {
    const Thunk t = run(reinterpret_cast<const void*>(fn), nullptr, 0, false, false);
    result = {false, t.popped};
}

void call_routine_arg(GaugeRoutineArg fn, u32 arg, CallResult& result) {
    const std::uint32_t words[] = {arg};
    const Thunk t = run(reinterpret_cast<const void*>(fn), words, 1, false, false);
    result = {false, t.popped};
}

#else

namespace {

#if defined(_WIN32)
bool g_trapped = false;
template <class Fn>
auto guarded(bool, CallResult& result, Fn&& fn) {
    result = {false, -1};
    return fn();
}
#else
sigjmp_buf g_trap_return;
volatile sig_atomic_t g_catch_traps = 0;

// Outside a guarded call the default action is restored and the signal raised again, so the
// process ends; merely returning would run the faulting instruction again.
void on_trap(int) {
    if (g_catch_traps) siglongjmp(g_trap_return, 1);
    signal(SIGFPE, SIG_DFL);
    raise(SIGFPE);
}

template <class Fn>
auto guarded(bool catch_traps, CallResult& result, Fn&& fn) -> decltype(fn()) {
    result = {false, -1};
    // The jump target is set before catching is turned on, so the handler cannot jump to an unset
    // buffer. The argument 1 saves the signal mask; without it SIGFPE would stay blocked after the
    // first jump out of the handler. A trapped call arrives here a second time and returns zero.
    if (sigsetjmp(g_trap_return, 1) != 0) {
        g_catch_traps = 0;
        result.trapped = true;
        return {};
    }
    g_catch_traps = catch_traps;
    auto value = fn();
    g_catch_traps = 0;
    return value;
}
#endif

}  // namespace

bool measures_stack() { return false; }

void prepare_probes() {
#if !defined(_WIN32)
    struct sigaction action = {};
    action.sa_handler = on_trap;
    sigaction(SIGFPE, &action, nullptr);
#endif
}

double call_element(ElementCallback fn, ModuleVar* var, CallResult& result, bool catch_traps) {
    return guarded(catch_traps, result, [&] { return fn(var); });
}

double call_string(StringCallback fn, double value, CallResult& result, bool catch_traps) {
    return guarded(catch_traps, result, [&] { return fn(value); });
}

u32 call_mouse(MouseFunction fn, u32 a, u32 b, CallResult& result) {
    // Only the popped count is marked as unmeasured; no trap is caught here, so a floating-point
    // trap ends the process through on_trap or the system's default.
    result = {false, -1};
    return fn(a, b);
}

void call_routine(GaugeRoutine fn, CallResult& result) {
    result = {false, -1};
    fn();
}

void call_routine_arg(GaugeRoutineArg fn, u32 arg, CallResult& result) {
    result = {false, -1};
    fn(arg);
}

#endif

}  // namespace bench::check
