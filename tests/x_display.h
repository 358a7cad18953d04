// For the window's tests: an X server of the test's own (Xvfb, on a display
// number it picks), real input through the server's XTEST extension,
// screenshots of the screen, and the bench's window run as a child process
// whose standard output the test reads line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bmp.h"

namespace test {

using namespace std::chrono_literals;

// A virtual X server for the life of the object. Throws std::runtime_error
// when it does not start.
class XServer {
public:
    explicit XServer(int width = 1700, int height = 1100);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N"
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A connection to the server, as the user's hands and eyes.
class XScreen {
public:
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // The top-level window whose title starts with `title`, once mapped;
    // its top-left corner on the screen.
    struct Place {
        unsigned long window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Place> find_window(const std::string& title, std::chrono::milliseconds patience = 10s);

    // Real pointer and key events, as a mouse and keyboard make them.
    void move(int x, int y);
    void click(int x, int y, unsigned button = 1);
    // The button pressed at the first point, moved through the others, released.
    void drag(const std::vector<std::pair<int, int>>& points, unsigned button = 1);
    void key(const std::string& keysym_name, bool shift = false);
    // What a window manager's close button sends.
    void close(const Place& window);

    art::Image screenshot(int x, int y, int width, int height);

private:
    struct Impl;
    Impl* impl_;
};

// The bench's window as a child process, its standard output read by line.
class BenchProcess {
public:
    BenchProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment);
    ~BenchProcess();
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    // The next line that starts with `prefix` (earlier lines are kept in
    // lines()), or nothing when the process ends or `patience` runs out.
    std::optional<std::string> wait_for(const std::string& prefix, std::chrono::milliseconds patience = 20s);
    const std::vector<std::string>& lines() const { return lines_; }
    // What it wrote to standard error so far.
    std::string errors();

    void signal(int number);
    // Its exit status (128 + signal for a signal), or nothing while it runs
    // on past `patience`.
    std::optional<int> wait_exit(std::chrono::milliseconds patience = 20s);
    pid_t pid() const { return pid_; }

private:
    bool read_some(std::chrono::milliseconds patience);
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string pending_, errors_;
    std::vector<std::string> lines_;
    std::size_t next_line_ = 0;
    std::optional<int> status_;
    std::string tmp_;
};

// What the bench's window prints as it opens, read up to "window: ready":
// where it put each gauge in the panel, and the panel's corner in the
// window. Throws std::runtime_error when the window does not start.
struct WindowLayout {
    struct Gauge {
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::map<std::string, Gauge> gauges;
    int corner_x = 0, corner_y = 0;
};
WindowLayout read_window_layout(BenchProcess& bench);

// The part of `image` at (x, y), `width` x `height`.
art::Image crop(const art::Image& image, int x, int y, int width, int height);
// Pixels that differ between two images of one size.
long differing_pixels(const art::Image& a, const art::Image& b);

}  // namespace test
