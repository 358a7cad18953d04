// The part of the benchmark library's interface that frames.cpp uses, for
// the Windows build: the distribution ships the library for the host
// compiler only. Same semantics where they overlap: each benchmark runs
// with a growing iteration count until one run takes at least the minimum
// time (--benchmark_min_time, seconds, default 0.5), and prints its real
// and CPU time per iteration and its counters, on one line.
// --benchmark_filter=REGEX runs only the benchmarks whose names match.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace benchmark {

using IterationCount = std::int64_t;

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class Counter {
public:
    enum Flags { kDefaults = 0, kIsRate = 1 };
    Counter(double v = 0.0, Flags f = kDefaults) : value(v), flags(f) {}
    double value;
    Flags flags;
};

template <class T>
inline void DoNotOptimize(T const& value) {
    // The empty asm claims to read value from a register or memory, so the compiler must really
    // compute it; the memory clobber also forces pending stores to be written out.
    asm volatile("" : : "r,m"(value) : "memory");
}

class State {
public:
    explicit State(IterationCount iterations) : max_iterations_(iterations) {}

    // What the loop variable in "for (auto _ : state)" holds; the attribute keeps an unused one
    // from raising a warning.
    struct [[maybe_unused]] Value {};
    class Iterator {
    public:
        Iterator(State* state, IterationCount left) : state_(state), left_(left) {}
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --left_;
            return *this;
        }
        // The argument is ignored: the countdown alone decides, and the failing comparison also
        // stops the clocks. With 3 iterations it holds at 3, 2 and 1 left, then stops at 0. A loop
        // left early by break or return never gets here, so its times stay 0.
        bool operator!=(const Iterator&) {
            if (left_ > 0) return true;
            state_->stop();
            return false;
        }

    private:
        State* state_;
        IterationCount left_;
    };
    // Starts the clocks as the range-for begins, so setup written before the loop is not timed.
    Iterator begin() {
        start();
        return {this, max_iterations_};
    }
    Iterator end() { return {this, 0}; }

    IterationCount iterations() const { return max_iterations_; }
    // Only records the message; the loop goes on unless the benchmark leaves it. An empty message
    // counts as no error.
    void SkipWithError(const char* message) { error_ = message; }

    std::map<std::string, Counter> counters;

    double real_seconds() const { return real_; }
    double cpu_seconds() const { return cpu_; }
    const std::string& error() const { return error_; }

private:
    // Covers the calling thread only: work a benchmark hands to other threads shows in real time
    // but not here. FILETIME counts 100 ns units in two 32-bit halves, so 10,000,000 units give 1
    // s.
    static double thread_cpu_seconds() {
        FILETIME created, exited, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        auto seconds = [](FILETIME t) {
            return ((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
        };
        return seconds(kernel) + seconds(user);
    }
    void start() {
        // The real clock is read last here and first in stop(), which keeps the thread-time
        // queries out of the real interval.
        cpu_start_ = thread_cpu_seconds();
        real_start_ = std::chrono::steady_clock::now();
    }
    void stop() {
        real_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start_).count();
        cpu_ = thread_cpu_seconds() - cpu_start_;
    }

    IterationCount max_iterations_;
    std::chrono::steady_clock::time_point real_start_;
    double cpu_start_ = 0.0, real_ = 0.0, cpu_ = 0.0;
    std::string error_;
};

namespace internal {

class Benchmark {
public:
    Benchmark(std::string name, std::function<void(State&)> run) : name_(std::move(name)), run_(std::move(run)) {}
    Benchmark* Unit(TimeUnit unit) {
        unit_ = unit;
        return this;
    }
    const std::string& name() const { return name_; }
    TimeUnit unit() const { return unit_; }
    void run(State& state) const { run_(state); }

private:
    std::string name_;
    std::function<void(State&)> run_;
    TimeUnit unit_ = kNanosecond;
};

// A static inside the function exists from its first use, so registration works even during static
// initialisation. The unique_ptr elements keep each Benchmark at its address while the vector
// grows, as the pointers RegisterBenchmark returns require.
inline std::vector<std::unique_ptr<Benchmark>>& registry() {
    static std::vector<std::unique_ptr<Benchmark>> all;
    return all;
}

struct Settings {
    std::string filter = ".";
    double min_time = 0.5;
};
inline Settings& settings() {
    static Settings s;
    return s;
}

inline const char* unit_name(TimeUnit unit) {
    switch (unit) {
    case kNanosecond: return "ns";
    case kMicrosecond: return "us";
    case kMillisecond: return "ms";
    case kSecond: return "s";
    }
    return "";
}
inline double per_unit(TimeUnit unit) {
    switch (unit) {
    case kNanosecond: return 1e9;
    case kMicrosecond: return 1e6;
    case kMillisecond: return 1e3;
    case kSecond: return 1.0;
    }
    return 1.0;
}

}  // namespace internal

template <class Fn, class... Args>
internal::Benchmark* RegisterBenchmark(const char* name, Fn&& fn, Args&&... args) {
    // The arguments are stored as decayed copies and handed to fn as const references on every
    // run, so fn cannot use them up. The lambda is not mutable, so fn must be callable as const.
    auto run = [fn = std::forward<Fn>(fn), bound = std::make_tuple(std::forward<Args>(args)...)](State& state) {
        std::apply([&](const auto&... a) { fn(state, a...); }, bound);
    };
    internal::registry().push_back(std::make_unique<internal::Benchmark>(name, std::move(run)));
    return internal::registry().back().get();
}

inline void Initialize(int* argc, char** argv) {
    internal::Settings& s = internal::settings();
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        if (arg.rfind("--benchmark_filter=", 0) == 0)
            s.filter = arg.substr(std::strlen("--benchmark_filter="));
        else if (arg.rfind("--benchmark_min_time=", 0) == 0)
            s.min_time = std::strtod(arg.c_str() + std::strlen("--benchmark_min_time="), nullptr);
        else {
            std::fprintf(stderr, "unknown option %s (--benchmark_filter=REGEX, --benchmark_min_time=SECONDS)\n",
                         arg.c_str());
            std::exit(2);
        }
    }
}

inline std::size_t RunSpecifiedBenchmarks() {
    const internal::Settings& s = internal::settings();
    const std::regex filter(s.filter);
    std::printf("%-40s %15s %15s %12s %s\n", "Benchmark", "Time", "CPU", "Iterations", "UserCounters...");
    std::size_t ran = 0;
    for (const auto& b : internal::registry()) {
        // The expression may match anywhere in the name; it has to be anchored to select a whole
        // name.
        if (!std::regex_search(b->name(), filter)) continue;
        ++ran;
        IterationCount n = 1;
        for (;;) {
            // Each attempt gets a new State, so counters and times from shorter runs are dropped.
            // The whole function runs again, setup included.
            State state(n);
            b->run(state);
            if (!state.error().empty()) {
                std::printf("%-40s ERROR: %s\n", b->name().c_str(), state.error().c_str());
                break;
            }
            const double seconds = state.real_seconds();
            // The cap of 2^40 iterations ends the growth for a loop that never reaches the minimum
            // time.
            if (seconds >= s.min_time || n >= IterationCount{1} << 40) {
                // From seconds per run to units per iteration: 0.7 s over 1000 iterations in
                // microseconds gives a scale of 1000 and prints 700 us.
                const double scale = internal::per_unit(b->unit()) / static_cast<double>(n);
                std::printf("%-40s %12.3g %-2s %12.3g %-2s %12lld", b->name().c_str(), seconds * scale,
                            internal::unit_name(b->unit()), state.cpu_seconds() * scale,
                            internal::unit_name(b->unit()), static_cast<long long>(n));
                for (const auto& [name, counter] : state.counters) {
                    double value = counter.value;
                    // A rate counter holds the total for the run, here divided by CPU seconds
                    // rather than real ones.
                    if (counter.flags & Counter::kIsRate) value /= state.cpu_seconds();
                    std::printf(" %s=%.4g", name.c_str(), value);
                }
                std::printf("\n");
                break;
            }
            // As the library does: aim a little past the minimum time.
            const double factor = seconds > 0.0 ? 1.4 * s.min_time / seconds : 10.0;
            // Growth is at most tenfold, since very short runs predict poorly. With a 0.5 s
            // minimum, 1000 iterations in 0.35 s give factor 2 and n = 2001. The added 1 matters
            // for small n: 1 times 1.4 truncates back to 1 and would repeat forever.
            n = static_cast<IterationCount>(static_cast<double>(n) * (factor < 10.0 ? factor : 10.0)) + 1;
        }
    }
    return ran;
}

inline void Shutdown() {}

}  // namespace benchmark

// Options are parsed first because the run reads the filter and minimum time. A benchmark's error
// appears only in the printed output; the exit status stays 0.
#define BENCHMARK_MAIN()                          \
    int main(int argc, char** argv) {             \
        ::benchmark::Initialize(&argc, argv);     \
        ::benchmark::RunSpecifiedBenchmarks();    \
        ::benchmark::Shutdown();                  \
        return 0;                                 \
    }
