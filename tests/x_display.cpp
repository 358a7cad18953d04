/*
 * Drives a graphical program from outside for tests: it starts a virtual X server, runs the
 * program as a child process, sends it pointer and key events, and reads back its printed lines
 * and its pixels. A test makes the server first, then the screen connection and the process, both
 * given that server's display name. The child's output waits in pipes until a call such as
 * wait_for or wait_exit reads it into shared buffers. Input calls return once the X server has
 * taken the events, which does not mean the program has handled them.
 */
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait without limit"; a deadline already
// past must give an immediate return instead.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged
// until exec. The closing null is how exec finds the end of the list.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// ---- The server -----------------------------------------------------------------

XServer::XServer(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("no pipe for Xvfb");
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The pipe's write end stays open across exec, so its number can be handed over as an
        // argument. With -displayfd and no display named, the server picks a free one, so several
        // can run side by side.
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x24",
                                         "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv = argv_of(args);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early, or an exec that
    // fails, shows up as end of file at once instead of after the full 20 seconds.
    close(ready[1]);
    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + 20s;
    pollfd p{ready[0], POLLIN, 0};
    // The number may come in pieces; only the newline shows that it is complete, so that ":1" is
    // not taken for ":10".
    while (number.find('\n') == std::string::npos && poll(&p, 1, remaining_ms(deadline)) > 0) {
        char buffer[32];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    // Reached on timeout, early exit and failed exec alike. The child is killed and reaped here
    // because a constructor that throws gets no destructor call.
    if (number.find('\n') == std::string::npos) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    display_ = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

// ---- The screen ---------------------------------------------------------------------

// The XTEST client library, loaded at run time: the suite needs only its
// runtime package, not its headers.
struct XTest {
    using Button = int (*)(Display*, unsigned, int, unsigned long);
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Key = int (*)(Display*, unsigned, int, unsigned long);
    void* library = nullptr;
    Button button = nullptr;
    Motion motion = nullptr;
    Key key = nullptr;

    XTest() {
        library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error(std::string("no XTEST client library: ") + dlerror());
        button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
        key = reinterpret_cast<Key>(dlsym(library, "XTestFakeKeyEvent"));
        // The destructor does not run after this throw, so the library stays loaded.
        if (!button || !motion || !key) throw std::runtime_error("the XTEST client library lacks its functions");
    }
    ~XTest() { dlclose(library); }
};

// The XTEST library loads as part of making this object, so a missing library throws before any
// connection to the server is opened.
struct XScreen::Impl {
    Display* display = nullptr;
    XTest xtest;
};

XScreen::XScreen(const std::string& display) : impl_(new Impl) {
    impl_->display = XOpenDisplay(display.c_str());
    if (impl_->display == nullptr) {
        // Freed by hand, since XScreen's destructor does not run when its constructor throws.
        delete impl_;
        throw std::runtime_error("cannot connect to the X server " + display);
    }
}

XScreen::~XScreen() {
    // The connection closes before the delete unloads the XTEST library: Xlib extension libraries
    // can leave hooks on a display that run as it closes.
    XCloseDisplay(impl_->display);
    delete impl_;
}

// Matches the title as a prefix and looks only at direct children of the root window, so it relies
// on no window manager wrapping windows in frames. It looks at least once, even with zero
// patience, then every 50 ms until the deadline.
std::optional<XScreen::Place> XScreen::find_window(const std::string& title, std::chrono::milliseconds patience) {
    Display* d = impl_->display;
    const auto deadline = Clock::now() + patience;
    do {
        Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Place> found;
        if (XQueryTree(d, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                // A window can exist before it is shown; one not yet viewable is passed over and
                // looked at again in the next round.
                if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
                if (XFetchName(d, children[i], &name) && name != nullptr) {
                    if (std::string(name).rfind(title, 0) == 0) {
                        int x = 0, y = 0;
                        Window child;
                        // Turns the window's inner corner into root coordinates, the ones that
                        // move, click and screenshot take.
                        XTranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child);
                        found = Place{children[i], x, y, attributes.width, attributes.height};
                    }
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// Coordinates are relative to the root window; -1 means the screen the pointer is on. XSync waits
// until the server has processed the request, so later events find the pointer in place.
void XScreen::move(int x, int y) {
    impl_->xtest.motion(impl_->display, -1, x, y, 0);
    XSync(impl_->display, False);
}

void XScreen::click(int x, int y, unsigned button) {
    move(x, y);
    std::this_thread::sleep_for(50ms);
    impl_->xtest.button(impl_->display, button, True, 0);
    XSync(impl_->display, False);
    impl_->xtest.button(impl_->display, button, False, 0);
    XSync(impl_->display, False);
}

// The button goes down on the first point, which is then visited again as the first step of the
// path. The pauses give the program time to see separate motions: 23 points take at least 50 + 23
// x 20 + 50 = 560 ms.
void XScreen::drag(const std::vector<std::pair<int, int>>& points, unsigned button) {
    if (points.empty()) return;
    move(points.front().first, points.front().second);
    std::this_thread::sleep_for(50ms);
    impl_->xtest.button(impl_->display, button, True, 0);
    XSync(impl_->display, False);
    for (const auto& [x, y] : points) {
        std::this_thread::sleep_for(20ms);
        move(x, y);
    }
    std::this_thread::sleep_for(50ms);
    impl_->xtest.button(impl_->display, button, False, 0);
    XSync(impl_->display, False);
}

// Takes X keysym names such as "Return" or "q". A keysym is turned into a physical key, so "Q"
// presses the same key as "q" and needs shift set to come out as a capital. The events go to
// whichever window has the keyboard, so a test clicks the window first.
void XScreen::key(const std::string& keysym_name, bool shift) {
    Display* d = impl_->display;
    const KeySym sym = XStringToKeysym(keysym_name.c_str());
    const unsigned code = XKeysymToKeycode(d, sym);
    if (sym == NoSymbol || code == 0) throw std::runtime_error("no key " + keysym_name + " on the X server's keyboard");
    const unsigned shift_code = XKeysymToKeycode(d, XK_Shift_L);
    if (shift) impl_->xtest.key(d, shift_code, True, 0);
    impl_->xtest.key(d, code, True, 0);
    impl_->xtest.key(d, code, False, 0);
    if (shift) impl_->xtest.key(d, shift_code, False, 0);
    XSync(d, False);
}

// Asks the window to close the way a window manager does when its close button is pressed. The
// program decides what to do about it, and this does not wait for the window to go.
void XScreen::close(const Place& window) {
    Display* d = impl_->display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window.window, False, NoEventMask, &event);
    XSync(d, False);
}

// Reads the root window, so the result is what is visible there, including anything that covers
// the window of interest. The rectangle must lie within the screen.
art::Image XScreen::screenshot(int x, int y, int width, int height) {
    Display* d = impl_->display;
    XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap);
    if (shot == nullptr) throw std::runtime_error("cannot read the screen");
    // Shifts the mask down to bit 0 and the pixel by as much: pixel 0x123456 with mask 0xff00
    // shifts by 8 and gives 0x34. The test for a zero mask keeps the loop from running forever.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>((pixel >> shift) & mask);
    };
    art::Image image(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const unsigned long pixel = XGetPixel(shot, i, j);
            image.at(i, j) = {channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                              channel(pixel, shot->blue_mask)};
        }
    XDestroyImage(shot);
    return image;
}

// ---- The bench process ----------------------------------------------------------------

BenchProcess::BenchProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    // A temporary folder of its own, removed with the process: the window
    // keeps its module copies there, and a killed window cannot remove them.
    std::string folder = (std::filesystem::temp_directory_path() / "zanth_bench_process_XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so folder is copied to tmp_ only
    // afterwards.
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder for the bench");
    tmp_ = folder;
    const std::string tmpdir = "TMPDIR=" + tmp_;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("no pipe for the bench");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // putenv keeps the pointer rather than a copy, hence strdup; exec then replaces the
        // memory. The caller's settings follow, so a TMPDIR among them would win over this one.
        putenv(strdup(tmpdir.c_str()));
        for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
        std::vector<std::string> copy = args;
        std::vector<char*> argv = argv_of(copy);
        // The first argument is used as a path, without a search of PATH. If exec fails, the child
        // ends with 127, which wait_exit reports like any other exit code.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must not hold the write ends, or its reads would not see end of file when the
    // child exits.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

BenchProcess::~BenchProcess() {
    // A set status_ means wait_exit has already reaped the child; its pid may since belong to
    // another process and must not be signalled.
    if (!status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    // The folder goes after the process has ended, so nothing is writing to it. The error code
    // keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(tmp_, ignored);
}

// Waits once and reads at most one buffer from each stream. False means that standard output has
// ended; a timeout returns true, so callers keep their own deadline.
bool BenchProcess::read_some(std::chrono::milliseconds patience) {
    pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int nfds = err_ >= 0 ? 2 : 1;
    if (out_ < 0) return false;
    if (poll(p, static_cast<nfds_t>(nfds), static_cast<int>(patience.count())) <= 0) return true;
    char buffer[4096];
    // Standard error is read along with standard output so that a chatty child does not block on a
    // full pipe. A hangup is read too, since data may remain before the end of file.
    if (nfds == 2 && (p[1].revents & (POLLIN | POLLHUP))) {
        const ssize_t got = read(err_, buffer, sizeof buffer);
        if (got > 0)
            errors_.append(buffer, static_cast<std::size_t>(got));
        else {
            close(err_);
            err_ = -1;
        }
    }
    if (p[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            close(out_);
            out_ = -1;
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        // Only text ended by a newline becomes a line: "ab\ncd" yields "ab" and leaves "cd"
        // pending for the next read.
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            lines_.push_back(pending_.substr(0, end));
    }
    return true;
}

// Lines are consumed in order: those that do not match are skipped for good, and the next call
// starts after the match. Waits must therefore follow the order in which the program prints. Lines
// already buffered are searched before the deadline is checked.
std::optional<std::string> BenchProcess::wait_for(const std::string& prefix, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        for (; next_line_ < lines_.size(); ++next_line_)
            if (lines_[next_line_].rfind(prefix, 0) == 0) return lines_[next_line_++];
        if (Clock::now() >= deadline) return std::nullopt;
        if (!read_some(std::chrono::milliseconds(remaining_ms(deadline)))) {
            if (next_line_ >= lines_.size()) return std::nullopt;
        }
    }
}

// Takes what is there without waiting, and returns everything written to standard error since the
// start, not just the new part.
std::string BenchProcess::errors() {
    char buffer[4096];
    while (err_ >= 0) {
        pollfd p{err_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        const ssize_t got = read(err_, buffer, sizeof buffer);
        if (got <= 0) {
            close(err_);
            err_ = -1;
            break;
        }
        errors_.append(buffer, static_cast<std::size_t>(got));
    }
    return errors_;
}

void BenchProcess::signal(int number) { kill(pid_, number); }

// Gives nullopt if the child is still running at the deadline; once it has exited, further calls
// return the same status.
std::optional<int> BenchProcess::wait_exit(std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    while (!status_) {
        int raw = 0;
        const pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // A death by signal is reported as the shell does it, 128 plus the number: SIGKILL, 9,
            // gives 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        // Reading goes on during the wait because a child blocked on a full pipe would not get to
        // exit.
        if (out_ >= 0 || err_ >= 0)
            read_some(20ms);
        else
            std::this_thread::sleep_for(20ms);
    }
    // What it wrote before it went.
    const auto drained = Clock::now() + 2s;
    // Bounded at two seconds, as a process the child started could still hold the pipe open.
    while (out_ >= 0 && Clock::now() < drained && read_some(50ms)) {
    }
    errors();
    return status_;
}

// ---- Images -----------------------------------------------------------------------------

WindowLayout read_window_layout(BenchProcess& bench) {
    // Both patterns must match a whole line. The reading goes through wait_for and consumes each
    // line up to "window: ready", so call this before any other wait skips past them. The corner
    // may be negative, the gauge numbers not.
    const std::regex gauge_line(R"(window: (\S+) at (\d+),(\d+), (\d+) x (\d+))");
    const std::regex panel_line(R"(window: panel .* panel corner at (-?\d+),(-?\d+))");
    WindowLayout layout;
    for (;;) {
        std::optional<std::string> line = bench.wait_for("window: ");
        if (!line) throw std::runtime_error("the window did not start: " + bench.errors());
        std::smatch m;
        if (std::regex_match(*line, m, gauge_line))
            layout.gauges[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
        if (std::regex_match(*line, m, panel_line)) layout.corner_x = std::stoi(m[1]), layout.corner_y = std::stoi(m[2]);
        if (*line == "window: ready") return layout;
    }
}

// Pixel (0, 0) of the part is (x, y) of the image. Nothing is clipped here, so the rectangle must
// lie inside the image.
art::Image crop(const art::Image& image, int x, int y, int width, int height) {
    art::Image part(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) part.at(i, j) = image.at(x + i, y + j);
    return part;
}

long differing_pixels(const art::Image& a, const art::Image& b) {
    // Images of different size count as wholly different: 100 pixels against 120 gives 120. It
    // also keeps the loop below within both pixel arrays.
    if (a.width != b.width || a.height != b.height) return static_cast<long>(std::max(a.pixels.size(), b.pixels.size()));
    long count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] == b.pixels[i] ? 0 : 1;
    return count;
}

}  // namespace test
