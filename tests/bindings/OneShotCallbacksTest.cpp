// Lua functions handed straight to engine operations that call back: an
// asynchronous texture load delivered at a later frame, a screen capture
// written as a PNG file (a real window under xvfb-run), a walk over named
// children, "cc.utils" and the console's commands, send and wait.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "engine/base/Console.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Hands Lua functions to engine calls and checks when, how often and with what they are called.
// The functions write their arguments through note() into the global table got, and the C++ side
// then runs frames or console lines and reads the notes back as text. got must be a global that is
// kept if it already exists, because this text is run again with every snippet and would otherwise
// wipe earlier notes. Tests that need frames must call openView first, since framesUntil uses the
// director set there.
const char* kOneShotCallbacksPrelude =
    "got = got or {}\n"
    "local function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, ...)) "
    "end\n"
    "  got[#got + 1] = table.concat(t, ' ') end\n"
    "local function named(n, name, count) for i = 1, count do local c = cc.Node:create() c:setName(name) "
    "c:setTag(i) n:addChild(c) end return n end\n" BINDINGS_TEST_STORED_FUNCTIONS;

class OneShotCallbacksTest : public bindings_test::LuaCallTest {
protected:
    OneShotCallbacksTest() : LuaCallTest(kOneShotCallbacksPrelude) {}

    // The captures are written to the case's own work directory.
    void SetUp() override {
        // The work directory is set before the base class does its own set-up, so that set-up
        // already sees it.
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
    }

    // A real window where a display is present, else headless.
    void openView(bool headless) {
        // The variable belongs to the whole process and has to be settled before the view is
        // created below. TearDown puts it back to headless, so a test that opened a real window
        // doesn't change the ones after it.
        if (headless)
            setenv("VELTRINE_HEADLESS", "1", 1);
        else
            unsetenv("VELTRINE_HEADLESS");
        director = veng::Director::getInstance();
        view = veng::GLViewImpl::createWithRect("capture", veng::Rect(0, 0, 960, 540), 1.0f);
        // ASSERT_NE can only be used in a function that returns void, so the view is handed on
        // through a member and not as a result.
        ASSERT_NE(nullptr, view);
        view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        director->replaceScene(veng::Scene::create());
    }

    void TearDown() override {
        // The director is null in tests that never opened a view. Otherwise the view is detached
        // before the base class tears down.
        if (director) director->setOpenGLView(nullptr);
        setenv("VELTRINE_HEADLESS", "1", 1);
        LuaCallTest::TearDown();
    }

    // Runs frames until `got` holds `count` notes (a bounded wait for the
    // worker threads); the stack is left as found by every frame.
    std::string framesUntil(int count) {
        // At most 500 rounds with a 2 ms pause, so a callback that never comes costs about a
        // second plus the frames themselves and can't hang the run.
        for (int frame = 0; frame < 500; ++frame) {
            if (run("return #got") == std::to_string(count)) break;
            // Delivering a callback pushes values on the Lua stack; comparing the height before
            // and after shows that each frame takes off what it put on.
            const int top = lua_gettop(L);
            director->mainLoop();
            EXPECT_EQ(top, lua_gettop(L));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Sorted because the worker threads may finish in any order. Emptying got lets the next
        // wait count from zero. If the rounds ran out, the text holds just the notes that came,
        // and the caller's comparison fails.
        return run("table.sort(got) local s = table.concat(got, '; ') got = {} return s");
    }

    test_support::TempDir work;
    veng::Director* director = nullptr;
    veng::GLViewImpl* view = nullptr;
};

// The "0" asserted from the first run shows that neither function is called inside addImageAsync
// itself. A file that can't be loaded still gets its call, with nil for the texture. The variable
// before is a global because a later run reads it; a difference of 0 in ids() shows that neither
// function is still held after its call.
TEST_F(OneShotCallbacksTest, AnAsyncTextureArrivesOnceOnALaterFrame) {
    openView(true);
    const std::string image = std::string(bindings_test::kFixtures) + "a.png";
    ASSERT_EQ("0", run("before = ids() local cache = cc.Director:getInstance():getTextureCache()\n"
                       "cache:addImageAsync('" +
                       image +
                       "', function(t, ...) "
                       "note(tolua.type(t), t:getPixelsWide(), t:getPixelsHigh(), select('#', ...)) end)\n"
                       "cache:addImageAsync('missing.png', function(t) note('missing', t) end)\n"
                       "return #got"));
    EXPECT_EQ("cc.Texture2D 32 16 0; missing nil", framesUntil(2));
    EXPECT_EQ("0, 0", run("local n = #got return n, ids() - before"));
    EXPECT_EQ(
        "cc.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was "
        "expecting 2\n",
        run("local cache = cc.Director:getInstance():getTextureCache() return err(cache.addImageAsync, "
            "cache, 'a')"));
}

TEST_F(OneShotCallbacksTest, ACaptureWritesTheWindowAsAPngFile) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    openView(false);
    ASSERT_EQ("", run("before = ids() cc.utils:captureScreen(function(...) note(...) end, 'shot.png')"));
    const std::string path = work.file("shot.png");
    // The script gave a bare file name, but the function receives the full path inside the work
    // directory.
    EXPECT_EQ("true " + path, framesUntil(1));
    EXPECT_EQ("0", run("return ids() - before"));
    // Width and height are the big-endian words at bytes 16 and 20.
    std::ifstream png(path, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 8 of chunk length and type, then two
    // words of 4. The bytes must be unsigned, or one above 127 would turn negative before the
    // shift. A width of 960 is stored as 0, 0, 3, 192, since 3 * 256 + 192 = 960.
    unsigned char header[24] = {};
    ASSERT_TRUE(png.read(reinterpret_cast<char*>(header), sizeof header));
    EXPECT_EQ(0, std::string(reinterpret_cast<char*>(header) + 1, 3).compare("PNG"));
    EXPECT_EQ(960, (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]);
    EXPECT_EQ(540, (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]);
}

// All three functions are called, each with false. The headless capture reports the full path it
// would have written, while the two refused names come back as the script gave them. The expected
// order is that of the sort: "false" before "refused", and "." before "/".
TEST_F(OneShotCallbacksTest, ACaptureWithoutWindowOrOutsideTheWorkDirectoryFails) {
    openView(true);
    ASSERT_EQ("", run("cc.utils:captureScreen(function(...) note(...) end, 'headless.png')\n"
                      "cc.utils:captureScreen(function(...) note('refused', ...) end, '../up.png')\n"
                      "cc.utils:captureScreen(function(...) note('refused', ...) end, '/tmp/abs.png')"));
    EXPECT_EQ("false " + work.path() +
                  "headless.png; refused false ../up.png; "
                  "refused false /tmp/abs.png",
              framesUntil(3));
}

// named() gives the children tags 1 to count, so the tags noted show which were visited and in
// what order. In the second case the walk stops at tag 2, and a walk over the unknown name would
// add 10 if it made a call, so 2 proves both. findChildren answers an empty table for a number or
// nil where a node belongs.
TEST_F(OneShotCallbacksTest, ChildrenByName) {
    expectTable({
        // Every match until the function answers true; the id goes after.
        {"local n = named(cc.Node:create(), 'a', 3) named(n, 'b', 1) local before = ids() local calls = {} "
         "local r = n:enumerateChildren('a', function(c) calls[#calls + 1] = c:getTag() return false end) "
         "return rawequal(r, n), table.concat(calls, ' '), ids() - before",
         "true, 1 2 3, 0"},
        {"local n = named(cc.Node:create(), 'a', 3) local calls = 0 "
         "n:enumerateChildren('a', function(c) calls = calls + 1 return c:getTag() == 2 end) "
         "n:enumerateChildren('z', function() calls = calls + 10 end) return calls",
         "2"},
        {"return err(cc.Node.enumerateChildren, cc.Node:create(), 'a')",
         "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(cc.Node.enumerateChildren, cc.Sprite, 'a', print)",
         "invalid 'self' in function 'lua_veng_Node_enumerateChildren'"},
        {"local n = named(cc.Node:create(), 'a', 2) named(n, 'b', 1) local t = cc.utils:findChildren(n, 'a') "
         "return #t, tolua.type(t[1]), t[2]:getTag(), #cc.utils:findChildren(n, 'z'), "
         "#cc.utils:findChildren(5, 'a'), #cc.utils:findChildren(nil, 'a')",
         "2, cc.Node, 2, 0, 0, 0"},
    });
}

TEST_F(OneShotCallbacksTest, ConsoleCommandsSendAndWait) {
    ASSERT_EQ("true, true", run("local c = cc.Director:getInstance():getConsole() "
                                "local r = c:addCommand({name = 'hi', help = 'h'}, function(fd, args, ...) "
                                "note(type(fd), fd, args, select('#', ...)) end) "
                                "local s = c:addCommand(5, print) return rawequal(r, c), rawequal(s, c)"));
    veng::Console* console = veng::Director::getInstance()->getConsole();
    // The first word picks the command and the rest reaches the function as one string, with its
    // double space intact. The 7 is simply passed through as the first argument. An unknown
    // command answers false.
    ASSERT_TRUE(console->runCommandLine(7, "hi abc  def"));
    EXPECT_FALSE(console->runCommandLine(7, "nothing here"));
    EXPECT_EQ("number 7 abc  def 0", run("local s = got[1] got = {} return s"));

    // A connected pair lets the test read back what the script sends. The Lua string holds a zero
    // byte in the middle, so receiving all 4 bytes shows that send goes by length and doesn't stop
    // at the zero.
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    run("local c = cc.Director:getInstance():getConsole() c:send(" + std::to_string(ends[0]) + ", 'ab\\0d')");
    char received[8] = {};
    // MSG_DONTWAIT makes a missing message fail the check at once where a plain read would block.
    EXPECT_EQ(4, recv(ends[1], received, sizeof received, MSG_DONTWAIT));
    EXPECT_EQ(std::string("ab\0d", 4), std::string(received, 4));
    close(ends[0]);
    close(ends[1]);
    // A closed connection is reported to nobody and ends nothing.
    run("local c = cc.Director:getInstance():getConsole() c:send(" + std::to_string(ends[1]) + ", 'x')");

    // The clock guards against wait blocking: zero, a negative number and a string must each
    // return without values and without a noticeable pause, so the whole table has to finish
    // within a second.
    const auto start = std::chrono::steady_clock::now();
    expectTable({
        {"local c = cc.Director:getInstance():getConsole() "
         "return select('#', c:wait(0)), select('#', c:wait('x')), select('#', c:wait(-5)), "
         "select('#', c:send('x', 'y'))",
         "0, 0, 0, 0"},
        {"local c = cc.Director:getInstance():getConsole() return err(c.wait, c)",
         "cc.Console:wait has wrong number of arguments: 0, was expecting 1"},
        {"local c = cc.Director:getInstance():getConsole() return err(c.send, c, 1)",
         "cc.Console:send has wrong number of arguments: 1, was expecting 2"},
        {"local c = cc.Director:getInstance():getConsole() return err(c.addCommand, c, {})",
         "cc.Console:addCommand has wrong number of arguments: 1, was expecting 2"},
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
