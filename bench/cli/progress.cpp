/*
 * Tells how far a long job is and guesses the time left from the average pace so far. Each
 * update() measures the time since construction, decides whether a line is due, has line() word it
 * and prints it; finish() wipes a line kept in place. shown_ and shown_at_ link the calls: they
 * pace the lines and tell finish() whether there is one to wipe.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <cmath>

namespace bench {

namespace {

// Work this long shows its progress; shorter work ends first.
constexpr double quiet_seconds = 2.0;
// How often the line is drawn again: in place, and as plain lines.
constexpr double in_place_every = 0.2;
constexpr double plain_every = 10.0;

double seconds_between(Progress::Clock::time_point from, Progress::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

Progress::Progress(std::string what, std::string unit, std::FILE* out)
    : what_(std::move(what)), unit_(std::move(unit)), out_(out), terminal_(::isatty(::fileno(out)) == 1),
      start_(Clock::now()) {}

std::string Progress::duration(double seconds) {
    // Rounded before it is split, so 59.6 s reads "1 min 0 s", not "60 s".
    const long whole = std::lround(std::max(0.0, seconds));
    char text[32];
    if (whole < 60)
        std::snprintf(text, sizeof text, "%ld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
    return text;
}

std::string Progress::line(long done, long total, const std::string& unit, double elapsed) {
    std::string text = std::to_string(done) + " of " + std::to_string(total) + " " + unit + ", " + duration(elapsed);
    // 30 of 120 after 10 s leaves 10 * 90 / 30 = 30 s. At done 0 there is no pace to divide by.
    if (done > 0 && total > done) text += ", about " + duration(elapsed * static_cast<double>(total - done) / done) + " left";
    return text;
}

void Progress::update(long done, long total, Clock::time_point now) {
    const double elapsed = seconds_between(start_, now);
    if (elapsed < quiet_seconds) return;
    // The last count passes whatever the interval.
    if (shown_ && seconds_between(shown_at_, now) < (terminal_ ? in_place_every : plain_every) && done < total) return;
    const std::string text = what_ + ": " + line(done, total, unit_, elapsed);
    // ESC [K clears what a longer earlier text left.
    if (terminal_)
        std::fprintf(out_, "\r%s\033[K", text.c_str());
    else
        std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
    shown_ = true;
    shown_at_ = now;
}

void Progress::finish() {
    if (shown_ && terminal_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
    }
    shown_ = false;
}

}  // namespace bench
