/*
 * Checks the path rules of downloads, first on plain strings and then on real directories. The
 * string tests cover which relative paths are refused and how lists are split. The link tests
 * build a work directory whose symbolic links lead inside, outside or nowhere, and expect
 * FileUtils to judge a path by where it really ends. The last test covers the sweep of leftover
 * temporary files, which depends on whether the process named in the file name still runs.
 */
#include <algorithm>

#include <unistd.h>

#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/DownloadPaths.h"
#include "engine/platform/FileUtils.h"

using download::makeDirectories;
using download::splitString;
using download::staysInside;
using download::withForwardSlashes;

// The rule works on whole segments: "..x" and "x.." merely contain dots and pass, while a segment
// that is exactly ".." is refused wherever it stands. Nothing is cancelled out, so "a/../b" is
// refused although it would end up inside.
TEST(DownloadPaths, StaysInsideRefusesAbsoluteAndParentSegments) {
    const struct {
        const char* relative;
        bool inside;
    } cases[] = {
        {"f.bin", true},      {"a/b/f.bin", true}, {"", true},    {"a/", true},           {"..x/f", true},
        {"a/x../f", true},    {"./f", true},       {"...", true}, {"/etc/passwd", false}, {"../f", false},
        {"a/../../f", false}, {"a/..", false},     {"..", false}, {"a/../b", false},      {"//f", false},
    };
    for (const auto& c : cases) EXPECT_EQ(staysInside(c.relative), c.inside) << c.relative;
    // Backslashes are separators too once normalised.
    EXPECT_FALSE(staysInside(withForwardSlashes("a\\..\\..\\f")));
    // Normalised this is "/f", an absolute path.
    EXPECT_FALSE(staysInside(withForwardSlashes("\\f")));
}

// Each separator closes a part, even an empty one, and what follows the last separator counts only
// if it is not empty. So "|" gives one empty part and "" gives none.
TEST(DownloadPaths, SplitKeepsInnerEmptyPartsButNoTrailingOne) {
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"exe|shd", {"exe", "shd"}},
        {"|exe", {"", "exe"}},
        {"exe||shd", {"exe", "", "shd"}},
        {"exe|", {"exe"}},
        {"|", {""}},
        {"", {}},
        {"exe", {"exe"}},
    };
    for (const auto& c : cases) {
        // New for each row, so the result does not depend on whether splitString clears the vector
        // or appends to it.
        std::vector<std::string> parts;
        splitString(c.text, '|', parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::vector<std::string> parts;
    // A zero separator gives no parts at all, not even the whole text as one.
    splitString("a|b", '\0', parts);
    EXPECT_TRUE(parts.empty());
}

TEST(DownloadPaths, MakeDirectoriesCreatesParentsButNotTheFileName) {
    test_support::TempDir dir;
    EXPECT_EQ(makeDirectories(""), -1);
    // The backslash counts as a separator, so a, b and c become three nested directories. The text
    // after the last slash is taken as a file name and is not created.
    EXPECT_EQ(makeDirectories(dir.path() + "a\\b/c/file.bin"), 1);
    EXPECT_TRUE(test_support::fileExists(dir.path() + "a/b/c"));
    EXPECT_FALSE(test_support::fileExists(dir.path() + "a/b/c/file.bin"));
    EXPECT_EQ(makeDirectories(dir.path() + "a/b/"), 1);  // all there already

    test_support::writeFile(dir.path() + "plain", "x");
    // "plain" is a regular file, so no directory can be made below it and the call reports
    // failure.
    EXPECT_EQ(makeDirectories(dir.path() + "plain/sub/f"), -1);
}

// A work directory with links of every kind, and a directory beside it that
// no path may reach through them.
class DownloadPathLinks : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::writeFile(outside.path() + "victim", "untouched");
        // Must come before the links, because two of them are placed in "sub" and symlink() does
        // not create directories.
        test_support::writeFile(work.path() + "sub/f", "inside");
        // Of the form "../<name>/", which is right for a link directly in the work directory. A
        // link in "sub" starts one level deeper and needs one more "../" in front.
        const std::string away = dltest::fromSibling(outside.path());
        const struct {
            std::string destination, link;
        } links[] = {
            {"sub", "in"},                              // stays inside
            {work.path() + "sub", "abs"},               // stays inside, written absolute
            {".", "self"},                              // the work directory itself
            {"..", "sub/up"},                           // back up to the work directory
            {"../" + away, "sub/upup"},                 // one level further: outside
            {away, "rel"},                              // outside, written relative
            {outside.path(), "out"},                    // outside, written absolute
            {outside.path() + "victim", "final"},       // a file outside
            {outside.path() + "missing/", "dangling"},  // leads nowhere (yet)
            {"loop", "loop"},                           // never resolves
        };
        // symlink() stores the destination as text without checking it, so the dangling and
        // looping links can be created too. A relative destination is resolved from the directory
        // that holds the link, which is why ".." in "sub/up" means the work directory.
        for (const auto& l : links)
            ASSERT_EQ(symlink(l.destination.c_str(), (work.path() + l.link).c_str()), 0) << l.link;
    }
    test_support::TempDir work, outside;
};

// Missing levels are fine as long as the existing part stays inside, as in "sub/new/f". A link in
// last place is followed as well, so "out" and "final" are refused. "dangling" is refused for
// where it points although nothing is there, and "loop/f" because it can never be resolved.
TEST_F(DownloadPathLinks, LandsInsideResolvesEveryLinkOnTheWay) {
    const struct {
        const char* relative;
        bool inside;
    } cases[] = {
        {"", true},
        {"f", true},
        {"sub/f", true},
        {"sub/new/f", true},
        {"in", true},
        {"in/f", true},
        {"in/new/deep/f", true},
        {"abs/new/f", true},
        {"self/self/f", true},
        {"sub/up/f", true},
        {"in/", true},
        {"../f", false},
        {"sub/upup/f", false},
        {"rel/f", false},
        {"rel/new/deep/f", false},
        {"rel/victim", false},
        {"out", false},
        {"out/", false},
        {"final", false},
        {"dangling", false},
        {"dangling/f", false},
        {"loop/f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veng::FileUtils::landsInside(work.path(), c.relative), c.inside) << c.relative;
    // Below a work directory that is not there yet, nothing can lead away.
    EXPECT_TRUE(veng::FileUtils::landsInside(work.path() + "missing/", "a/f"));
}

TEST_F(DownloadPathLinks, MakeDirectoriesInsideStopsAtALevelThatLeads) {
    // "in" leads to "sub", so the new directories appear there, as the next check shows.
    EXPECT_EQ(veng::FileUtils::makeDirectoriesInside(work.path(), "in/a/b/f"), 1);
    EXPECT_TRUE(test_support::fileExists(work.path() + "sub/a/b"));
    // The base directory "fresh/" does not exist yet and is created along with "x".
    EXPECT_EQ(veng::FileUtils::makeDirectoriesInside(work.path() + "fresh/", "x/f"), 1);
    EXPECT_TRUE(test_support::fileExists(work.path() + "fresh/x"));

    // Each of these would create a directory "a" outside if the link were followed.
    for (const char* relative : {"rel/a/f", "out/a/", "sub/upup/a/f"})
        EXPECT_EQ(veng::FileUtils::makeDirectoriesInside(work.path(), relative), -1) << relative;
    EXPECT_EQ(test_support::listFiles(outside.path()), std::vector<std::string>{"victim"});
    // listFiles names files but not bare directories, so a stray directory has to be looked for
    // separately.
    EXPECT_FALSE(test_support::fileExists(outside.path() + "a"));
}

TEST(DownloadPaths, StaleTemporariesOfAFolderGoWhicheverFileTheyWereForOnlyWhenTheirProcessIsGone) {
    test_support::TempDir dir;
    const std::string dead = std::to_string(dltest::deadPid()), live = std::to_string(getpid());
    const std::vector<std::string> stale = {
        "a.bin.part-" + dead + "-0", "a.bin.part-" + dead + "-12",
        "b.bin.part-" + dead + "-1",                      // another file's: the folder is swept whole
        "a.bin.part-" + dead + "-0.part-" + dead + "-1",  // a temporary of "a.bin.part-<pid>-0"
    };
    const std::vector<std::string> kept = {
        "a.bin.part-" + live + "-0",   // its process is running
        "a.bin.part-" + dead + "-",    // not a temporary name
        "a.bin.part--3",               // nor this
        "a.bin.part-" + dead + "-0x",  // nor this
        "a.bin.part-1234567890-1",     // no pid has ten digits
    };
    for (const std::string& name : stale) test_support::writeFile(dir.path() + name, "stale");
    for (const std::string& name : kept) test_support::writeFile(dir.path() + name, "kept");
    // Shows that the sweep does not descend: this name is stale too, but lies one folder down.
    test_support::writeFile(dir.path() + "sub/c.bin.part-" + dead + "-0", "another folder");

    download::StaleTemporaries sweep;
    // "a.bin" itself does not exist; the path serves to name the folder.
    sweep.removeBeside(dir.path() + "a.bin");
    std::vector<std::string> expected = kept;
    expected.push_back("sub/c.bin.part-" + dead + "-0");  // a folder nothing is written into
    // The expected names must be in the same order as the listing, since vectors are compared
    // element by element.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test_support::listFiles(dir.path()), expected);

    // A folder is read once per sweep: what turns up later stays until the next.
    const std::string later = "d.bin.part-" + dead + "-5";
    test_support::writeFile(dir.path() + later, "stale");
    // Another file but the same folder, which this object has already read, so the new leftover is
    // not noticed.
    sweep.removeBeside(dir.path() + "d.bin");
    EXPECT_TRUE(test_support::fileExists(dir.path() + later));
    // Starts a sweep of its own, so it reads the folder again and finds the late file.
    download::removeStaleTemporaries(dir.path() + "e.bin");
    EXPECT_FALSE(test_support::fileExists(dir.path() + later));
}
