// Writing an output by what the target is: a new or regular file replaced
// whole, a link written through and kept, a device or a pipe written into,
// a folder or a socket refused; nothing beside the target touched. As an
// ordinary user, and again with root's permissions where the test runs as
// root.
#include "render/whole_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string picture = "\x89PNG picture bytes";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own, open to every user so that an ordinary
// user's child can write in it; removed with everything in it.
struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zanth_whole_file_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        fs::permissions(path, fs::perms::all);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const fs::directory_entry& e : fs::directory_iterator(path)) all.insert(e.path().filename().string());
        return all;
    }
};

// The message of the write, or "" when it wrote.
std::string write(const fs::path& path) {
    try {
        bench::write_whole_file(path.string(), reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
        return "";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

// Who runs the write: an ordinary user (a child that gives up root's
// permissions first, when the test runs as root), or root.
enum class As { ordinary_user, root };

// Runs `check` (gtest assertions) in a child as an ordinary user; as root,
// in this process.
void run_as(As who, const std::function<void()>& check) {
    if (who == As::root) return check();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        check();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ordinary user's checks failed (above)";
}

std::vector<As> users() {
    if (::geteuid() == 0) return {As::ordinary_user, As::root};
    return {As::ordinary_user};
}

const char* name_of(As who) { return who == As::root ? "as root" : "as an ordinary user"; }

TEST(WholeFile, ANewOrRegularFileIsReplacedWholeAndALinkWrittenThrough) {
    for (As who : users()) {
        SCOPED_TRACE(name_of(who));
        Folder dir;
        std::ofstream(dir.path / "old.png") << "an older picture, longer than the new one\n";
        std::ofstream(dir.path / "target.png") << "old\n";
        fs::create_symlink("target.png", dir.path / "link.png");
        fs::create_symlink("made.png", dir.path / "dangling.png");
        std::ofstream(dir.path / "new.png.XXXXXX") << "notes\n";
        fs::permissions(dir.path / "old.png", fs::perms::all);
        fs::permissions(dir.path / "target.png", fs::perms::all);
        run_as(who, [&] {
            for (const char* name : {"new.png", "old.png", "link.png", "dangling.png"}) {
                SCOPED_TRACE(name);
                EXPECT_EQ(write(dir.path / name), "");
            }
        });
        EXPECT_EQ(slurp(dir.path / "new.png"), picture);
        EXPECT_EQ(slurp(dir.path / "old.png"), picture);
        EXPECT_TRUE(fs::is_symlink(dir.path / "link.png"));
        EXPECT_EQ(fs::read_symlink(dir.path / "link.png"), "target.png");
        EXPECT_EQ(slurp(dir.path / "target.png"), picture);
        EXPECT_TRUE(fs::is_symlink(dir.path / "dangling.png"));
        EXPECT_EQ(slurp(dir.path / "made.png"), picture);
        EXPECT_EQ(slurp(dir.path / "new.png.XXXXXX"), "notes\n");
        EXPECT_EQ(dir.names(), (std::set<std::string>{"new.png", "old.png", "target.png", "link.png", "dangling.png",
                                                      "made.png", "new.png.XXXXXX"}));
    }
}

TEST(WholeFile, APipeIsWrittenIntoNeverReplaced) {
    for (As who : users()) {
        SCOPED_TRACE(name_of(who));
        Folder dir;
        const fs::path fifo = dir.path / "pipe.png";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        ::chmod(fifo.c_str(), 0666);
        // The reader is there first (not waiting for a writer), so that the
        // write neither blocks nor finds nobody; the picture fits the pipe.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        run_as(who, [&] { EXPECT_EQ(write(fifo), ""); });
        std::string read(picture.size() + 1, '\0');
        const ssize_t length = ::read(reader, read.data(), read.size());
        ::close(reader);
        EXPECT_EQ(read.substr(0, length > 0 ? static_cast<std::size_t>(length) : 0), picture);
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(dir.names(), (std::set<std::string>{"pipe.png"}));
    }
}

// A device node of the test's own (the null device's numbers): never the
// machine's /dev/null. Making one takes root's permissions, and a
// container may refuse them.
TEST(WholeFile, ACharacterDeviceIsWrittenIntoNeverReplaced) {
    Folder dir;
    const fs::path node = dir.path / "null";
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    ::chmod(node.c_str(), 0666);
    fs::create_symlink("null", dir.path / "to-null.png");
    for (As who : users()) {
        SCOPED_TRACE(name_of(who));
        run_as(who, [&] {
            EXPECT_EQ(write(node), "");
            EXPECT_EQ(write(dir.path / "to-null.png"), "");
        });
        struct stat status;
        ASSERT_EQ(::lstat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(status.st_rdev, ::makedev(1, 3));
        EXPECT_TRUE(fs::is_symlink(dir.path / "to-null.png"));
        EXPECT_EQ(dir.names(), (std::set<std::string>{"null", "to-null.png"}));
    }
}

TEST(WholeFile, AFolderOrASocketIsRefusedInOneLineAndLeftAsItWas) {
    for (As who : users()) {
        SCOPED_TRACE(name_of(who));
        Folder dir;
        fs::create_directory(dir.path / "folder.png");
        std::ofstream(dir.path / "folder.png" / "inside") << "kept\n";
        const fs::path socket_path = dir.path / "socket.png";
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const struct {
            fs::path path;
            std::string message;
        } cases[] = {
            {dir.path / "folder.png", "cannot write " + (dir.path / "folder.png").string() + ": Is a directory"},
            {socket_path, "cannot write " + socket_path.string() +
                              ": is a socket; expected a file, a character device, a pipe or - (standard output)"},
        };
        run_as(who, [&] {
            for (const auto& c : cases) EXPECT_EQ(write(c.path), c.message);
        });
        ::close(sock);
        EXPECT_EQ(slurp(dir.path / "folder.png" / "inside"), "kept\n");
        EXPECT_TRUE(fs::is_socket(socket_path));
        EXPECT_EQ(dir.names(), (std::set<std::string>{"folder.png", "socket.png"}));
    }
}

// Standard output, "-": written into as it is, whatever it is (here a
// pipe the test reads).
TEST(WholeFile, StandardOutputIsWrittenInto) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::fflush(stdout);
    const int kept = ::dup(STDOUT_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    const std::string message = write("-");
    ::dup2(kept, STDOUT_FILENO);
    ::close(kept);
    std::string read(picture.size() + 1, '\0');
    const ssize_t length = ::read(ends[0], read.data(), read.size());
    ::close(ends[0]);
    EXPECT_EQ(message, "");
    EXPECT_EQ(read.substr(0, length > 0 ? static_cast<std::size_t>(length) : 0), picture);
}

}  // namespace
