// How far a long piece of work is (an animation's frames), on standard
// error: on a terminal one line rewritten in place, otherwise a plain line
// now and then. Work that ends within about two seconds shows nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    // `what` leads each line ("animation night.webp"), `unit` names what is
    // counted ("frames").
    Progress(std::string what, std::string unit, std::FILE* out = stderr);
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(long done, long total) { update(done, total, Clock::now()); }
    // The same at a given time: what the tests drive.
    void update(long done, long total, Clock::time_point now);
    // Takes the line in place away, so that what follows starts clean.
    void finish();

    // "120 of 1501 frames, 12 s, about 2 min 18 s left".
    static std::string line(long done, long total, const std::string& unit, double elapsed);
    // "12 s", "2 min 18 s", "1 h 02 min".
    static std::string duration(double seconds);

private:
    std::string what_, unit_;
    std::FILE* out_;
    bool terminal_;
    Clock::time_point start_;
    Clock::time_point shown_at_{};
    bool shown_ = false;
};

}  // namespace bench
