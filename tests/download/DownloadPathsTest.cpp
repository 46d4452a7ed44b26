#include <gtest/gtest.h>

#include "DownloadTestSupport.h"
#include "download/DownloadPaths.h"

using download::makeDirectories;
using download::splitString;
using download::staysInside;
using download::withForwardSlashes;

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
    EXPECT_FALSE(staysInside(withForwardSlashes("\\f")));
}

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
        std::vector<std::string> parts;
        splitString(c.text, '|', parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
    std::vector<std::string> parts;
    splitString("a|b", '\0', parts);
    EXPECT_TRUE(parts.empty());
}

TEST(DownloadPaths, MakeDirectoriesCreatesParentsButNotTheFileName) {
    dltest::TempDir dir;
    EXPECT_EQ(makeDirectories(""), -1);
    EXPECT_EQ(makeDirectories(dir.path() + "a\\b/c/file.bin"), 1);
    EXPECT_TRUE(dltest::fileExists(dir.path() + "a/b/c"));
    EXPECT_FALSE(dltest::fileExists(dir.path() + "a/b/c/file.bin"));
    EXPECT_EQ(makeDirectories(dir.path() + "a/b/"), 1);  // all there already

    dltest::writeFile(dir.path() + "plain", "x");
    EXPECT_EQ(makeDirectories(dir.path() + "plain/sub/f"), -1);
}
