// Transfers against a real loopback HTTP server, observed through the Lua
// handlers that a script would register.
#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/CDownLoad.h"

using namespace std::chrono;
using test_support::fileExists;
using test_support::patternBytes;
using test_support::readFile;

namespace {

// Drives whole downloads through the service, from submission to the event lines recorded by the
// handlers, against a loopback server whose behaviour is chosen by the URL path. A test queues
// tasks, pumps until the given number have ended (by "completed" or "error" alike), then compares
// the events, the files under workDir() and the server's request log. Tasks run one at a time in
// submission order, so a slow or silent first task keeps the later ones pending. Three error codes
// appear: 1 for a failed transfer, 2 for a refused target, 6 for a cancelled task.
class DownloadTransfer : public dltest::DownloadFixture {};

TEST_F(DownloadTransfer, SuccessfulDownloadNotifiesInOrderAndWritesTheBody) {
    // After the URL come file, dir, type, mark and name. The backslash in the dir counts as a
    // separator, so "sub\dir/" with "f.bin" has to land in sub/dir/f.bin.
    ASSERT_EQ(submit(server().url("/bytes/100000"), "f.bin", "sub\\dir/", 1, "m", "t1"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    // The "processed" line alone carries the mark, here "m", between file and name. With an empty
    // mark, as in later tests, two spaces stand there.
    EXPECT_EQ(
        eventsWithoutProgress(),
        (std::vector<std::string>{"downloaded f.bin t1", "processed f.bin m t1", "completed f.bin t1"}));
    EXPECT_EQ(readFile(workDir() + "sub/dir/f.bin"), patternBytes(100000));
    // Nothing but the target is left behind.
    EXPECT_EQ(test_support::listFiles(workDir()), std::vector<std::string>{"sub/dir/f.bin"});
    // The task must also have left the running queue by the time its last event has been seen.
    EXPECT_EQ(CDownLoad::getInstance()->runningTaskCount(), 0u);
}

// The service's callbacks are plain C++: each gets the error's code and the
// task's record. One that drops itself while it runs keeps its own state
// until it returns, and later tasks no longer reach it.
TEST_F(DownloadTransfer, CallbacksGetTheCodeAndTheRecordAndMayDropThemselves) {
    CDownLoad* service = CDownLoad::getInstance();
    std::vector<std::string> seen;
    service->registerCallFunc(DownloadNotifyError, [&seen](int32_t code, const DownloadTask& record) {
        seen.push_back("error " + std::to_string(code) + " " + record.file + " " + record.name);
    });
    service->registerCallFunc(DownloadNotifyProcessed, [&seen](int32_t, const DownloadTask& record) {
        seen.push_back("processed " + record.file + " " + record.mark + " " + record.name);
    });
    // The callback below captures this string by value, so the text lives inside the callback
    // object itself. Reading it after the callback has removed itself shows that the object
    // survives until it returns.
    const std::string label = "completed ";
    service->registerCallFunc(DownloadNotifyCompleted,
                              [&seen, service, label](int32_t, const DownloadTask& record) {
                                  // Passing nullptr removes the callback, and does so here from
                                  // within its own call. The next line still needs seen and label,
                                  // so the order of the two lines is what makes this a test.
                                  EXPECT_EQ(service->registerCallFunc(DownloadNotifyCompleted, nullptr), 1);
                                  seen.push_back(label + record.name);
                              });
    // The enumeration's count is not a kind of notification, so registering for it is refused with
    // -1 and not stored under some index.
    EXPECT_EQ(service->registerCallFunc(DownloadNotificationCount, [](int32_t, const DownloadTask&) {}), -1);

    ASSERT_EQ(service->sumbitTask(server().url("/bytes/10").c_str(), "a.bin", "", 1, "m", "a", ""), 0);
    ASSERT_EQ(service->sumbitTask(server().url("/bytes/10").c_str(), "b.bin", "", 1, "m", "b", ""), 0);
    ASSERT_EQ(service->sumbitTask(server().url("/status/404").c_str(), "c.bin", "", 1, "", "c", ""), 0);
    // Four entries are due: two from a, one from b because the completed callback has gone by
    // then, and one error from c. Waiting for the running count as well keeps the comparison from
    // happening before the last task is over.
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 4 && service->runningTaskCount() == 0; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"processed a.bin m a", "completed a", "processed b.bin m b",
                                              "error 1 c.bin c"}));
}

// Each failing transfer gives one error notification, leaves no partial file
// and keeps a good older file of the same name.
struct FailureCase {
    // Becomes the suffix of the test's name, so it has to be unique among the cases and hold
    // letters, digits and underscores only, as GoogleTest demands.
    const char* label;
    const char* path;  // on the test server, or a whole URL when it has a scheme
    const char* dir;
    const char* file;
    // The error code expected: 1 where the transfer fails, 2 where the target is refused. The
    // value 2 also switches on the check that the server saw no request.
    int code;
};
// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class DownloadFailure : public dltest::DownloadFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, EndsWithOneErrorAndKeepsTheOlderFile) {
    const FailureCase& c = GetParam();
    const std::string older = workDir() + "keep/f.bin";
    // Most cases aim at this very path, so a transfer that opened its target before knowing the
    // outcome would destroy the content checked below.
    test_support::writeFile(older, "older good content");
    const std::string path = c.path;
    const std::string url = path.find("://") != std::string::npos ? path : server().url(path);

    ASSERT_EQ(submit(url, c.file, c.dir, 1, "", "t"), 0);
    ASSERT_TRUE(pumpUntilFinished(1, seconds(40)));
    EXPECT_EQ(eventsWithoutProgress(),
              std::vector<std::string>{"error " + std::to_string(c.code) + " " + c.file + " t"});
    EXPECT_EQ(readFile(older), "older good content");
    // Any leftover partial file would show up here as a second entry.
    EXPECT_EQ(test_support::listFiles(workDir()), std::vector<std::string>{"keep/f.bin"});
    // A refused target is refused before anything is fetched.
    if (c.code == 2) {
        EXPECT_TRUE(server().requests().empty());
    }
}

// The file scheme fails both as the submitted URL and as the goal of a redirect, so the check
// cannot sit on the first URL alone. ParentInDir and ParentInFile both resolve to keep/f.bin,
// inside the work directory, and still give code 2: a ".." is refused for being there, not for
// where it leads. BackslashParent shows that the same holds when the separators are backslashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailure,
    ::testing::Values(FailureCase{"NotFound", "/status/404", "keep/", "f.bin", 1},
                      FailureCase{"ServerError", "/status/500", "keep/", "f.bin", 1},
                      FailureCase{"CutShort", "/cut/100000", "keep/", "f.bin", 1},
                      FailureCase{"RedirectLoop", "/loop", "keep/", "f.bin", 1},
                      FailureCase{"ElevenRedirects", "/redirect/11/bytes/10", "keep/", "f.bin", 1},
                      FailureCase{"FileScheme", "file:///etc/hostname", "keep/", "f.bin", 1},
                      FailureCase{"RedirectToFileScheme", "/tofile", "keep/", "f.bin", 1},
                      FailureCase{"ParentInDir", "/bytes/10", "keep/../keep/", "f.bin", 2},
                      FailureCase{"ParentInFile", "/bytes/10", "keep/", "../keep/f.bin", 2},
                      FailureCase{"BackslashParent", "/bytes/10", "keep\\..\\..\\", "f.bin", 2},
                      FailureCase{"AbsoluteDir", "/bytes/10", "/tmp/", "f.bin", 2}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(DownloadTransfer, UnverifiableServerCertificateFailsTheTransfer) {
    // A certificate nobody vouches for: with verification on, nothing is fetched.
    test_support::TempDir tlsRoot;
    // Declared after tlsRoot, so the server is stopped before its directory is removed.
    test_support::HttpTestServer tlsServer(
        tlsRoot.path(), VELTRINE_SOURCE_DIR "/tests/download/fixtures/self_signed_127.0.0.1.pem");
    ASSERT_EQ(submit(tlsServer.url("/bytes/10"), "t.bin", "", 1, "", "t"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    // A certificate that cannot be verified gives the same code 1 as other failed transfers; a
    // script cannot tell them apart by the code.
    EXPECT_EQ(eventsWithoutProgress(), std::vector<std::string>{"error 1 t.bin t"});
    EXPECT_TRUE(test_support::listFiles(workDir()).empty());
}

TEST_F(DownloadTransfer, SilentServerFailsWithinItsTimeLimits) {
    // Taken before submission, so the time measured covers queueing and connecting too.
    const auto start = steady_clock::now();
    ASSERT_EQ(submit(server().url("/silent"), "f.bin", "", 1, "", "t"), 0);
    // The bound here is wider than the 20 s asserted below, so a transfer that ends after 25 s,
    // say, is reported as too slow and not as one that never finished.
    ASSERT_TRUE(pumpUntilFinished(1, seconds(40)));
    EXPECT_EQ(eventsWithoutProgress(), std::vector<std::string>{"error 1 f.bin t"});
    // Five seconds below one byte per second end it; far from the 40 s bound.
    EXPECT_LT(steady_clock::now() - start, seconds(20));
}

TEST_F(DownloadTransfer, RedirectsAreFollowedToTheFinalAddress) {
    // Ten redirects are the most that still succeed; the ElevenRedirects case above fails with
    // code 1. The file takes its name from the submission, not from any address on the way.
    ASSERT_EQ(submit(server().url("/redirect/10/bytes/5000"), "r.bin", "", 1, "", "t"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(events().back(), "completed r.bin t");
    EXPECT_EQ(readFile(workDir() + "r.bin"), patternBytes(5000));
}

TEST_F(DownloadTransfer, ThreeTasksRunOneAtATimeInSubmissionOrder) {
    // The bodies are 1000, 2000 and 3000 bytes long, so a body written to the wrong file would be
    // noticed by its length.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(submit(server().url("/bytes/" + std::to_string(1000 * i)), "f" + std::to_string(i), "d/", 1,
                         "", "t" + std::to_string(i)),
                  0);
    ASSERT_TRUE(pumpUntilFinished(3));
    std::vector<std::string> expected;
    for (int i = 1; i <= 3; ++i) {
        const std::string f = "f" + std::to_string(i), t = "t" + std::to_string(i);
        // The mark is empty, hence the two spaces: the first task gives "processed f1  t1". Each
        // task's three lines stand together, which fails if events of two tasks interleave.
        expected.insert(expected.end(), {"downloaded " + f + " " + t, "processed " + f + "  " + t,
                                         "completed " + f + " " + t});
    }
    EXPECT_EQ(eventsWithoutProgress(), expected);
    // The events show the order in which tasks were reported; the request log shows that they were
    // fetched in that order as well.
    EXPECT_EQ(server().requests(), (std::vector<std::string>{"/bytes/1000", "/bytes/2000", "/bytes/3000"}));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(readFile(workDir() + "d/f" + std::to_string(i)), patternBytes(1000 * i));
}

TEST_F(DownloadTransfer, CancellingTheRunningTaskLeavesTheNextOneAlone) {
    test_support::writeFile(workDir() + "slow.bin", "older");
    // A /slow path gives the byte count and the pause between its ten pieces in milliseconds, so
    // this transfer would take about 3 s, ample time to cancel it.
    ASSERT_EQ(submit(server().url("/slow/100000/300"), "slow.bin", "", 1, "", "slow"), 0);
    ASSERT_EQ(submit(server().url("/bytes/10"), "next.bin", "", 1, "", "next"), 0);
    // Once the request has arrived, the slow task is surely the running one. Cancelling earlier
    // could find nothing running, in which case terminateCurrentTask returns -1 and not 1.
    ASSERT_TRUE(server().waitForRequest("/slow/100000/300", seconds(10)));
    lua("assert(dl:terminateCurrentTask() == 1)");
    // Both ends count: the error of the cancelled task and the completion of the next.
    ASSERT_TRUE(pumpUntilFinished(2));
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"error 6 slow.bin slow", "downloaded next.bin next",
                                        "processed next.bin  next", "completed next.bin next"}));
    EXPECT_EQ(readFile(workDir() + "slow.bin"), "older");
    // next.bin and the older slow.bin are the whole content, so the cancelled transfer has removed
    // what it had written so far.
    EXPECT_EQ(test_support::listFiles(workDir()), (std::vector<std::string>{"next.bin", "slow.bin"}));
}

TEST_F(DownloadTransfer, CancellingPendingTasksByNameFetchesNothingForThem) {
    // Runs for about a second (ten pieces, 100 ms apart), which keeps the tasks behind it pending
    // while the script cancels them.
    ASSERT_EQ(submit(server().url("/slow/50000/100"), "a", "", 1, "", "a"), 0);
    // This task and the next share the name "b" but differ in file and URL: one call by name has
    // to end both.
    ASSERT_EQ(submit(server().url("/bytes/10"), "b1", "", 1, "", "b"), 0);
    ASSERT_EQ(submit(server().url("/bytes/20"), "b2", "", 1, "", "b"), 0);
    ASSERT_EQ(submit(server().url("/bytes/30"), "c", "", 1, "", "c"), 0);
    // A nil name is answered with -1 and cancels nothing, as a and c completing below shows.
    lua("assert(dl:terminateTask('b') == 1); assert(dl:terminateTask(nil) == -1)");
    ASSERT_TRUE(pumpUntilFinished(4));
    // The errors of b1 and b2 come after a's completion and before c's events. A cancelled pending
    // task is thus reported in its turn in the queue, not at the moment of the call.
    EXPECT_EQ(
        eventsWithoutProgress(),
        (std::vector<std::string>{"downloaded a a", "processed a  a", "completed a a", "error 6 b1 b",
                                  "error 6 b2 b", "downloaded c c", "processed c  c", "completed c c"}));
    // The paths /bytes/10 and /bytes/20 are absent: the cancelled tasks never reached the server.
    EXPECT_EQ(server().requests(), (std::vector<std::string>{"/slow/50000/100", "/bytes/30"}));
}

TEST_F(DownloadTransfer, CancellingAllTasksEndsEachWithCodeSix) {
    ASSERT_EQ(submit(server().url("/slow/100000/300"), "a", "", 1, "", "a"), 0);
    ASSERT_EQ(submit(server().url("/bytes/10"), "b", "", 1, "", "b"), 0);
    ASSERT_EQ(submit(server().url("/bytes/10"), "c", "", 1, "", "c"), 0);
    // Without this wait, a could be cancelled before it had sent its request, and the check of the
    // request log below would find the log empty.
    ASSERT_TRUE(server().waitForRequest("/slow/100000/300", seconds(10)));
    // One call covers both the running task and the two pending ones. All three end with code 6,
    // in submission order.
    lua("assert(dl:terminateAllTask() == 1)");
    ASSERT_TRUE(pumpUntilFinished(3));
    EXPECT_EQ(eventsWithoutProgress(),
              (std::vector<std::string>{"error 6 a a", "error 6 b b", "error 6 c c"}));
    EXPECT_EQ(server().requests(), std::vector<std::string>{"/slow/100000/300"});
    EXPECT_TRUE(test_support::listFiles(workDir()).empty());
    lua("assert(dl:terminateCurrentTask() == -1)");  // nothing running any more
}

TEST_F(DownloadTransfer, StopAtExitAbortsARunningTransferPromptly) {
    ASSERT_EQ(submit(server().url("/silent"), "s.bin", "", 1, "", "s"), 0);
    ASSERT_EQ(submit(server().url("/bytes/10"), "p.bin", "", 1, "", "p"), 0);
    // The transfer has to be waiting on the server already, or the stop would be timed against a
    // task that had not begun.
    ASSERT_TRUE(server().waitForRequest("/silent", seconds(10)));
    const auto start = steady_clock::now();
    // Left alone, the silent transfer would end by itself after about five seconds. Returning
    // within one second therefore proves that the stop interrupts it and does not wait it out.
    CDownLoad::destroyInstance();
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    // The pending task must not be started while the service shuts down.
    EXPECT_EQ(server().requests(), std::vector<std::string>{"/silent"});
    EXPECT_TRUE(test_support::listFiles(workDir()).empty());
    // Deliveries still queued for the stopped service are dropped harmlessly.
    pumpUntil([] { return false; }, milliseconds(50));
    // Stopping the service gives no events, unlike terminateAllTask, which reports code 6 for each
    // task.
    EXPECT_TRUE(events().empty());
}

TEST_F(DownloadTransfer, StopAtExitAlsoAbortsATaskWithoutAName) {
    // The last argument is the task's name, empty here. The stop has to reach the running task
    // without relying on a name to find it.
    ASSERT_EQ(submit(server().url("/silent"), "s.bin", "", 1, "", ""), 0);
    ASSERT_TRUE(server().waitForRequest("/silent", seconds(10)));
    const auto start = steady_clock::now();
    CDownLoad::destroyInstance();
    EXPECT_LT(steady_clock::now() - start, seconds(1));
}

TEST_F(DownloadTransfer, ProgressIsThrottledAndEndsWithExactCounts) {
    // Ten pieces 250 ms apart: about 2.5 s of transfer.
    ASSERT_EQ(submit(server().url("/slow/200000/250"), "p.bin", "", 1, "", "t", "extra text"), 0);
    std::vector<steady_clock::time_point> arrivals;
    size_t seen = 0;
    ASSERT_TRUE(pumpUntil([&] {
        auto now = events();
        for (; seen < now.size(); ++seen)
            if (now[seen].rfind("progress ", 0) == 0) arrivals.push_back(steady_clock::now());
        return finishedCount() == 1;
    }));
    std::vector<std::string> progress;
    for (const std::string& line : events())
        if (line.rfind("progress ", 0) == 0) progress.push_back(line);
    ASSERT_GE(progress.size(), 2u);
    // Over 2.5 s, one line per 500 ms makes five, and the final counts make six. The bound of
    // eight leaves room for a slow machine.
    EXPECT_LE(progress.size(), 8u);  // at most one per 500 ms, plus the final counts
    for (const std::string& line : progress) {
        // rfind with position 0 can match at the very start only, so this is a test for a prefix.
        // The first number is the expected size and the second the bytes received so far.
        EXPECT_EQ(line.rfind("progress 200000 ", 0), 0u) << line;
        // The extra text of the submission closes each progress line, after file and name.
        EXPECT_NE(line.find(" p.bin t extra text"), std::string::npos) << line;
    }
    // The last line has to show the full size even if less than 500 ms have passed since the one
    // before it.
    EXPECT_EQ(progress.back(), "progress 200000 200000 p.bin t extra text");
    const auto all = events();
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
              (std::vector<std::string>{"downloaded p.bin t", "processed p.bin  t", "completed p.bin t"}));
    // Index -4 is the line just before the three checked above, so the final counts come directly
    // before "downloaded", with nothing between.
    EXPECT_EQ(all.end()[-4], progress.back());
}

TEST_F(DownloadTransfer, ShortTransferGivesNoProgressAtAll) {
    ASSERT_EQ(submit(server().url("/bytes/1000"), "a", "", 1, "", "a"), 0);
    ASSERT_EQ(submit(server().url("/bytes/1000"), "b", "", 1, "", "b"), 0);
    ASSERT_TRUE(pumpUntilFinished(2));
    // A transfer that ends within the first interval does not even report its final counts. With
    // two tasks in a row, the time spent on the first must not count for the second either.
    for (const std::string& line : events()) EXPECT_NE(line.rfind("progress", 0), 0u) << line;
}

TEST_F(DownloadTransfer, SizesOfTwoGibibytesAndMoreReachLuaExactly) {
    // The server announces 3000000000 bytes, sends a few over a second, then hangs up.
    ASSERT_EQ(submit(server().url("/announce/3000000000/4000/150"), "big.bin", "", 1, "", "big"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    const auto all = events();
    ASSERT_GE(all.size(), 2u);
    // 3000000000 is above 2147483647, the largest signed 32-bit value; cut to 32 bits it would
    // arrive as -1294967296. The progress line has to carry it unchanged.
    EXPECT_EQ(all.front().rfind("progress 3000000000 ", 0), 0u) << all.front();
    // Fewer bytes came than were announced, so the task ends as a failed transfer, not as a short
    // success.
    EXPECT_EQ(all.back(), "error 1 big.bin big");
}

TEST_F(DownloadTransfer, TasksRunWithoutHandlersAndTheRunningQueueEmpties) {
    CDownLoad::destroyInstance();  // a fresh service with no handlers
    // The script's dl still refers to the service just destroyed and has to be fetched again.
    lua("dl = CDownLoad:getInstance()");
    ASSERT_EQ(submit(server().url("/bytes/10"), "a", "", 1, "", "a"), 0);
    ASSERT_EQ(submit(server().url("/status/404"), "b", "", 1, "", "b"), 0);
    // With no handlers there are no events to count, so the test watches the request log and the
    // running count. Both are needed: the count may be 0 before the first task starts or between
    // the two.
    EXPECT_TRUE(pumpUntil([&] {
        return server().requests().size() == 2 && CDownLoad::getInstance()->runningTaskCount() == 0;
    }));
    EXPECT_TRUE(test_support::fileExists(workDir() + "a"));
    EXPECT_TRUE(events().empty());
}

}  // namespace

namespace {

TEST_F(DownloadTransfer, TemporariesOfDeadProcessesGoOnTheNextDownloadIntoTheirFolder) {
    // The parent of the test process outlives the test, so its id stands for a process that is
    // still alive.
    const std::string dead = std::to_string(dltest::deadPid()), live = std::to_string(getppid());
    const std::vector<std::string> kept = {
        "d/f.bin.part-" + live + "-0",      // its process may still be writing it
        "d/f.bin.part-x-1",                 // not a temporary name
        "d/f.bin.part-" + dead + "-",       // not a temporary name either
        "e/other.bin.part-" + dead + "-1",  // in a folder nothing is downloaded into
    };
    for (const std::string& name : kept) test_support::writeFile(workDir() + name, "kept");
    // A temporary is named after its target, then ".part-", the process id and a number. Here the
    // process is dead and the name complete, so the file has to go, whatever the number: 0 here,
    // 17 in the next line.
    test_support::writeFile(workDir() + "d/f.bin.part-" + dead + "-0", "stale");
    test_support::writeFile(workDir() + "d/f.bin.part-" + dead + "-17", "stale");
    // Removed too, although f.bin is what gets downloaded: the clean-up covers the whole folder of
    // the target, not just the target's own temporaries.
    test_support::writeFile(workDir() + "d/other.bin.part-" + dead + "-1", "stale");  // another target's

    ASSERT_EQ(submit(server().url("/bytes/100"), "f.bin", "d/", 1, "", "t"), 0);
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(events().back(), "completed f.bin t");
    // What may remain is the kept files and the new download; the three stale ones must be missing
    // from the list. It is sorted below because listFiles returns its paths sorted.
    std::vector<std::string> expected = kept;
    expected.push_back("d/f.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test_support::listFiles(workDir()), expected);
}

// Links that already stand in the work directory: a target through one that
// leads out of it (at any level, or as the target itself) is refused like a
// ".." before anything is fetched or made; one that stays inside is followed.
TEST_F(DownloadTransfer, TargetsThroughLinksLeavingTheWorkDirectoryFailWithCodeTwo) {
    test_support::TempDir outside;
    // Both the "lnk/" and the "final" case lead to this file, so a download written through a link
    // would change its content.
    test_support::writeFile(outside.path() + "victim", "untouched");
    // The dangling link points to a file that does not exist. A check that follows links and asks
    // whether the target exists finds nothing there, so the link itself has to be examined.
    const struct {
        std::string destination, link;
    } links[] = {
        {dltest::fromSibling(outside.path()), "lnk"},
        {outside.path(), "sub/deep"},
        {outside.path() + "victim", "final"},
        {outside.path() + "new.bin", "dangling"},
        {outside.path(), "tmp_update"},
    };
    // The folder has to exist before the loop, which puts the link sub/deep into it.
    ASSERT_EQ(mkdir((workDir() + "sub").c_str(), 0777), 0);
    for (const auto& l : links)
        ASSERT_EQ(symlink(l.destination.c_str(), (workDir() + l.link).c_str()), 0) << l.link;
    // The folder part may come in dir or in file: "lnk/" with "x.txt" and "" with "lnk/x.txt" name
    // the same target, and both are refused. In "lnk/new/" the last folder does not exist yet, so
    // the link above it has to be noticed before any folder is made.
    const struct {
        const char* file;
        const char* dir;
        int type;
        const char* mark;
    } cases[] = {
        {"x.txt", "lnk/", 1, ""},  {"lnk/x.txt", "", 1, ""},      {"x.txt", "lnk/new/", 1, ""},
        {"victim", "lnk/", 1, ""}, {"x.txt", "sub/deep/", 1, ""}, {"final", "", 1, ""},
        {"dangling", "", 1, ""},   {"u.zip", "", 0, "ucp"},  // the staging file of an update
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + c.file);
        // Empties the script's record for each case. Otherwise the previous case's end would
        // satisfy the wait for one finished task at once.
        lua("events = {}");
        ASSERT_EQ(submit(server().url("/bytes/10"), c.file, c.dir, c.type, c.mark, "t"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
        EXPECT_EQ(events(), std::vector<std::string>{std::string("error 2 ") + c.file + " t"});
    }
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(test_support::listFiles(outside.path()), std::vector<std::string>{"victim"});
    // Checked by itself because listFiles leaves out folders: an empty "new" made through the link
    // would not show in the list above.
    EXPECT_FALSE(fileExists(outside.path() + "new"));
    EXPECT_EQ(readFile(outside.path() + "victim"), "untouched");
}

TEST_F(DownloadTransfer, LinksThatStayInsideTheWorkDirectoryAreFollowed) {
    // Also creates the folder "real", which the links below point to.
    test_support::writeFile(workDir() + "real/old.txt", "old");
    ASSERT_EQ(symlink("real", (workDir() + "in").c_str()), 0);
    ASSERT_EQ(symlink((workDir() + "real").c_str(), (workDir() + "abs").c_str()), 0);
    // Leads from real/ back to the work directory itself: upwards, yet not out of it.
    ASSERT_EQ(symlink("..", (workDir() + "real/up").c_str()), 0);
    // For the last case, in/ leads to real/ and real/up to its parent, so "in/up/c.bin" ends as
    // c.bin directly in the work directory. The second case also needs the folder "new" made
    // behind a link given as an absolute path.
    const struct {
        const char* file;
        const char* dir;
        const char* lands;  // where the file is, under the work directory
    } cases[] = {
        {"a.bin", "in/", "real/a.bin"},
        {"b.bin", "abs/new/", "real/new/b.bin"},
        {"c.bin", "in/up/", "c.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lands);
        lua("events = {}");
        ASSERT_EQ(submit(server().url("/bytes/10"), c.file, c.dir, 1, "", "t"), 0);
        ASSERT_TRUE(pumpUntilFinished(1));
        EXPECT_EQ(eventsWithoutProgress().back(), std::string("completed ") + c.file + " t");
        // Read by the real path and not through the link, which shows that the links were followed
        // and not replaced by folders.
        EXPECT_EQ(readFile(workDir() + c.lands), patternBytes(10));
    }
}

// A script that destroys the file utilities while a transfer runs: the worker
// may hold the old object, which stays valid, and the download completes.
TEST_F(DownloadTransfer, DestroyingTheFileUtilsMeanwhileLetsTheDownloadComplete) {
    ASSERT_EQ(submit(server().url("/slow/10000/40"), "s.bin", "", 1, "", "t"), 0);
    // The transfer lasts about 0.4 s (ten pieces, 40 ms apart), so a pause of 100 ms puts the
    // destruction in the middle of it.
    std::this_thread::sleep_for(milliseconds(100));
    // The script's old handle must turn null, while the next getInstance gives a working object
    // again.
    lua("local old = cc.FileUtils:getInstance() cc.FileUtils:destroyInstance() "
        "assert(tolua.isnull(old) and cc.FileUtils:getInstance():isDirectoryExist('.'))");
    ASSERT_TRUE(pumpUntilFinished(1));
    EXPECT_EQ(eventsWithoutProgress().back(), "completed s.bin t");
    EXPECT_EQ(readFile(workDir() + "s.bin"), patternBytes(10000));
}

}  // namespace
