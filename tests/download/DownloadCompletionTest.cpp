// Completion actions: update archives, starting a downloaded program and
// closing the client, with real zip files served over loopback HTTP.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/CDownLoad.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"

using namespace std::chrono;
using test_support::fileExists;
using test_support::listFiles;
using test_support::readFile;
using test_support::ZipEntry;

namespace {

// Runs download tasks against a loopback server and checks what follows the transfer: unpacking an
// archive for the mark "ucp", starting the file for "exe" and closing the view for "shd".
// runUpdate serves a zip, submits a task for it and pumps until that task has finished. The tests
// then compare the recorded events and the files in the work directory. A good task reports
// downloaded, processed and completed; a failed one ends in an error with code 2 for a target or a
// write, 3 for the archive or its entries and 6 for a cancelled task. Tests with several tasks
// empty the event list between them.
const char* const staging = "tmp_update/tmp_download_file.zip";

// Adds the update helper and the event list of a successful update to the download fixture.
// Progress events are filtered out before comparing, as their number is not part of what is
// tested.
class DownloadCompletion : public dltest::DownloadFixture {
protected:
    // Serves `entries` as a zip and runs one update task extracting into `dir`.
    void runUpdate(const std::vector<ZipEntry>& entries, const std::string& dir = "game/") {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        ASSERT_TRUE(test_support::writeZip(servedDir() + "update.zip", entries));
        ASSERT_EQ(submit(server().url("/file/update.zip"), "update.zip", dir, 0, "ucp", "up"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
    }
    const std::vector<std::string> succeeded{"downloaded update.zip up", "processed update.zip ucp up",
                                             "completed update.zip up"};
};

TEST_F(DownloadCompletion, UpdateArchiveUnpacksByteExact) {
    const std::string big = test_support::patternBytes(100000);
    // The entries cover an explicit folder, parents that no entry announces (c/d), an empty file
    // and a backslash, which counts as a folder separator: x\y.txt lands in x/y.txt.
    runUpdate({{"a/", ""}, {"a/b.txt", "hello"}, {"c/d/e.bin", big}, {"top.txt", ""}, {"x\\y.txt", "back"}});
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    // The listing names files only, so the entry "a/" shows up just through the file in it.
    EXPECT_EQ(listFiles(workDir() + "game/"),
              (std::vector<std::string>{"a/b.txt", "c/d/e.bin", "top.txt", "x/y.txt"}));
    EXPECT_EQ(readFile(workDir() + "game/a/b.txt"), "hello");
    EXPECT_EQ(readFile(workDir() + "game/c/d/e.bin"), big);
    EXPECT_EQ(readFile(workDir() + "game/x/y.txt"), "back");
    EXPECT_TRUE(fileExists(workDir() + staging));  // the staging file stays
}

TEST_F(DownloadCompletion, EmptyDirUnpacksStraightIntoTheWorkDirectory) {
    // With an empty directory name the entries land beside tmp_update, with no folder of their
    // own.
    runUpdate({{"root.txt", "r"}}, "");
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    EXPECT_EQ(readFile(workDir() + "root.txt"), "r");
}

TEST_F(DownloadCompletion, EmptyArchiveCompletes) {
    // An archive with no entries is a success, not an unreadable file, and it leaves only the
    // staging file.
    runUpdate({});
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    EXPECT_EQ(listFiles(workDir()), std::vector<std::string>{staging});
}

TEST_F(DownloadCompletion, UnreadableArchivesFailWithCodeThree) {
    ASSERT_TRUE(test_support::writeZip(servedDir() + "good.zip",
                                       {{"a.txt", "first"}, {"b.bin", test_support::patternBytes(50000)}}));
    const std::string good = readFile(servedDir() + "good.zip");
    std::string corrupt = good;
    // A local zip header takes 30 bytes and the name "a.txt" 5 more, so the data starts at byte 35
    // and byte 37 is changed. An XOR with a non-zero value is sure to alter it.
    corrupt[30 + 5 + 2] ^= 0x55;  // inside the compressed data of "a.txt"
    const struct {
        const char* label;
        std::string content;
    } cases[] = {
        {"not a zip", "this is not a zip archive"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"corrupt entry data", corrupt},
    };
    // The same URL serves different content on each turn. The second case loses the zip's central
    // directory, which stands at the end of the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        lua("events = {}");
        test_support::writeFile(servedDir() + "update.zip", c.content);
        ASSERT_EQ(submit(server().url("/file/update.zip"), "update.zip", "game/", 0, "ucp", "up"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
        EXPECT_EQ(eventsWithoutProgress(),
                  (std::vector<std::string>{"downloaded update.zip up", "error 3 update.zip up"}));
        // In the corrupt case the bad entry comes first; b.bin behind it is sound but is not
        // written either, as the update stops at the failure.
        EXPECT_EQ(listFiles(workDir()), std::vector<std::string>{staging});  // the staging file stays
    }
}

TEST_F(DownloadCompletion, EntriesLeavingTheTargetFailBeforeAnythingIsWritten) {
    // The names climb out directly, start at the root, or go down one folder and up two, also with
    // backslashes. "a/.." stays inside but names the target folder itself, which can't be a file.
    const char* const escapes[] = {"../x", "/x", "a/../../x", "a\\..\\..\\x", "a/.."};
    for (const char* name : escapes) {
        SCOPED_TRACE(name);
        lua("events = {}");
        // first.txt is valid and stands ahead of the bad name. That it is missing afterwards shows
        // that the names are checked before the first write.
        runUpdate({{"first.txt", "ok"}, {name, "escaped"}});
        EXPECT_EQ(eventsWithoutProgress(),
                  (std::vector<std::string>{"downloaded update.zip up", "error 3 update.zip up"}));
        EXPECT_EQ(listFiles(workDir()), std::vector<std::string>{staging});
        // The places an escape would reach are shared with other programs, so
        // only the entry's own contents there count as a fault.
        EXPECT_NE(fileExists(workDir() + "../x") ? readFile(workDir() + "../x") : "", "escaped");
        EXPECT_NE(fileExists("/x") ? readFile("/x") : "", "escaped");
    }
}

// A bad update directory is a fault of the target, hence code 2, where a bad entry name gives 3.
// The download itself still succeeds, because the archive goes to the staging file inside the work
// directory.
TEST_F(DownloadCompletion, UpdateDirLeavingTheWorkDirectoryFailsWithCodeTwo) {
    runUpdate({{"f.txt", "x"}}, "../");
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 2 update.zip up"}));
    EXPECT_EQ(listFiles(workDir()), std::vector<std::string>{staging});
}

// Covers both ways a link can matter: one that arrives as an archive entry, and one that already
// stands where an entry is to be written.
TEST_F(DownloadCompletion, SymbolicLinksAreWrittenAsPlainFilesAndNeverFollowed) {
    test_support::TempDir outside;
    test_support::writeFile(outside.path() + "victim", "untouched");
    ASSERT_EQ(mkdir((workDir() + "game").c_str(), 0777), 0);
    ASSERT_EQ(symlink((outside.path() + "victim").c_str(), (workDir() + "game/planted").c_str()), 0);

    // The third field makes the entry a symbolic link, whose content is the path it points to.
    // That path must end up as the text of a plain file.
    runUpdate({{"link", outside.path() + "victim", true}});
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    struct stat info;
    // lstat looks at the entry itself; stat would follow a link and report the plain file behind
    // it.
    ASSERT_EQ(lstat((workDir() + "game/link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(workDir() + "game/link"), outside.path() + "victim");

    lua("events = {}");
    // The link in the work directory points outside it, so writing to this name is refused instead
    // of reaching the victim.
    runUpdate({{"planted", "overwritten"}});
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 3 update.zip up"}));
    EXPECT_EQ(readFile(outside.path() + "victim"), "untouched");
}

// Links that already stand in the work directory: an entry through one that
// leads out of it fails the whole update before anything is written; an
// update directory through one fails as a target does.
TEST_F(DownloadCompletion, EntriesThroughLinksLeavingTheWorkDirectoryFailWithCodeThree) {
    test_support::TempDir outside;
    test_support::writeFile(outside.path() + "victim", "untouched");
    ASSERT_EQ(mkdir((workDir() + "game").c_str(), 0777), 0);
    // A relative link is resolved from the folder that holds it, and game/ lies one level below
    // the work directory, hence the extra "../". The dangling link uses an absolute path, so both
    // kinds are covered.
    const std::string away = "../" + dltest::fromSibling(outside.path());  // from game/
    ASSERT_EQ(symlink(away.c_str(), (workDir() + "game/lnk").c_str()), 0);
    ASSERT_EQ(symlink((outside.path() + "missing").c_str(), (workDir() + "game/dangling").c_str()), 0);
    // The entries go through the link to a new file, a new folder and an existing file, name the
    // link itself as a folder, and use a link whose target does not exist, both as a folder and as
    // the file.
    const char* const escapes[] = {"lnk/x.txt",  "lnk/new/x.txt",  "lnk/",
                                   "lnk/victim", "dangling/x.txt", "dangling"};
    for (const char* name : escapes) {
        SCOPED_TRACE(name);
        lua("events = {}");
        // A good file and a good folder come first; both must be absent afterwards, since the
        // whole archive is checked before anything is written.
        runUpdate({{"first.txt", "ok"}, {"d/", ""}, {name, "escaped"}});
        EXPECT_EQ(eventsWithoutProgress(),
                  (std::vector<std::string>{"downloaded update.zip up", "error 3 update.zip up"}));
        EXPECT_FALSE(fileExists(workDir() + "game/first.txt"));
        EXPECT_FALSE(fileExists(workDir() + "game/d"));
    }
    lua("events = {}");
    // Here the link is in the update directory and not in an entry, so the failure is code 2.
    runUpdate({{"x.txt", "escaped"}}, "game/lnk/");
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 2 update.zip up"}));

    EXPECT_EQ(listFiles(outside.path()), std::vector<std::string>{"victim"});
    EXPECT_EQ(readFile(outside.path() + "victim"), "untouched");
    // Checked apart from the listing above, which names files and would not show an empty folder
    // left behind.
    EXPECT_FALSE(fileExists(outside.path() + "new"));
    EXPECT_FALSE(fileExists(outside.path() + "missing"));
}

TEST_F(DownloadCompletion, EntriesThroughLinksThatStayInsideAreWritten) {
    ASSERT_EQ(mkdir((workDir() + "real").c_str(), 0777), 0);
    ASSERT_EQ(symlink("real", (workDir() + "in").c_str()), 0);
    // This link leads from real/ up and back into real/. It contains ".." but ends inside the work
    // directory, so what counts is where a path ends: in/back/c.txt is written as real/c.txt.
    ASSERT_EQ(symlink("../real", (workDir() + "real/back").c_str()), 0);
    runUpdate({{"in/", ""}, {"in/a.txt", "a"}, {"in/new/b.txt", "b"}, {"in/back/c.txt", "c"}}, "");
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    EXPECT_EQ(readFile(workDir() + "real/a.txt"), "a");
    EXPECT_EQ(readFile(workDir() + "real/new/b.txt"), "b");
    EXPECT_EQ(readFile(workDir() + "real/c.txt"), "c");

    lua("events = {}");
    // The update directory may also be a link, as long as it leads to a place inside.
    runUpdate({{"d.txt", "d"}}, "in/");
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    EXPECT_EQ(readFile(workDir() + "real/d.txt"), "d");
}

TEST_F(DownloadCompletion, TemporariesOfDeadProcessesGoOnTheNextUpdateIntoTheirFolder) {
    // The process number in a temporary's name decides whether it may be removed. The parent
    // process serves as one that is running and is not this one.
    const std::string dead = std::to_string(dltest::deadPid()), live = std::to_string(getppid());
    const std::vector<std::string> kept = {
        "a.txt.part-" + live + "-0",       // its process may still be writing it
        "idle/c.txt.part-" + dead + "-3",  // in a folder this update writes nothing into
    };
    for (const std::string& name : kept) test_support::writeFile(workDir() + "game/" + name, "kept");
    test_support::writeFile(workDir() + "game/a.txt.part-" + dead + "-0", "stale");
    test_support::writeFile(workDir() + "game/sub/b.txt.part-" + dead + "-7", "stale");
    // Entries this update does not hold, in folders it writes into.
    test_support::writeFile(workDir() + "game/other.txt.part-" + dead + "-1", "stale");
    test_support::writeFile(workDir() + "game/sub/gone.bin.part-" + dead + "-2", "stale");

    // The update writes into game/ and game/sub/. Leftovers of the dead process go from both
    // folders, even those of files that are not in the archive, while game/idle/ is not touched.
    runUpdate({{"a.txt", "a"}, {"sub/b.txt", "b"}});
    EXPECT_EQ(eventsWithoutProgress(), succeeded);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"a.txt", "sub/b.txt"});
    // The listing is in sorted order, so the expected names are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFiles(workDir() + "game/"), expected);
}

TEST_F(DownloadCompletion, CancellingDuringALargeEntryStopsWithinOneChunk) {
    // Chunk 1 is all of "first.txt"; chunk 2 is the first of "large.bin".
    std::atomic<int> chunksWritten{0};
    // The hook runs as chunks are written and cancels the task during the second one. The counter
    // is atomic because the hook need not run on the thread that pumps.
    CDownLoad::setExtractionChunkHook([&] {
        if (++chunksWritten == 2) CDownLoad::getInstance()->terminateCurrentTask();
    });
    // The large entry has 8192 * 100 = 819200 bytes, far more than one chunk, so there is plenty
    // left to write when the cancel comes.
    runUpdate({{"first.txt", "kept"}, {"large.bin", test_support::patternBytes(8192 * 100)}});
    // The hook refers to a local variable of this test and has to be removed before that goes out
    // of scope.
    CDownLoad::setExtractionChunkHook(nullptr);
    EXPECT_EQ(chunksWritten.load(), 2);  // the next chunk read is never written
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 6 update.zip up"}));
    // Cancelling does not undo entries that are complete: first.txt stays, and only the unfinished
    // one disappears.
    EXPECT_EQ(readFile(workDir() + "game/first.txt"), "kept");
    EXPECT_FALSE(fileExists(workDir() + "game/large.bin"));
}

TEST_F(DownloadCompletion, AFailedWriteFailsWithCodeTwoAndRemovesThePartialFile) {
    // Files may not grow past 64 KiB for this test: the archive fits, its entry does not.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the code under test can handle.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // One MiB of a single letter compresses to far less than 64 KiB, so the archive can be
    // written, served and stored; the limit is met only while unpacking.
    runUpdate({{"huge.bin", std::string(1 << 20, 'z')}});
    // The limit and the signal setting hold for the whole process, so both are restored before the
    // checks and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 2 update.zip up"}));
    EXPECT_FALSE(fileExists(workDir() + "game/huge.bin"));
}

// Sets a wrong CRC-32 for entry `name`, in its local and its central header
// alike, so the entry's data no longer matches its checksum.
std::string withBadChecksum(std::string zip, const std::string& name) {
    // Looks at each header with the given signature until the name fits, then changes the first
    // byte of its checksum. It returns false when no header fits. Only the length of `name` is
    // compared, so a longer name that begins the same would fit too.
    auto flip = [&](const char* signature, size_t nameAt, size_t crcAt) {
        for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
            if (zip.compare(at + nameAt, name.size(), name) == 0) {
                zip[at + crcAt] ^= 0x5A;
                return true;
            }
        }
        return false;
    };
    // Offsets are counted from the signature: in a local header the name is at 30 and the CRC-32
    // at 14, in a central one at 46 and 16.
    EXPECT_TRUE(flip("PK\x03\x04", 30, 14));
    EXPECT_TRUE(flip("PK\x01\x02", 46, 16));
    return zip;
}

TEST_F(DownloadCompletion, AFailingEntryLeavesTheFileItWouldReplaceWhole) {
    test_support::writeFile(workDir() + "game/first.txt", "old first");
    // A newly created plain file normally has no execute bits, so 0750 shows whether the mode was
    // carried over from the old file.
    ASSERT_EQ(chmod((workDir() + "game/first.txt").c_str(), 0750), 0);
    test_support::writeFile(workDir() + "game/second.bin", "old second");
    ASSERT_TRUE(test_support::writeZip(
        servedDir() + "good.zip",
        {{"first.txt", "new first"}, {"second.bin", test_support::patternBytes(50000)}}));
    test_support::writeFile(servedDir() + "update.zip",
                            withBadChecksum(readFile(servedDir() + "good.zip"), "second.bin"));
    // Submitted by hand, because runUpdate would write its own archive over the altered one.
    ASSERT_EQ(submit(server().url("/file/update.zip"), "update.zip", "game/", 0, "ucp", "up"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 3 update.zip up"}));
    // The good first entry replaced its file, keeping its permissions; the
    // corrupt one left the old file as it was, and no temporary stays.
    EXPECT_EQ(readFile(workDir() + "game/first.txt"), "new first");
    struct stat info;
    ASSERT_EQ(stat((workDir() + "game/first.txt").c_str(), &info), 0);
    // The mask removes the file type, which st_mode also holds, and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_EQ(readFile(workDir() + "game/second.bin"), "old second");
    EXPECT_EQ(listFiles(workDir() + "game/"), (std::vector<std::string>{"first.txt", "second.bin"}));
}

// An entry's data must not reach the old file before the entry is complete. The cancel comes at
// the second chunk, when new data has already been written, and the old content still has to be
// whole.
TEST_F(DownloadCompletion, CancellingDuringAnEntryKeepsTheFileItWouldReplace) {
    test_support::writeFile(workDir() + "game/large.bin", "old large");
    std::atomic<int> chunksWritten{0};
    CDownLoad::setExtractionChunkHook([&] {
        if (++chunksWritten == 2) CDownLoad::getInstance()->terminateCurrentTask();
    });
    runUpdate({{"large.bin", test_support::patternBytes(8192 * 100)}});
    CDownLoad::setExtractionChunkHook(nullptr);
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded update.zip up", "error 6 update.zip up"}));
    EXPECT_EQ(readFile(workDir() + "game/large.bin"), "old large");
    // The listing also shows that the cancelled entry left no temporary beside the old file.
    EXPECT_EQ(listFiles(workDir() + "game/"), std::vector<std::string>{"large.bin"});
}

// A program that appends a line to a marker file beside itself.
const char* const markerProgram = "#!/bin/sh\necho ran >> \"$0.marker\"\n";

// Polls until the file has at least the given number of finished lines or the time is up. Counting
// line ends means a line still being written is not taken for a whole one.
bool waitForLines(const std::string& path, size_t lines, milliseconds limit) {
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
        const std::string text = readFile(path);
        if (size_t(std::count(text.begin(), text.end(), '\n')) >= lines) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

TEST_F(DownloadCompletion, ExeStartsTheDownloadedProgramOncePerPart) {
    test_support::writeFile(servedDir() + "tool.sh", markerProgram);
    // The mark is split at "|" and each part acts by itself, so "exe|exe" starts the program twice
    // and the marker gets two lines.
    ASSERT_EQ(submit(server().url("/file/tool.sh"), "tool.sh", "bin/", 2, "exe|exe", "run"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded tool.sh run", "processed tool.sh exe|exe run",
                                        "completed tool.sh run"}));
    EXPECT_TRUE(waitForLines(workDir() + "bin/tool.sh.marker", 2, seconds(10)));
    // waitForLines is content with two lines or more, so this pause gives a third start the time
    // to show before the exact comparison.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(readFile(workDir() + "bin/tool.sh.marker"), "ran\nran\n");
}

TEST_F(DownloadCompletion, MarksThatAreNoActionStillComplete) {
    test_support::writeFile(servedDir() + "tool.sh", markerProgram);
    // Actions match exactly, so "EXE" and "exe " with a blank do nothing, and "|" has only empty
    // parts. The task still completes in each case.
    const char* const marks[] = {"",     "|",   "EXE",
                                 "exe ", "run", "shd"};  // no view: "shd" has nothing to close
    for (const char* mark : marks) {
        SCOPED_TRACE(mark);
        lua("events = {}");
        ASSERT_EQ(submit(server().url("/file/tool.sh"), "tool.sh", "", 2, mark, "t"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
        // The mark is repeated as submitted, so the empty one leaves two blanks in a row:
        // "processed tool.sh  t".
        EXPECT_EQ(
            eventsWithoutProgress(),
            (std::vector<std::string>{"downloaded tool.sh t", std::string("processed tool.sh ") + mark + " t",
                                      "completed tool.sh t"}));
    }
    EXPECT_FALSE(veng::Director::getInstance()->isEnded());
    // The starts run on their own, so a program started by mistake gets time to write its marker
    // before its absence is checked.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_FALSE(fileExists(workDir() + "tool.sh.marker"));
}

// Separates two outcomes: a file that arrives but can't be run leaves the task successful and is
// only printed, while a target outside the work directory fails the task before the download.
TEST_F(DownloadCompletion, AProgramThatCannotStartIsOnlyReported) {
    // A directory of the work directory that leads elsewhere: nothing is
    // fetched through it, so nothing there is ever started.
    test_support::TempDir elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (workDir() + "elsewhere").c_str()), 0);
    test_support::writeFile(servedDir() + "notes.txt", "no program here\n");
    test_support::writeFile(servedDir() + "tool.sh", markerProgram);
    const struct {
        const char* file;
        const char* dir;
        int code;  // printed as the start's failure; 0: nothing printed
        std::vector<std::string> events;
    } cases[] = {
        // ENOEXEC: not a program
        {"notes.txt",
         "",
         8,
         {"downloaded notes.txt t", "processed notes.txt exe t", "completed notes.txt t"}},
        // outside the work directory: refused as a target
        {"tool.sh", "elsewhere/", 0, {"error 2 tool.sh t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        lua("events = {}");
        // Capturing starts before the submit, so the message can't be printed too early to be
        // seen, and each case gets its own output.
        testing::internal::CaptureStdout();
        ASSERT_EQ(submit(server().url(std::string("/file/") + c.file), c.file, c.dir, 2, "exe", "t"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.code) {
            // The line end is part of the searched text, so code 8 does not match a longer number
            // that begins with 8.
            EXPECT_NE(out.find("create process failed! err code = " + std::to_string(c.code) + "\n"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(out.find("create process failed!"), std::string::npos) << out;
        }
        EXPECT_EQ(eventsWithoutProgress(), c.events);
    }
    std::this_thread::sleep_for(milliseconds(200));
    // Neither the program nor its marker may appear behind the link.
    EXPECT_EQ(listFiles(elsewhere.path()), std::vector<std::string>{});
}

TEST_F(DownloadCompletion, ShdClosesTheViewOnTheMainThreadThenTheClientStops) {
    setenv("VELTRINE_HEADLESS", "1", 1);
    veng::GLViewImpl* view = veng::GLViewImpl::create("download test");
    ASSERT_NE(view, nullptr);
    // With a view set, "shd" has something to close, unlike in the test of marks without an
    // action.
    veng::Director::getInstance()->setOpenGLView(view);
    // The close travels the window's own path, so the window procedure sees it.
    int closeRequests = 0;
    // Counts close events and returns false for each event, so that the hook observes without
    // taking the event over; the view still has to end up marked for closing.
    view->setNativeEventHook([&](const veng::NativeEvent& e) {
        closeRequests += e.type == veng::NativeEvent::Type::Close;
        return false;
    });
    test_support::writeFile(servedDir() + "tool.sh", markerProgram);

    // "shd" stands ahead of "exe" here: the request to close must not keep the later part from
    // starting its program.
    ASSERT_EQ(submit(server().url("/file/tool.sh"), "tool.sh", "", 2, "shd|exe", "up"), 0);
    // The close is queued ahead of processed and completed.
    ASSERT_TRUE(pumpUntil([&] { return finishedCount() == 1; }));
    EXPECT_TRUE(view->windowShouldClose());
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"downloaded tool.sh up", "processed tool.sh shd|exe up",
                                        "completed tool.sh up"}));
    EXPECT_TRUE(waitForLines(workDir() + "tool.sh.marker", 1, seconds(10)));  // "exe" ran first
    const auto start = steady_clock::now();
    // Stopping the service must not wait long for its work to wind down; the task is already
    // finished, so one second is ample.
    CDownLoad::destroyInstance();
    EXPECT_LT(steady_clock::now() - start, seconds(1));
}

}  // namespace
