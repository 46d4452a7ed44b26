// One line of Lua that a script could use to crash or hang the client, each
// run by the real executable: it must end in a Lua error or a refusal, the
// process must shut down normally, and a sanitizer build must report
// nothing. Each case runs in a client of its own, all at once.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace apptest;

namespace {

// Given to every case: result(text) writes the case's result; finish(text)
// also exits through os.exit, shutdown(text) through the director's end (the
// shell's normal shutdown); raises(f, ...) gives the error f raises, or
// "no error".
const char* kScriptFaultsPrelude = R"LUA(
function result(text)
  local f = io.open(CFileTools:getWorkDir() .. 'result', 'w')
  f:write(tostring(text)) f:close()
end
function finish(text) result(text) os.exit(0) end
function shutdown(text) result(text) cc.Director:getInstance():endToLua() end
function raises(f, ...)
  local ok, e = pcall(f, ...)
  return ok and 'no error' or tostring(e):gsub('^.-:%d+: ', '')
end
)LUA";

enum class Ending {
    Exit,    // the script ends the process itself
    Signal,  // the script waits; SIGTERM must end it, and it must idle meanwhile
};

struct Case {
    const char* what;
    const char* code;
    const char* expected;  // the result the script writes
    Ending ending;
};

const Case kCases[] = {
    {"the view taken from the director, then centring and the normal shutdown",
     "local d = cc.Director:getInstance() d:setOpenGLView(nil) collectgarbage() "
     "local w = WindModule:getInstance() w:centerWnd() w:position(10, 10) "
     "shutdown(tostring(d:getOpenGLView()))",
     "nil", Ending::Exit},
    {"an infinite frame interval", "cc.Director:getInstance():setAnimationInterval(1/0) result('waiting')",
     "waiting", Ending::Signal},
    {"a frame interval of 1e308", "cc.Director:getInstance():setAnimationInterval(1e308) result('waiting')",
     "waiting", Ending::Signal},
    {"a frame interval of 1e9 seconds",
     "cc.Director:getInstance():setAnimationInterval(1e9) result('waiting')", "waiting", Ending::Signal},
    {"the running application handed to its class's collector",
     "local a = cc.Application:getInstance() cc.Application['.collector'](a) "
     "finish(tostring(cc.Application:getInstance() == a and not tolua.isnull(a)))",
     "true", Ending::Exit},
    {"a node as its own parent",
     "local n = cc.Node:create() n:setParent(n) "
     "local p, steps = n, 0 while p and steps < 100 do p = p:getParent() steps = steps + 1 end "
     "finish(tostring(n:getParent()) .. ' ' .. steps)",
     "nil 1", Ending::Exit},
    {"a descendant as parent",
     "local a, b, c = cc.Node:create(), cc.Node:create(), cc.Node:create() a:addChild(b) b:addChild(c) "
     "a:setParent(c) local p, steps = c, 0 while p and steps < 100 do p = p:getParent() steps = steps + 1 "
     "end "
     "finish(tostring(a:getParent()) .. ' ' .. steps)",
     "nil 3", Ending::Exit},
    {"a parent held by nothing, one frame later",
     "local b = cc.Node:create() b:retain() b:setParent(cc.Node:create()) "
     "local before = b:getParent() ~= nil local s = cc.Director:getInstance():getScheduler() local id "
     "id = s:scheduleScriptFunc(function() s:unscheduleScriptEntry(id) "
     "finish(tostring(before) .. ' ' .. tostring(b:getParent())) end, 0, false)",
     "true nil", Ending::Exit},
    {"a parent that outlives its adopted node",
     "local a = cc.Node:create() a:retain() local b = cc.Node:create() b:setParent(a) "
     "local s = cc.Director:getInstance():getScheduler() local id "
     "id = s:scheduleScriptFunc(function() s:unscheduleScriptEntry(id) "
     "a:release() finish(tostring(tolua.isnull(b))) end, 0, false)",
     "true", Ending::Exit},
    {"casts to unregistered names and to classes the object is not",
     "local n = cc.Node:create() finish(tostring(tolua.cast(n, 'cc.Nod')) .. ' ' .. "
     "tostring(tolua.cast(CNetStream:new(), 'cc.Node')) .. ' ' .. tostring(tolua.cast(n, 'ccui.RichTextUI')) "
     ".. ' ' .. "
     "tostring(tolua.cast(n, 'CNetStream')) .. ' ' .. tostring(tolua.cast(n)) .. ' ' .. "
     "tostring(tolua.cast(5, 'cc.Node')))",
     "nil nil nil nil nil nil", Ending::Exit},
    {"casts up and down a real hierarchy",
     "local r = ccui.RichTextUI:create({width = 10, height = 10}) local p = cc.Node:create() p:addChild(r) "
     "local up = tolua.cast(r, 'cc.Node') local down = tolua.cast(p:getChildren()[1], 'ccui.RichTextUI') "
     "finish(tolua.type(tolua.cast(r, 'cc.Ref')) .. ' ' .. tostring(rawequal(up, r)) .. ' ' .. "
     "tostring(rawequal(down, r)) .. ' ' .. up:getChildrenCount())",
     "ccui.RichTextUI true true 0", Ending::Exit},
    {"tolua.inherit without arguments",
     "local t = {} tolua.inherit(t, cc.Node:create()) "
     "finish(raises(tolua.inherit) .. ' | ' .. raises(tolua.inherit, 5, 6) .. ' | ' .. "
     "type(t['.c_instance']))",
     "Invalid argument #1 to inherit: table expected. | Invalid argument #1 to inherit: table expected. | "
     "userdata",
     Ending::Exit},
    {"class events called directly, for every class",
     "local reg, classes, wrong = debug.getregistry(), 0, {} "
     "for name, mt in pairs(reg) do if type(name) == 'string' and type(mt) == 'table' and reg[mt] == name "
     "then "
     "  classes = classes + 1 "
     "  for _, call in ipairs({function() return mt.__gc() end, function() return mt.__gc(mt) end, "
     "                         function() return mt.__gc(newproxy()) end, function() return "
     "mt.__newindex(mt) end, "
     "                         function() return mt.__newindex(mt, 'k') end}) do "
     "    if pcall(call) then wrong[#wrong + 1] = name end "
     "  end "
     "  local ok, v = pcall(mt.__index, mt) if ok and v ~= nil then wrong[#wrong + 1] = name end "
     "end end "
     "finish((classes > 60 and 'many' or classes) .. ' ' .. table.concat(wrong, ','))",
     "many ", Ending::Exit},
    // The client's classes share the engine classes' Lua __index, which
    // answers a missing key with nil (nothing is read outside the stack).
    {"the named class events of the client's classes",
     "finish(raises(CNetStream.__gc) .. ' | ' .. raises(CNetStream.__index, CNetStream) .. ' | ' .. "
     "raises(CNetStream.__newindex, CNetStream) .. ' | ' .. raises(CFileTools.__gc) .. ' | ' .. "
     "raises(IClientSocket.__index, IClientSocket) .. ' | ' .. tostring(CNetStream.__index(CNetStream)))",
     "Invalid argument #1 to __gc: object expected. | no error | "
     "Invalid call of __newindex: object, key and value expected. | Invalid argument #1 to __gc: object "
     "expected. | "
     "no error | nil",
     Ending::Exit},
    {"a method assigned to a class of the client",
     "function CNetStream:twice(x) return 2 * x end function ccui.ScrollView:kind() return 'scroll' end "
     "local r = ccui.RichTextUI:create({width = 10, height = 10}) r.note = 'kept' "
     "finish(CNetStream:new():twice(4) .. ' ' .. r:kind() .. ' ' .. r.note)",
     "8 scroll kept", Ending::Exit},
    // Not one of the lines above, but the way a failing start script is seen.
    {"a start script that raises on its first line", "error('raised on the first line')", "", Ending::Signal},
};

// CPU seconds the process has used (user and system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct CaseRun {
    const Case* c;
    std::unique_ptr<TempDir> work, lock;
    std::unique_ptr<ClientProcess> client;
};

}  // namespace

TEST(ScriptFaultsTest, EachLineEndsInAnErrorOrARefusalAndTheClientShutsDownNormally) {
    ASSERT_TRUE(std::filesystem::exists(kClientBinary)) << kClientBinary;
    std::vector<CaseRun> runs;
    for (const Case& c : kCases) {
        CaseRun run{&c, std::make_unique<TempDir>(), std::make_unique<TempDir>(), nullptr};
        // A case that expects no result is a whole start script of its own.
        writeFile(run.work->file("platform/main.lua"),
                  *c.expected ? std::string(kScriptFaultsPrelude) + c.code : c.code);
        run.client = std::make_unique<ClientProcess>(run.work->path(), run.lock->path());
        ASSERT_TRUE(run.client->started());
        runs.push_back(std::move(run));
    }
    for (CaseRun& run : runs) {
        SCOPED_TRACE(run.c->what);
        ClientProcess& client = *run.client;
        const std::string resultFile = run.work->file("result");
        if (run.c->ending == Ending::Signal) {
            if (*run.c->expected) {
                EXPECT_TRUE(waitForFile(client, resultFile, 30s)) << client.output();
            } else {
                // Nothing to wait for but the log line.
                waitForOutput(client, "[LUA ERROR]", 30s);
            }
            // Waiting, not spinning: a client between frames uses no CPU at
            // all; a tenth of a core over half a second is a loop that runs.
            const double before = cpuSeconds(client.pid());
            std::this_thread::sleep_for(500ms);
            EXPECT_LT(cpuSeconds(client.pid()) - before, 0.05) << "spins";
            client.signal(SIGTERM);
        }
        if (!client.waitExit(30s)) {
            ADD_FAILURE() << "hangs: " << client.output();
            continue;
        }
        EXPECT_TRUE(client.exitedNormally()) << client.output();
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_EQ(readFile(resultFile), run.c->expected) << client.output();
        const std::string output = client.output();
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
        if (!*run.c->expected) {
            EXPECT_NE(output.find("[LUA ERROR] "), std::string::npos) << output;
            // The chunk's name is its path, which Lua shortens when the
            // temporary directory's path is long: only its end is certain.
            EXPECT_NE(output.find("\"]:1: raised on the first line"), std::string::npos) << output;
        }
    }
}
