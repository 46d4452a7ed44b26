/*
 * Sets hooks that catch log lines and message boxes and checks the text they receive. Each hook
 * writes to a local vector by reference, so it is taken out with nullptr before the test ends.
 */
#include "EngineTestSupport.h"

using namespace veng;

TEST(LogTest, HooksCatchLogLinesAndMessageBoxes) {
    std::vector<std::string> lines;
    setLogHook([&](const std::string& line) { lines.push_back(line); });
    veng::log("[LUA-print] %s", "1\tnil");
    veng::log("%s", std::string(3000, 'x').c_str());  // longer than the stack buffer
    setLogHook(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[LUA-print] 1\tnil");
    EXPECT_EQ(lines[1].size(), 3000u);

    std::vector<std::pair<std::string, std::string>> boxes;
    setMessageBoxHook([&](const std::string& m, const std::string& t) { boxes.emplace_back(m, t); });
    veng::MessageBox("already running", "notice");
    // Null text and a null title reach the hook as empty strings.
    veng::MessageBox(nullptr, nullptr);
    setMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string("already running"), std::string("notice")));
    EXPECT_EQ(boxes[1], std::make_pair(std::string(), std::string()));
}
