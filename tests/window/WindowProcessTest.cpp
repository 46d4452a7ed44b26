// The real executable with a display: its window as the X server sees it,
// and a screenshot of it.
#include "PrivateDisplay.h"
#include "WindowManagerPart.h"
#include "WindowTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ClientProcess.h"

#include <gtest/gtest.h>

#include <functional>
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
    SKIP_WITHOUT_XVFB_AND_XDOTOOL();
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

    const std::string id = clientWindow(x, client, 60s);
    ASSERT_FALSE(id.empty()) << client.output();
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

namespace {

// A client whose node moves and whose timer ticks every frame, printing the
// frame's time and the node's place, and the window messages of size (with
// whether the window reads minimised) and close; on a display of the test's
// own, whose window manager the test plays.
class MinimisedClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_XVFB_AND_XDOTOOL();
        ASSERT_FALSE(x.name().empty());
        manager = std::make_unique<WindowManagerPart>(x.name());
        ASSERT_TRUE(manager->connected());
        apptest::writeFile(
            work.file("platform/main.lua"),
            "local module = WindModule:getInstance()\n"
            "module:regWndPro(function(m, w)\n"
            "  if m == 0x0005 then release_print('size ' .. w .. ' ' .. module:isWindowMinix())\n"
            "  elseif m == 0x0010 then release_print('close') end\n"
            "end)\n"
            "local scene, node = cc.Scene:create(), cc.Node:create()\n"
            "scene:addChild(node)\n"
            "node:runAction(cc.RepeatForever:create(cc.MoveBy:create(1, {x = 60, y = 0})))\n"
            "cc.Director:getInstance():runWithScene(scene)\n"
            "cc.Director:getInstance():getScheduler():scheduleScriptFunc(function(dt)\n"
            "  release_print(string.format('tick %.6f %.3f', dt, node:getPositionX()))\n"
            "end, 0, false)\n"
            "release_print('ready')\n");
        client = std::make_unique<ClientProcess>(work.path(), lock.path(),
                                                 ClientLaunch{"run", kClientBinary, x.name()});
        ASSERT_TRUE(client->started());
        ASSERT_TRUE(test_support::waitForOutput(*client, "ready", 60s)) << client->output();
        // The shell opens and titles its window before the script runs.
        const std::string found = clientWindow(x, *client, 60s);
        window = std::strtoul(found.c_str(), nullptr, 10);
        ASSERT_NE(window, 0u) << client->output();
    }

    // What the script printed, line by line.
    std::vector<std::string> lines() const { return printedLines(client->output()); }
    static std::vector<std::string> printedLines(const std::string& output) {
        static const std::string kPrinted = "[LUA-print] ";
        std::vector<std::string> out;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(kPrinted, 0) == 0) out.push_back(line.substr(kPrinted.size()));
        return out;
    }
    // The index of the first line from `from` on that starts with `start`;
    // -1 when none does, or `from` is -1 (a line not found before).
    int find(const std::vector<std::string>& all, const std::string& start, int from = 0) const {
        if (from < 0) return -1;
        for (int i = from; i < static_cast<int>(all.size()); ++i)
            if (all[i].rfind(start, 0) == 0) return i;
        return -1;
    }
    // Waits until `holds` of the printed lines; false when the client ends
    // first or a minute passes.
    bool printed(const std::function<bool(const std::vector<std::string>&)>& holds) {
        return test_support::waitForOutput(
            *client, [&](const std::string& output) { return holds(printedLines(output)); }, 60s);
    }

    PrivateDisplay x;
    std::unique_ptr<WindowManagerPart> manager;
    apptest::TempDir work, lock;
    std::unique_ptr<ClientProcess> client;
    unsigned long window = 0;
};

// The frame's time and the node's place a tick line prints.
void readTick(const std::string& line, double& seconds, std::string& place) {
    std::istringstream in(line.substr(5));
    in >> seconds >> place;
}

// Minimised, the client stops its frames and hears WM_SIZE 1; restored, it
// hears WM_SIZE 0 and its frames start again where they stopped: the first
// has no time, so the node does not jump.
TEST_F(MinimisedClientTest, AMinimisedClientComesBackWhereItStopped) {
    ASSERT_TRUE(printed([&](const auto& all) {
        int ticks = 0;
        for (const std::string& line : all) ticks += line.rfind("tick", 0) == 0;
        return ticks >= 3;
    })) << client->output();
    manager->setMinimised(window, true);
    ASSERT_TRUE(printed([&](const auto& all) { return find(all, "size 1 1") >= 0; })) << client->output();
    // A few frame intervals with the window minimised: no frame runs.
    std::this_thread::sleep_for(300ms);
    manager->setMinimised(window, false);
    ASSERT_TRUE(printed([&](const auto& all) {
        const int restored = find(all, "size 0", find(all, "size 1 1"));
        // Three ticks after it: the two read below are whole lines.
        const int first = find(all, "tick", restored);
        const int second = first < 0 ? -1 : find(all, "tick", first + 1);
        return second >= 0 && find(all, "tick", second + 1) >= 0;
    })) << client->output();

    const std::vector<std::string> all = lines();
    const int minimised = find(all, "size 1 1");
    const int restored = find(all, "size 0", minimised);
    EXPECT_EQ(all[restored], "size 0 0");
    EXPECT_EQ(find(all, "tick", minimised), find(all, "tick", restored)) << "no frame while minimised";
    int lastBefore = -1;
    for (int i = 0; i < minimised; ++i)
        if (all[i].rfind("tick", 0) == 0) lastBefore = i;
    ASSERT_GE(lastBefore, 0);
    double before = -1, first = -1, second = -1;
    std::string placeBefore, placeFirst, placeSecond;
    readTick(all[lastBefore], before, placeBefore);
    const int firstAfter = find(all, "tick", restored);
    readTick(all[firstAfter], first, placeFirst);
    readTick(all[find(all, "tick", firstAfter + 1)], second, placeSecond);
    EXPECT_EQ(first, 0.0) << all[firstAfter];
    EXPECT_EQ(placeFirst, placeBefore) << "the node stays where the frames stopped";
    EXPECT_GT(second, 0.0) << "the frames after the first take their time again";

    client->signal(SIGTERM);
    ASSERT_TRUE(client->waitExit(60s));
    EXPECT_TRUE(client->exitedNormally()) << client->output();
    EXPECT_EQ(client->exitCode(), 0);
}

// Closed while minimised, the client hears WM_CLOSE and ends as it does
// otherwise.
TEST_F(MinimisedClientTest, AClientClosedWhileMinimisedEnds) {
    manager->setMinimised(window, true);
    ASSERT_TRUE(printed([&](const auto& all) { return find(all, "size 1 1") >= 0; })) << client->output();
    manager->askToClose(window);
    ASSERT_TRUE(client->waitExit(60s)) << client->output();
    EXPECT_TRUE(client->exitedNormally()) << client->output();
    EXPECT_EQ(client->exitCode(), 0);
    const std::vector<std::string> all = lines();
    EXPECT_GE(find(all, "close", find(all, "size 1 1")), 0) << client->output();
}

}  // namespace
