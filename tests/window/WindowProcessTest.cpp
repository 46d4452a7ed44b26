// The real executable with a display: its window as the X server sees it,
// and a screenshot of it.
#include "PrivateDisplay.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ClientProcess.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace windowtest;
using test_support::ClientLaunch;
using test_support::ClientProcess;
using test_support::kClientBinary;
using test_support::waitForFile;

TEST(WindowProcessTest, ClientWindowAsSeenByTheXServerAndAScreenshotOfIt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    apptest::TempDir work, lock;
    apptest::writeFile(work.file("platform/main.lua"),
                       "local w = WindModule:getInstance()\n"
                       "local f = io.open(CFileTools:getWorkDir() .. 'ready', 'w')\n"
                       "f:write(w:getScreenW(), ' ', w:getScreenH()) f:close()\n");

    ClientProcess client(work.path(), lock.path(), ClientLaunch{"run", kClientBinary, display});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(waitForFile(client, work.file("ready"), 60s))
        << "the client ended early: " << client.output();
    std::this_thread::sleep_for(300ms);  // a few frames drawn

    int screenW = 0, screenH = 0;
    std::sscanf(apptest::readFile(work.file("ready")).c_str(), "%d %d", &screenW, &screenH);
    // The client's window among all windows of that title on this display
    // (other tests may show theirs): the one whose _NET_WM_PID is ours.
    std::string windowId;
    const std::string tree = commandOutput("xwininfo -root -tree 2>&1");
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("0x", 0) != 0 || line.find("\"Veltrine游戏中心\"") == std::string::npos) continue;
        const std::string id = line.substr(0, line.find(' '));
        if (fieldAfter(commandOutput("xprop -id " + id + " _NET_WM_PID 2>&1"), "= ") == client.pid())
            windowId = id;
    }
    ASSERT_FALSE(windowId.empty()) << tree;
    const std::string info = commandOutput("xwininfo -id " + windowId + " 2>&1");
    EXPECT_EQ(fieldAfter(info, "Width:"), 960) << info;
    EXPECT_EQ(fieldAfter(info, "Height:"), 540) << info;
    EXPECT_EQ(fieldAfter(info, "Absolute upper-left X:"), (screenW - 960) / 2) << info;
    int expectedY = (screenH - 540) / 2 - 30;
    if (expectedY <= 0) expectedY = 5;
    EXPECT_EQ(fieldAfter(info, "Absolute upper-left Y:"), expectedY) << info;

    // No decorations asked of the window manager: the Motif hints say 0.
    const std::string hints = commandOutput("xprop -id " + windowId + " _MOTIF_WM_HINTS 2>&1");
    EXPECT_NE(hints.find("= 0x2, 0x0, 0x0"), std::string::npos) << hints;

    const std::string shot = work.file("shot.png");
    const std::string grabbed = commandOutput("import -window " + windowId + " " + shot +
                                              " 2>&1 && identify -format '%wx%h' " + shot);
    EXPECT_NE(grabbed.find("960x540"), std::string::npos) << grabbed;

    client.signal(SIGTERM);
    ASSERT_TRUE(client.waitExit(60s));
    EXPECT_TRUE(client.exitedNormally());
    EXPECT_EQ(client.exitCode(), 0);
}

TEST(WindowProcessTest, ADragFollowsThePointerMoveForMove) {
    if (!std::filesystem::exists("/usr/bin/Xvfb") || commandOutput("command -v xdotool").empty())
        GTEST_SKIP() << "Xvfb or xdotool missing (scripts/setup.sh installs both)";
    PrivateDisplay x;
    ASSERT_FALSE(x.name().empty());
    apptest::TempDir work, lock;
    // The client notes when its window procedure has seen the press and the
    // release: the drag starts from where the pointer is at the press, and
    // follows it until the release, so the test moves it only after each.
    apptest::writeFile(work.file("platform/main.lua"),
                       "local function note(name) local f = io.open(CFileTools:getWorkDir() .. name, 'w') "
                       "f:write('1') f:close() end\n"
                       "WindModule:getInstance():regWndPro(function(m) "
                       "if m == 0x201 then note('pressed') elseif m == 0x202 then note('released') end end)\n"
                       "note('ready')\n");
    ClientProcess client(work.path(), lock.path(), ClientLaunch{"run", kClientBinary, x.name()});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(waitForFile(client, work.file("ready"), 60s));

    const std::string window =
        x.run("xdotool search --sync --pid " + std::to_string(client.pid()) + " --name Veltrine");
    ASSERT_FALSE(window.empty());
    const std::string id = window.substr(0, window.find('\n'));
    auto position = [&](int& left, int& top) {
        const std::string shell = x.run("xdotool getwindowgeometry --shell " + id);
        left = fieldAfter(shell, "X=");
        top = fieldAfter(shell, "Y=");
    };
    // Waits until the window stands at (left, top); false after five seconds.
    auto reaches = [&](int left, int top) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        int l = 0, t = 0;
        for (position(l, t); l != left || t != top; position(l, t)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    };
    int left = 0, top = 0;
    position(left, top);

    // Press in the strip, two moves of the same step, release.
    x.run("xdotool mousemove " + std::to_string(left + 100) + " " + std::to_string(top + 10));
    x.run("xdotool mousedown 1");
    ASSERT_TRUE(waitForFile(client, work.file("pressed"), 60s));
    x.run("xdotool mousemove_relative 25 15");
    EXPECT_TRUE(reaches(left + 25, top + 15));
    x.run("xdotool mousemove_relative 25 15");
    EXPECT_TRUE(reaches(left + 50, top + 30)) << "the second move must move the window too";
    x.run("xdotool mouseup 1");
    ASSERT_TRUE(waitForFile(client, work.file("released"), 60s));
    x.run("xdotool mousemove_relative 40 40");
    std::this_thread::sleep_for(200ms);
    int endLeft = 0, endTop = 0;
    position(endLeft, endTop);
    EXPECT_EQ(endLeft, left + 50) << "after the release the window stays";
    EXPECT_EQ(endTop, top + 30);

    client.signal(SIGTERM);
    ASSERT_TRUE(client.waitExit(60s));
    EXPECT_TRUE(client.exitedNormally()) << client.output();
    EXPECT_EQ(client.exitCode(), 0);
}
