// The transfer on its own, with no service, queue or Lua: a body into
// memory and into a file, a failure keeping the older file, a cancellation
// woken from another thread, and the progress throttle.
#include <atomic>
#include <chrono>
#include <thread>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/Files.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "download/HttpTransfer.h"
#include "download/ProgressThrottle.h"

using namespace std::chrono;
using download::HttpTransfer;
using Outcome = download::HttpTransfer::Outcome;

namespace {

// Runs single transfers against a loopback server and checks the outcome together with what
// reached the writer or the disk. Each test builds an HttpTransfer for one URL and calls fetch or
// fetchToFile, which blocks until the transfer is over; only the cancellation test needs a second
// thread. The curl library is set up once for the suite, before its first transfer. The server is
// declared after the directories because it is started with the path of one and has to stop before
// they are removed. The throttle is tested apart, with times passed in as plain numbers.
class HttpTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }
    test_support::TempDir work, served;
    test_support::HttpTestServer server{served.path()};
};

TEST_F(HttpTransferTest, BodyIntoMemoryThroughRedirects) {
    HttpTransfer transfer(server.url("/redirect/3/bytes/70000"));
    std::string body;
    // The writer may be called many times with pieces of the body, so it appends. Returning true
    // lets the transfer go on; the next test returns false.
    ASSERT_EQ(transfer.fetch([&](const char* data, size_t size) {
        body.append(data, size);
        return true;
    }),
              Outcome::Done);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 bytes.
    EXPECT_TRUE(body == test_support::patternBytes(70000));
    EXPECT_EQ(transfer.received(), 70000);
    EXPECT_EQ(transfer.expected(), 70000);
}

TEST_F(HttpTransferTest, AWriterThatRefusesFailsTheTransfer) {
    HttpTransfer transfer(server.url("/bytes/70000"));
    EXPECT_EQ(transfer.fetch([](const char*, size_t) { return false; }), Outcome::Failed);
}

TEST_F(HttpTransferTest, AFileIsReplacedOnlyBySuccess) {
    const std::string target = work.path() + "f.bin";
    test_support::writeFile(target, "older");
    // The failures come first, while the older content still stands; the success comes last
    // because it replaces that content.
    const struct {
        const char* path;
        Outcome outcome;
        std::string content;
    } cases[] = {
        {"/status/404", Outcome::Failed, "older"},
        {"/cut/100000", Outcome::Failed, "older"},
        {"/bytes/5000", Outcome::Done, test_support::patternBytes(5000)},
    };
    for (const auto& c : cases) {
        HttpTransfer transfer(server.url(c.path));
        EXPECT_EQ(transfer.fetchToFile(target), c.outcome) << c.path;
        EXPECT_TRUE(test_support::readFile(target) == c.content) << c.path;
        EXPECT_EQ(test_support::listFiles(work.path()), std::vector<std::string>{"f.bin"}) << c.path;
    }
    HttpTransfer transfer(server.url("/bytes/10"));
    // The transfer does not create the missing folder, and reports this by an outcome of its own,
    // apart from Failed.
    EXPECT_EQ(transfer.fetchToFile(work.path() + "missing/f.bin"), Outcome::LocalFileFailed);
}

TEST_F(HttpTransferTest, ACancellationWakesASilentTransfer) {
    HttpTransfer transfer(server.url("/silent"));
    std::atomic<bool> cancelled{false};
    transfer.setCancelTest([&] { return cancelled.load(); });
    std::thread canceller([&] {
        ASSERT_TRUE(server.waitForRequest("/silent", seconds(10)));
        // Set before wake(), so that the transfer, once woken, finds the cancel test already true.
        cancelled = true;
        transfer.wake();
    });
    const auto start = steady_clock::now();
    EXPECT_EQ(transfer.fetchToFile(work.path() + "s.bin"), Outcome::Failed);
    canceller.join();
    EXPECT_LT(steady_clock::now() - start, seconds(4));  // well before the 5 s low-speed limit
    EXPECT_TRUE(test_support::listFiles(work.path()).empty());
}

TEST(ProgressThrottle, OneReportPerIntervalCountedAcrossQuestions) {
    download::ProgressThrottle throttle(500);
    // The first question starts the interval: from 1000, 1499 is one short and 1500 is due. That
    // report starts the next interval, so 1501 is not due and 2100, 600 later, is.
    const struct {
        int64_t now;
        bool due;
    } steps[] = {{1000, false}, {1300, false}, {1499, false}, {1500, true}, {1501, false}, {2100, true}};
    for (const auto& s : steps) EXPECT_EQ(throttle.due(s.now), s.due) << s.now;
    // Time since the last question counts for the next one until a reset.
    EXPECT_TRUE(throttle.due(5000));
    throttle.reset();
    // After the reset this question starts a new interval at 9000, so 9499, at 499, is still too
    // early.
    EXPECT_FALSE(throttle.due(9000));
    EXPECT_FALSE(throttle.due(9499));
}

}  // namespace
