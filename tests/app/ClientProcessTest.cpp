// The real `veltrine` executable, started as a user would start it:
// VELTRINE_HEADLESS=1 VELTRINE_WORKDIR=<dir> veltrine, each run with its own
// work directory and lock directory.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <vector>
#include <string>
#include <thread>

namespace {

using namespace apptest;

// The tests here call this before constructing a ClientProcess, because the client looks for
// platform/main.lua in its work directory during launch. A script that returns nothing leaves the
// client running, so a test that needs it to end calls os.exit or sends a signal.
void writeMain(const apptest::TempDir& dir, const std::string& code) {
    apptest::writeFile(dir.file("platform/main.lua"), code);
}

}  // namespace

TEST(ClientProcessTest, StartScriptSeesTheClientAndEndsTheProcessWithItsStatus) {
    ASSERT_TRUE(std::filesystem::exists(kClientBinary)) << kClientBinary;
    apptest::TempDir work, lock;
    // The placeholder makes records/ exist before the client starts. The script writes
    // records/classes.txt through io.open, which creates files but not directories.
    apptest::writeFile(work.file("records/.keep"), "");
    // The archive holds a single module, and no pkgmod.lua is written anywhere else, so require
    // can only answer "from extern.pkg" by reading this package. If it fails, select(2,
    // pcall(...)) puts the error text in the report instead.
    ASSERT_TRUE(
        test_support::writeZip(work.file("extern.pkg"), {{"pkgmod.lua", "return 'from extern.pkg'"}}));
    // Each note becomes one "key=value" line, and a class that is absent shows as "nil" rather
    // than stopping the script. The data line carries a worked value through the file: 5 xor 3 is
    // 101 xor 011 = 110, so 6 is written and read back. The report is closed before os.exit so
    // that its contents are on disk when the process ends.
    writeMain(work, R"LUA(
local out = {}
local function note(k, v) out[#out + 1] = k .. "=" .. tostring(v) end
for _, n in ipairs({"WindModule", "CNetStream", "IClientSocket", "CLong", "CBitop",
                    "CGamePackge", "CFileTools", "CDownLoad", "CTools"}) do
  note(n, type(_G[n]))
end
note("ccui.RichTextUI", type(ccui and ccui.RichTextUI))
note("ccui.LabelContain", type(ccui and ccui.LabelContain))
-- "extern.pkg" was loaded before this script ran.
note("package", select(2, pcall(require, "pkgmod")))
-- The shell set the window module up before the launch ran this script.
local w = WindModule:getInstance()
note("mode", w:getWndModule())
note("title", w:isTitle())
-- Data file and bit operations work from the start script.
local f = CFileTools:new_local()
f:open("records/r.dat", true) f:writeInt(CBitop:bitxor(5, 3)) f:close()
f:open("records/r.dat", false)
note("data", f:readInt())
local file = io.open(CFileTools:getWorkDir() .. "records/classes.txt", "w")
file:write(table.concat(out, "\n"), "\n")
file:close()
release_print("start script done")
os.exit(37)
)LUA");
    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_TRUE(client.exitedNormally());
    // 37 cannot be mistaken for an ordinary shutdown, which gives 0 in the tests below, so it must
    // have come from the script's os.exit.
    EXPECT_EQ(client.exitCode(), 37) << client.output();
    EXPECT_NE(client.output().find("[LUA-print] start script done"), std::string::npos) << client.output();
    // The whole file is compared, so the order of the notes in the script matters as well as their
    // values. A class added to the script's list needs its line here at the same place.
    EXPECT_EQ(apptest::readFile(work.file("records/classes.txt")),
              "WindModule=table\nCNetStream=table\nIClientSocket=table\nCLong=table\nCBitop=table\n"
              "CGamePackge=table\nCFileTools=table\nCDownLoad=table\nCTools=table\nccui.RichTextUI=table\n"
              "ccui.LabelContain=table\npackage=from extern.pkg\nmode=1\ntitle=0\ndata=6\n");
}

// Three clients share one work directory and one lock directory, in strict order: the second
// starts while the first holds the lock, the third only after the first has gone.
TEST(ClientProcessTest, SecondInstanceIsRefusedAndSigtermShutsDownCleanly) {
    apptest::TempDir work, lock;
    // The file tells the test that the launch has got as far as the start script. The script then
    // returns, and the main loop keeps the client alive.
    writeMain(work, "local f = io.open(CFileTools:getWorkDir() .. 'ready', 'w') f:write('1') f:close()");
    ClientProcess first(work.path(), lock.path(), {"first"});
    ASSERT_TRUE(first.started());
    // Without this wait the two clients would race for the lock, and the second might be the one
    // that gets it.
    ASSERT_TRUE(waitForFile(first, work.file("ready"), 60s)) << first.output();

    ClientProcess second(work.path(), lock.path(), {"second"});
    ASSERT_TRUE(second.waitExit(60s));
    EXPECT_TRUE(second.exitedNormally());
    // A refused start also ends with status 0, so only the text checked below tells it from a
    // normal run.
    EXPECT_EQ(second.exitCode(), 0);
    const std::string refused = second.output();
    EXPECT_NE(refused.find("游戏大厅已经启动！"), std::string::npos) << refused;
    EXPECT_NE(refused.find("提示"), std::string::npos) << refused;

    // A wait of 0 ms only asks whether the process has ended; false means it is still running.
    EXPECT_FALSE(first.waitExit(0ms)) << "the first instance runs on";
    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitExit(60s));
    EXPECT_TRUE(first.exitedNormally()) << "ended by the orderly path, not by the signal";
    EXPECT_EQ(first.exitCode(), 0);

    // With the first gone, the lock is free again.
    std::filesystem::remove(work.file("ready"));
    // The old marker has to be gone before this start. Otherwise the wait below would succeed at
    // once on the first client's file, and the signal could arrive before the third client was up.
    ClientProcess third(work.path(), lock.path(), {"third"});
    ASSERT_TRUE(waitForFile(third, work.file("ready"), 60s)) << third.output();
    // SIGINT takes the same orderly way out as SIGTERM did above, again with status 0.
    third.signal(SIGINT);
    ASSERT_TRUE(third.waitExit(60s));
    EXPECT_EQ(third.exitCode(), 0);
}

// A script that never returns keeps the main loop from answering SIGINT or
// SIGTERM: a second signal ends the client at once, and so does the first
// once the main loop has left it unanswered for a few seconds. Either way
// the client ends as that signal ends a process.
TEST(ClientProcessTest, AClientThatDoesNotAnswerATerminationSignalIsEndedByIt) {
    const struct {
        const char* what;
        int first, second;  // second 0: the first alone
    } cases[] = {
        {"SIGTERM alone", SIGTERM, 0},
        {"SIGINT alone", SIGINT, 0},
        {"SIGTERM, then SIGINT", SIGTERM, SIGINT},
        {"SIGINT, then SIGTERM", SIGINT, SIGTERM},
    };
    // The clients spin side by side.
    std::vector<std::unique_ptr<apptest::TempDir>> dirs;
    // Declared after the directories, so the clients are destroyed before them, also when an
    // ASSERT leaves the test early.
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (size_t i = 0; i < std::size(cases); ++i) {
        dirs.push_back(std::make_unique<apptest::TempDir>());
        // The marker is written just before the endless loop, so once it exists the script is
        // about to spin and will not hand control back to the main loop.
        writeMain(*dirs.back(),
                  "local f = io.open(CFileTools:getWorkDir() .. 'spinning', 'w') f:close() "
                  "while true do end");
        // Each case owns two neighbouring entries, the work directory at 2 * i and the lock
        // directory at 2 * i + 1; case 2 uses entries 4 and 5. With a shared lock directory, only
        // one of the clients would be allowed to run.
        dirs.push_back(std::make_unique<apptest::TempDir>());
        clients.push_back(std::make_unique<ClientProcess>(dirs[2 * i]->path(), dirs[2 * i + 1]->path()));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ClientProcess& client = *clients[i];
        // A signal sent earlier could still be answered by the main loop, and the client would
        // then exit in the orderly way instead of being ended by the signal.
        ASSERT_TRUE(waitForFile(client, dirs[2 * i]->file("spinning"), 60s)) << client.output();
        client.signal(cases[i].first);
        if (cases[i].second) {
            // Once the first is taken, the second ends the client whatever
            // the first's time.
            ASSERT_TRUE(client.waitSignalTaken(cases[i].first, 60s)) << client.output();
            client.signal(cases[i].second);
        }
    }
    // Waiting starts only after every client has been signalled, so the seconds that the
    // single-signal cases need pass at the same time instead of adding up.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ClientProcess& client = *clients[i];
        ASSERT_TRUE(client.waitExit(60s)) << "the client spins on: " << client.output();
        // The last signal sent is the one reported: SIGTERM alone gives SIGTERM, while SIGTERM
        // followed by SIGINT gives SIGINT.
        EXPECT_EQ(client.endingSignal(), cases[i].second ? cases[i].second : cases[i].first) << client.output();
    }
}

// The return value alone decides: a non-zero number, a string that reads as one, or true fails the
// launch. An error, a script that does not compile and a missing script all count as success.
TEST(ClientProcessTest, OnlyAStartScriptReturningNonZeroOrTrueFailsTheLaunch) {
    struct Case {
        const char* what;
        const char* script;  // null: no start script at all
        bool launchFails;
    } cases[] = {
        {"returns 1", "return 1", true},
        {"returns true", "return true", true},
        {"returns '2'", "return '2'", true},
        {"returns nothing", "local x = 1", false},
        {"returns 0", "return 0", false},
        {"returns false", "return false", false},
        {"raises an error", "error('boom')", false},
        {"does not compile", "this is not lua", false},
        {"is missing", nullptr, false},
    };
    std::vector<std::unique_ptr<apptest::TempDir>> dirs;
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (const Case& c : cases) {
        dirs.push_back(std::make_unique<apptest::TempDir>());
        // A null script leaves platform/main.lua unwritten, which is the "is missing" case.
        if (c.script) writeMain(*dirs.back(), c.script);
        dirs.push_back(std::make_unique<apptest::TempDir>());
        // The two directories just pushed are the last two entries: the work directory at size() -
        // 2 and the lock directory at the back.
        clients.push_back(
            std::make_unique<ClientProcess>(dirs[dirs.size() - 2]->path(), dirs.back()->path()));
    }
    // A failed launch ends the client at once (through the shutdown, status
    // 0); a successful one keeps the main loop running until it is told to stop.
    for (size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].launchFails) {
            ASSERT_TRUE(clients[i]->waitExit(60s)) << clients[i]->output();
            EXPECT_EQ(clients[i]->exitCode(), 0);
        }
    }
    // The check below passes for any client that has not ended yet, so this pause gives one that
    // wrongly treats its launch as failed time to exit and be noticed.
    std::this_thread::sleep_for(1s);
    for (size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].launchFails) continue;
        EXPECT_FALSE(clients[i]->waitExit(0ms)) << clients[i]->output();
        // Status 0 is expected in both groups, so what separates them is whether the client ended
        // by itself or needed this signal.
        clients[i]->signal(SIGTERM);
        ASSERT_TRUE(clients[i]->waitExit(60s));
        EXPECT_EQ(clients[i]->exitCode(), 0);
    }
}

// The demo ends the client itself, so no signal is sent. It runs in a fresh work directory, which
// is why its data file reports run 1.
TEST(ClientProcessTest, DemoRunsToItsEnd) {
    apptest::TempDir work, lock;
    apptest::copySample(work.path());
    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();
    const std::string out = client.output();
    EXPECT_NE(out.find("[LUA-print] demo:"), std::string::npos) << out;
    // 0xF0F0 and 0x0FF0 share only the bits of 0x00F0, which is 240.
    EXPECT_NE(out.find("[LUA-print] demo: bitand(0xF0F0, 0x0FF0) = 240"), std::string::npos) << out;
    EXPECT_NE(out.find("[LUA-print] demo: data file save/demo.dat: this is run 1"), std::string::npos) << out;
    EXPECT_NE(out.find("[LUA-print] demo: done"), std::string::npos) << out;
    // The scheduled tick ends the demo after its fourth call.
    EXPECT_NE(out.find("[LUA-print] demo: tick scheduled as entry"), std::string::npos) << out;
    EXPECT_NE(out.find("[LUA-print] demo: tick 4"), std::string::npos) << out;
    // A missing "tick 4" gives npos, the largest value, and fails here too. A missing "done" would
    // pass this comparison, but the separate check for it above catches that.
    EXPECT_LT(out.find("[LUA-print] demo: tick 4"), out.find("[LUA-print] demo: done")) << out;
    // The file must be exactly 28 bytes long, so a short write and an extra one both fail.
    EXPECT_EQ(apptest::readBytes(work.file("save/demo.dat")).size(), 4u + 4u + 20u);
}

// After the full launch the start script reaches every landed module of the
// scene-graph extensions: one call of each succeeds.
TEST(ClientProcessTest, StartScriptCallsEachModuleTheLaunchOpened) {
    // The path is absolute, so the scripts find the fixtures in the source tree although the
    // client works in a temporary directory.
    const std::string fixtures = std::string(VELTRINE_SOURCE_DIR) + "/tests/bindings/fixtures/";
    struct Case {
        const char* what;
        std::string body;  // a Lua function body
        // Compared with what tostring makes of the returned value, so numbers and booleans are
        // given as text, such as "0.5" and "true".
        const char* result;
    } cases[] = {
        {"cc.NavMesh", "return tolua.type(cc.NavMesh:create('" + fixtures + "navmesh/floor.geom', ''))",
         "cc.NavMesh"},
        {"cc.NavMeshAgent:move",
         "local a = cc.NavMeshAgent:create({}) return rawequal(a:move({x = 1, y = 0, z = 1}), a)", "true"},
        {"ccs", "return tolua.type(ccs.ArmatureDataManager:getInstance())", "ccs.ArmatureDataManager"},
        {"cc.CSLoader", "return tolua.type(cc.CSLoader:getInstance())", "cc.CSLoader"},
        {"cc.CCBProxy", "return tolua.type(cc.CCBProxy:create())", "cc.CCBProxy"},
        {"cc.SimpleAudioEngine",
         "local e = cc.SimpleAudioEngine:getInstance() e:setEffectsVolume(0.5) return e:getEffectsVolume()",
         "0.5"},
        {"ccexp.AudioEngine", "return ccexp.AudioEngine:getMaxAudioInstance() > 0", "true"},
        {"sp.SkeletonAnimation",
         "return tolua.type(sp.SkeletonAnimation:create('" + fixtures + "spine/hero.json', '" + fixtures +
             "spine/hero.atlas'))",
         "sp.SkeletonAnimation"},
        {"cc.Sprite3D", "return tolua.type(cc.Sprite3D:create())", "cc.Sprite3D"},
        {"cc.PhysicsBody", "return tolua.type(cc.PhysicsBody:createCircle(10))", "cc.PhysicsBody"},
        {"cc.Physics3DWorld",
         "local w = cc.Physics3DWorld:new() w:setGravity({x = 0, y = -5, z = 0}) return w:getGravity().y",
         "-5"},
    };
    apptest::TempDir work, lock;
    std::string script = "local out = {}\n";
    for (const Case& c : cases) {
        // Each body runs in its own pcall, so a module that fails adds an "error: ..." line and
        // the later cases still run. Since tostring gives a string even for nil or false, a
        // successful call never falls through to the error branch.
        script += "do local ok, v = pcall(function() " + c.body +
                  " end) out[#out + 1] = ok and tostring(v) or 'error: ' .. tostring(v) end\n";
    }
    script +=
        "local file = io.open(CFileTools:getWorkDir() .. 'calls.txt', 'w')\n"
        "file:write(table.concat(out, '\\n'), '\\n') file:close()\n"
        "os.exit(0)\n";
    writeMain(work, script);
    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();
    std::istringstream lines(apptest::readFile(work.file("calls.txt")));
    // Lines are matched to cases by position alone, so the script must be built from the same
    // table in the same order.
    for (const Case& c : cases) {
        std::string line;
        // The string is new for each case, so if the file ends early the line stays empty and the
        // case fails under its own name.
        std::getline(lines, line);
        EXPECT_EQ(line, c.result) << c.what;
    }
}

// A start script or a module that does not compile leaves the compiler's
// message in the log, and the launch goes on as it would after a runtime
// error: the client keeps running, and a start script that requires the
// broken module under pcall carries on past it.
TEST(ClientProcessTest, ScriptsThatDoNotCompileLogTheCompilersMessage) {
    struct Case {
        const char* what;
        const char* main;
        const char* module;  // lib/broken.lua, when there is one
        // Only the end of the chunk name is matched, together with the line number: 1 for the
        // one-line start script, 2 for the module, whose bad statement is on its second line.
        const char* message;
    } cases[] = {
        {"the start script", "local x = = 1", nullptr, "\"]:1: unexpected symbol near '='"},
        {"a module",
         "local ok = pcall(require, 'lib.broken')\n"
         "release_print('required: ' .. tostring(ok))",
         "local a = 1\nlocal x = = 1", "lib/broken.lua\"]:2: unexpected symbol near '='"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::TempDir work, lock;
        writeMain(work, c.main);
        if (c.module) apptest::writeFile(work.file("lib/broken.lua"), c.module);
        ClientProcess client(work.path(), lock.path());
        ASSERT_TRUE(client.started());
        // The client does not exit after a compile error, so the test watches the output for the
        // message instead of waiting for the end.
        ASSERT_TRUE(waitForOutput(client, c.message, 60s)) << client.output();
        EXPECT_NE(client.output().find("[LUA ERROR] "), std::string::npos) << client.output();
        if (c.module) {
            // The pcall returns false and the script prints it only after the compiler's message
            // is logged, so this line needs a wait of its own. It shows that the start script got
            // past the require.
            ASSERT_TRUE(waitForOutput(client, "[LUA-print] required: false", 60s)) << client.output();
        }
        EXPECT_FALSE(client.waitExit(0ms)) << "the launch goes on: " << client.output();
        client.signal(SIGTERM);
        ASSERT_TRUE(client.waitExit(60s));
        EXPECT_EQ(client.exitCode(), 0);
    }
}
