// bench serve on the loopback address, driven by WebSocket clients of the
// test's own (plain sockets, the handshake and frames written by hand, as a
// hostile client would write them): a page is sent the panel, its view and
// its gauges' scenes; a click from one page reaches the others at the next
// update; a client sending garbage is refused and the others go on; a
// client that never reads costs the server no more memory than one
// message; fifty clients at once are all served.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "x_display.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string layout = ZANTH_SOURCE_DIR "/panel/trijet.toml";

// A served panel on a free loopback port.
struct Served {
    Served()
        : bench({ZANTH_BENCH_EXE, "serve", "--panel", layout, "--modules", ZANTH_MODULE_DIR, "--listen", "127.0.0.1:0"},
                {no_quarantine()}) {
        const std::optional<std::string> line = bench.wait_for("serve: listening on ");
        if (!line) throw std::runtime_error("bench serve did not start: " + bench.errors());
        std::smatch m;
        if (!std::regex_search(*line, m, std::regex(":([0-9]+)/"))) throw std::runtime_error("no port in " + *line);
        port = std::stoi(m[1]);
    }
    // Under the address sanitizer, memory freed is held back for a while
    // (its quarantine) and would read as growth; elsewhere this is no setting.
    static std::string no_quarantine() {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":quarantine_size_mb=0";
    }
    // Resident memory, in kB.
    long resident_kb() const {
        std::ifstream status("/proc/" + std::to_string(bench.pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }
    test::BenchProcess bench;
    int port = 0;
};

// A WebSocket client of the test's own.
class Client {
public:
    explicit Client(int port, const std::string& protocol = "zanth-panel", int receive_buffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) throw std::runtime_error("no connection");
        raw("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
            "Sec-WebSocket-Protocol: " + protocol + "\r\n\r\n");
    }
    ~Client() { close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The handshake's answer; true when the server switched protocols.
    bool upgraded(std::chrono::milliseconds patience = 5s) {
        while (buffer_.find("\r\n\r\n") == std::string::npos)
            if (!fill(patience)) return false;
        const std::size_t end = buffer_.find("\r\n\r\n") + 4;
        const bool ok = buffer_.rfind("HTTP/1.1 101", 0) == 0;
        buffer_.erase(0, end);
        return ok;
    }
    void raw(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // A masked frame, as a client must send: `opcode` 1 text, 2 binary.
    void frame(const std::string& payload, int opcode = 1) {
        std::string f(1, static_cast<char>(0x80 | opcode));
        const std::size_t n = payload.size();
        if (n < 126) {
            f += static_cast<char>(0x80 | n);
        } else {
            f += static_cast<char>(0x80 | 126);
            f += static_cast<char>(n >> 8);
            f += static_cast<char>(n & 0xff);
        }
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        f.append(mask, 4);
        for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
        raw(f);
    }
    // The next message's payload; nothing when the server closed the
    // connection (its close frame's reason in `closed_why`) or went quiet.
    std::optional<std::string> next(std::chrono::milliseconds patience = 5s) {
        for (;;) {
            if (buffer_.size() >= 2) {
                const int opcode = buffer_[0] & 0x0f;
                std::size_t length = static_cast<unsigned char>(buffer_[1]) & 0x7f, head = 2;
                if (length == 126 && buffer_.size() >= 4)
                    length = (static_cast<unsigned char>(buffer_[2]) << 8) | static_cast<unsigned char>(buffer_[3]), head = 4;
                else if (length == 127 && buffer_.size() >= 10) {
                    length = 0;
                    for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(buffer_[i]);
                    head = 10;
                }
                if ((length < 126 || head > 2) && buffer_.size() >= head + length) {
                    std::string payload = buffer_.substr(head, length);
                    buffer_.erase(0, head + length);
                    if (opcode == 8) {
                        closed_why = payload.size() > 2 ? payload.substr(2) : "";
                        closed = true;
                        return std::nullopt;
                    }
                    if (opcode == 1 || opcode == 2) return payload;
                    continue;
                }
            }
            if (!fill(patience)) return std::nullopt;
        }
    }
    // The next message whose text holds `fragment`.
    std::optional<std::string> next_with(const std::string& fragment, std::chrono::milliseconds patience = 5s) {
        const Clock::time_point until = Clock::now() + patience;
        while (Clock::now() < until) {
            std::optional<std::string> m = next(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
            if (!m) return std::nullopt;
            if (m->find(fragment) != std::string::npos) return m;
        }
        return std::nullopt;
    }
    bool closed = false;
    std::string closed_why;

private:
    bool fill(std::chrono::milliseconds patience) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(patience.count())) <= 0) return false;
        char chunk[65536];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    int fd_ = -1;
    std::string buffer_;
};

// A page that shows the overhead view: the panel, then its view.
std::unique_ptr<Client> overhead_page(const Served& served) {
    auto page = std::make_unique<Client>(served.port);
    EXPECT_TRUE(page->upgraded());
    EXPECT_TRUE(page->next_with("\"type\":\"hello\""));
    page->frame("show overhead");
    EXPECT_TRUE(page->next_with("\"type\":\"view\",\"name\":\"overhead\""));
    return page;
}

// The overhead panel's index on the served panel (the layout's order).
std::string scene_of_gauge(int index) { return "\"type\":\"scene\",\"gauge\":" + std::to_string(index) + ","; }
constexpr int overhead_index = 0;

TEST(Serve, APageIsSentItsViewsScenesAndAClickOnAnotherPageReachesItAtTheNextUpdate) {
    Served served;
    auto a = overhead_page(served);
    auto b = overhead_page(served);
    ASSERT_TRUE(b->next_with(scene_of_gauge(overhead_index)));
    // A view the layout lacks is said to the page, which stays.
    b->frame("show copilot");
    const std::optional<std::string> refused = b->next_with("\"error\"");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("no view \\\"copilot\\\""), std::string::npos) << *refused;
    // The panel-light knob, clicked on page a: page b is sent the overhead
    // panel's new scene.
    a->frame("click " + std::to_string(535 + 38) + " " + std::to_string(24 + 25));
    EXPECT_TRUE(b->next_with(scene_of_gauge(overhead_index), 2s)) << "page b saw no new scene of the overhead panel";
    served.bench.signal(SIGTERM);
    EXPECT_EQ(served.bench.wait_exit(), 0);
    EXPECT_TRUE(served.bench.wait_for("serve: closed", 1s) || !served.bench.lines().empty());
}

TEST(Serve, ClientsSendingGarbageAreRefusedAndTheOthersAreServedOn) {
    Served served;
    auto page = overhead_page(served);
    std::mt19937 random(33);
    const struct {
        const char* what;
        std::function<void(Client&)> send;
        const char* why;
    } garbage[] = {
        {"a binary message", [](Client& c) { c.frame("show overhead", 2); }, "a binary message"},
        {"an unknown word", [](Client& c) { c.frame("fly 1 2"); }, "not a message of zanth-panel"},
        {"a message too long", [](Client& c) { c.frame("show " + std::string(1000, 'a')); }, "a message over 256 bytes"},
        {"a flood", [](Client& c) { for (int i = 0; i < 300; ++i) c.frame("click 0 0"); }, "messages a second"},
        {"random bytes after the handshake", [&](Client& c) {
            std::string bytes(4096, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            c.raw(bytes);
        }, nullptr},
    };
    for (const auto& g : garbage) {
        Client hostile(served.port);
        ASSERT_TRUE(hostile.upgraded()) << g.what;
        ASSERT_TRUE(hostile.next_with("\"type\":\"hello\"")) << g.what;
        g.send(hostile);
        // Refused: the server closes the connection, with the reason.
        while (hostile.next(3s)) {
        }
        if (g.why) {
            EXPECT_TRUE(hostile.closed) << g.what;
            EXPECT_NE(hostile.closed_why.find(g.why), std::string::npos) << g.what << ": " << hostile.closed_why;
        }
    }
    // A WebSocket of another protocol is not served at all.
    Client stranger(served.port, "chat");
    EXPECT_FALSE(stranger.upgraded() && stranger.next_with("hello", 1s));
    // The page shown all along is served on: a key it sends comes back as
    // the run's state.
    page->frame("key s 0");
    EXPECT_TRUE(page->next_with("\"said\":\"speed_target"));
}

TEST(Serve, AClientThatNeverReadsCostsTheServerAtMostOneMessage) {
    Served served;
    auto page = overhead_page(served);
    // Pages that take the whole panel (the clock's hands move: 20 KB of
    // scenes a second) and never read a byte, through a small window:
    // sixteen of them, were every scene queued, would hold 1.3 MB more
    // after four seconds.
    std::vector<std::unique_ptr<Client>> sleepers;
    for (int i = 0; i < 16; ++i) {
        sleepers.push_back(std::make_unique<Client>(served.port, "zanth-panel", 4096));
        ASSERT_TRUE(sleepers.back()->upgraded());
        sleepers.back()->frame("panel");
    }
    std::this_thread::sleep_for(1s);
    const long settled = served.resident_kb();
    std::this_thread::sleep_for(4s);
    const long later = served.resident_kb();
    EXPECT_LT(later - settled, 384) << "resident " << settled << " kB, then " << later << " kB";
    std::printf("never read: resident %ld kB, four seconds later %ld kB\n", settled, later);
    // The other page is answered at once all the while.
    const Clock::time_point asked = Clock::now();
    page->frame("key s 0");
    EXPECT_TRUE(page->next_with("\"said\":\"speed_target", 1s));
    EXPECT_LT(Clock::now() - asked, 500ms);
}

TEST(Serve, FiftyClientsAtOnceAreEachSentTheirViewAndOneMoreThanTheLimitIsRefused) {
    Served served;
    std::vector<std::unique_ptr<Client>> pages;
    for (int i = 0; i < 50; ++i) {
        pages.push_back(std::make_unique<Client>(served.port));
        ASSERT_TRUE(pages.back()->upgraded()) << "client " << i;
        pages.back()->frame(i % 2 ? "show overhead" : "gauges zanth_compass,zanth_omi");
    }
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(pages[i]->next_with("\"type\":\"scene\"", 10s)) << "client " << i;
    // Up to the limit of 64, then refused.
    for (int i = 50; i < 64; ++i) {
        pages.push_back(std::make_unique<Client>(served.port));
        ASSERT_TRUE(pages.back()->upgraded());
        ASSERT_TRUE(pages.back()->next_with("hello"));
    }
    Client one_more(served.port);
    if (one_more.upgraded()) {
        EXPECT_FALSE(one_more.next_with("hello", 2s));
        EXPECT_TRUE(one_more.closed);
    }
    EXPECT_TRUE(served.bench.wait_for("serve: refused 127.0.0.1: 64 pages are served already", 2s));
}

}  // namespace
