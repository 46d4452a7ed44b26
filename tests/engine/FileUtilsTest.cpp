#include "EngineTestSupport.h"
#include "tests/support/Files.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace veng;
using veng_test::WorkDirTest;

namespace {

class FileUtilsTest : public WorkDirTest {};

TEST_F(FileUtilsTest, WorkDirectoryComesFromTheEnvironmentAndEndsInSlash) {
    EXPECT_EQ(files->getWorkDirectory(), work.path());
    EXPECT_EQ(files->getWorkDirectory().back(), '/');
    // Stable for the life of the instance even if the environment changes.
    ::setenv("VELTRINE_WORKDIR", "/", 1);
    EXPECT_EQ(files->getWorkDirectory(), work.path());
}

TEST_F(FileUtilsTest, WorkDirectoryDefaultsToTheCurrentDirectory) {
    ::unsetenv("VELTRINE_WORKDIR");
    FileUtils::destroyInstance();
    char* cwd = ::getcwd(nullptr, 0);
    char* real = ::realpath(cwd, nullptr);
    std::string expected = std::string(real) + (std::string(real) == "/" ? "" : "/");
    EXPECT_EQ(FileUtils::getInstance()->getWorkDirectory(), expected);
    std::free(cwd);
    std::free(real);
}

TEST_F(FileUtilsTest, ResolvesAndReadsRealFiles) {
    std::string full = work.write("platform/main.lua", "print('hi')");
    EXPECT_TRUE(files->isFileExist("platform/main.lua"));
    EXPECT_EQ(files->fullPathForFilename("platform/main.lua"), full);
    EXPECT_EQ(files->fullPathForFilename("./platform/main.lua"), full);
    EXPECT_EQ(files->fullPathForFilename(full), full);
    EXPECT_EQ(files->getStringFromFile("platform/main.lua"), "print('hi')");
    Data data = files->getDataFromFile(full);
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(data.getSize(), 11);
    EXPECT_EQ(files->getFileSize("platform/main.lua"), 11);
}

TEST_F(FileUtilsTest, MissingEmptyAndDirectoryNamesGiveNoData) {
    work.write("empty.txt", "");
    work.mkdir("adir");
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {{"missing.lua", false}, {"", false}, {"adir", false}, {"empty.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->isFileExist(c.name), c.exists);
        EXPECT_TRUE(files->getDataFromFile(c.name).isNull());
        EXPECT_EQ(files->getStringFromFile(c.name), "");
    }
    EXPECT_EQ(files->fullPathForFilename("missing.lua"), "");
    EXPECT_TRUE(files->isDirectoryExist("adir"));
}

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderBeforeTheWorkDirectory) {
    work.write("a.txt", "root");
    work.write("first/a.txt", "first");
    work.write("second/a.txt", "second");
    work.write("second/b.txt", "only second");
    files->addSearchPath("second");
    files->addSearchPath("first", true);
    EXPECT_EQ(files->getSearchPaths(),
              std::vector<std::string>({work.path() + "first/", work.path() + "second/"}));
    EXPECT_EQ(files->getStringFromFile("a.txt"), "first");
    EXPECT_EQ(files->getStringFromFile("b.txt"), "only second");
    files->setSearchPaths({});
    EXPECT_EQ(files->getStringFromFile("a.txt"), "root");
}

// A path added in front is first after the call, whether or not the list
// held it (it is then moved, not listed twice), and a file in several of the
// folders is read from it; a path added at the back that is listed stays.
TEST_F(FileUtilsTest, APathAddedInFrontIsSearchedFirst) {
    for (const char* dir : {"a", "b", "c"}) work.write(std::string(dir) + "/f.txt", dir);
    files->setSearchPaths({"a", "b"});
    struct Step {
        const char* path;
        bool front;
        std::vector<const char*> expected;
    } steps[] = {
        {"b", true, {"b", "a"}},         // listed
        {"c", true, {"c", "b", "a"}},    // new
        {"a/", true, {"a", "c", "b"}},   // listed, last
        {"c", false, {"a", "c", "b"}},   // listed, at the back: stays
        {"./b", true, {"b", "a", "c"}},  // listed, spelled another way
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.path) + (step.front ? " in front" : " at the back"));
        files->addSearchPath(step.path, step.front);
        std::vector<std::string> expected;
        for (const char* dir : step.expected) expected.push_back(work.path() + dir + "/");
        EXPECT_EQ(files->getSearchPaths(), expected);
        EXPECT_EQ(files->getStringFromFile("f.txt"), step.expected.front());
    }
}

TEST_F(FileUtilsTest, WritesCreatesAndRemoves) {
    ASSERT_TRUE(files->createDirectory(work.path() + "x/y/z"));
    std::string target = work.path() + "x/y/z/out.bin";
    ASSERT_TRUE(files->writeStringToFile(std::string("a\0b", 3), target));
    Data back = files->getDataFromFile(target);
    ASSERT_EQ(back.getSize(), 3);
    EXPECT_EQ(back.getBytes()[1], 0);
    EXPECT_TRUE(files->removeFile(target));
    EXPECT_FALSE(files->isFileExist(target));
    EXPECT_FALSE(files->writeStringToFile("x", work.path() + "no/such/dir/file"));
}

// A FIFO (read with no writer, and with one holding it open), a socket and
// devices are no files to read: they read as missing, and no open waits.
TEST_F(FileUtilsTest, OnlyRegularFilesAreRead) {
    const std::string regular = work.write("sound.wav", "RIFF");
    const std::string lonelyFifo = work.path() + "lonely.fifo";
    const std::string socketPath = work.path() + "s.sock";
    ASSERT_EQ(::mkfifo(lonelyFifo.c_str(), 0600), 0);
    const test_support::HeldFifo heldFifo(work.path() + "held.fifo", "RIFF");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    for (const std::string& path : {lonelyFifo, heldFifo.path(), socketPath, std::string("/dev/zero"),
                                    std::string("/dev/null"), work.path()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FileUtils::openRegularFile(path), -1);
        EXPECT_FALSE(files->isFileExist(path));
        EXPECT_TRUE(files->getDataFromFile(path).isNull());
        EXPECT_EQ(files->getStringFromFile(path), "");
    }
    EXPECT_EQ(files->getStringFromFile("lonely.fifo"), "");
    EXPECT_EQ(files->getStringFromFile("held.fifo"), "");

    const int fd = FileUtils::openRegularFile(regular);
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 4);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_EQ(files->getStringFromFile("sound.wav"), "RIFF");
    ::close(listener);
}

// Writing goes only to regular files, too: a FIFO with no reader is refused
// rather than waited on, one with a reader gets nothing, and a device is
// left alone. A regular file is created or emptied and written.
TEST_F(FileUtilsTest, OnlyRegularFilesAreWritten) {
    const std::string lonelyFifo = work.path() + "lonely.fifo";
    const std::string heldFifo = work.path() + "held.fifo";
    ASSERT_EQ(::mkfifo(lonelyFifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(heldFifo.c_str(), 0600), 0);
    const int reader = ::open(heldFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    for (const std::string& path : {lonelyFifo, heldFifo, std::string("/dev/null"), work.path()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files->writeStringToFile("text", path));
    }
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing arrived
    ::close(reader);

    const std::string regular = work.write("notes.txt", "a longer text than the next");
    EXPECT_TRUE(files->writeStringToFile("short", regular));
    EXPECT_EQ(files->getStringFromFile(regular), "short");
    EXPECT_TRUE(files->writeStringToFile("new", work.path() + "fresh.txt"));
    EXPECT_EQ(files->getStringFromFile("fresh.txt"), "new");
}

}  // namespace
