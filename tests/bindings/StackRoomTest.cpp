// The C stack is checked on the way into Lua and on the way into the engine,
// wherever a script stands. Lua that a library function runs from C (a
// resumed coroutine, gsub's replacement function, sort's comparator,
// LuaSocket's select calling a member's getfd, ...) nests only while the
// stack holds the room a call into Lua gets, and past it is refused with
// "C stack overflow", as reference Lua 5.1 refuses; a call into the engine
// without the room for the deepest walk is refused with the nesting
// bound's error. Each case runs on a thread whose stack is a little larger
// than what the library bound keeps, so the bottom is reached with few
// levels; the bounded functions otherwise answer as LuaJIT's own and
// LuaSocket's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_network_LuaSocket.h"
#include "engine/base/StackRoom.h"
#include "script/LuaCallRoom.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/LuaSnippet.h"
#include "tests/support/StackSizedThread.h"

extern "C" int luaopen_socket_core(lua_State* L);

namespace {

// The stack of the threads the cases run on: a little more than Lua run
// from a library function keeps.
constexpr size_t kCaseStack = script_room::kLeastLibraryRoom + (size_t{256} << 10);
// Before the library bound, a case goes down through coroutines to this
// room and nests there, less than any of the ways takes.
constexpr size_t kBottom = size_t{192} << 10;

// roomLeft(): the bytes of C stack below the caller.
int roomLeft(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(veng::stackRoom()));
    return 1;
}

// A state of LuaJIT's own libraries, and LuaSocket with its core as
// LuaSocket opens it.
lua_State* openLibrariesOwnState() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    register_luasocket_preload(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pop(L, 2);
    return L;
}

// descend(target, bottom) resumes a coroutine inside a coroutine until less
// than `target` bytes of stack are left or a resume is refused, and runs
// bottom() there. It answers the resume's refusal ('' for none) and what
// bottom() answered. nested(way) runs way(again), where again() calls way
// once more, until it fails; it answers the failure's text without its
// positions and whether more than one level ran. While it runs, the global
// `nesting` holds a table of its own. atBottom(way) runs it at the bottom
// of nested coroutines. bare(e) strips the positions from an error's text.
const char* kPrelude =
    "local function bare(e) return (tostring(e):gsub('^.*:%d+: ', '')) end\n"
    "local function descend(target, bottom)\n"
    "  local function level()\n"
    "    if roomLeft() < target then return '', bottom() end\n"
    "    local ok, refusal, result = coroutine.resume(coroutine.create(level))\n"
    "    if ok then return refusal, result end\n"
    "    if refusal ~= 'C stack overflow' then error(refusal, 0) end\n"
    "    return refusal, bottom()\n"
    "  end\n"
    "  return level()\n"
    "end\n"
    "local function nested(way)\n"
    "  local levels = 0\n"
    "  local function again() levels = levels + 1 return way(again) end\n"
    "  nesting = {}\n"
    "  local ok, e = pcall(again)\n"
    "  nesting = nil\n"
    "  return ok and 'no error' or bare(e), levels > 1\n"
    "end\n"
    "local function atBottom(way) return descend(kBottom, function() return (nested(way)) end) end\n";

class StackRoomTest : public bindings_test::LuaCallTest {
protected:
    StackRoomTest() : LuaCallTest(kPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        // LuaSocket as the launch opens it.
        register_luasocket_preload(L);
        lua_register(L, "roomLeft", roomLeft);
        lua_pushnumber(L, static_cast<lua_Number>(kBottom));
        lua_setglobal(L, "kBottom");
    }

    struct Case {
        std::string code;
        std::string expected;
    };

    // Runs each case on a thread of its own with a stack of `stackBytes`.
    void expectOnStack(size_t stackBytes, const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            std::string result;
            ASSERT_TRUE(test_support::runWithStack(stackBytes, [&] { result = run(c.code); }));
            EXPECT_EQ(c.expected, result) << "for: " << c.code;
        }
    }
};

// The ways a library function runs Lua from C, each written as a function
// of `again`, which nests one level more. A finalizer nests only within
// the nesting that made it: those still pending when it ends run with the
// collections that follow, and do nothing.
const char* const kLibraryWays[] = {
    "function(again) return (string.gsub('x', 'x', again)) end",
    "function(again) table.sort({2, 1}, function(a, b) again() return a < b end) end",
    "function(again)\n"
    "  local mt = {__lt = function() again() return false end}\n"
    "  table.sort({setmetatable({}, mt), setmetatable({}, mt)})\n"
    "end",
    "function(again)\n"
    "  return string.format('%s', setmetatable({}, {__tostring = function() again() return '' end}))\n"
    "end",
    "function(again)\n"
    "  local given = false\n"
    "  local f, e = load(function() if given then return nil end given = true again() return '' end)\n"
    "  if not f then error(e, 0) end\n"
    "end",
    "function(again)\n"
    "  local u, mine = newproxy(true), nesting\n"
    "  getmetatable(u).__gc = function() if nesting == mine then again() end end\n"
    "  u = nil collectgarbage()\n"
    "end",
    "function(again) return require('socket').protect(again)() end",
    // LuaSocket's select reads its lists and their members and calls each
    // member's getfd, and the dirty of those with a descriptor.
    "function(again) require('socket').select({{getfd = function() again() end}}, nil, 0) end",
    "(function()\n"
    "  local socket = require('socket') local u = socket.udp4()\n"
    "  return function(again)\n"
    "    local member = {getfd = function() return u:getfd() end, dirty = function() again() end}\n"
    "    socket.select({member}, nil, 0)\n"
    "  end\n"
    "end)()",
    "function(again) require('socket').select(nil, setmetatable({}, {__index = again}), 0) end",
    // The functions newtry makes run their finalizer when a value fails;
    // protect runs anything callable.
    "function(again) require('socket').newtry(again)(nil) end",
    "function(again) require('socket').protect(setmetatable({}, {__call = again}))() end",
    // A socket's setoption reads the fields of an option given as a table.
    "(function()\n"
    "  local t = require('socket').tcp4()\n"
    "  return function(again) t:setoption('linger', setmetatable({}, {__index = again})) end\n"
    "end)()",
    "(function()\n"
    "  local u = require('socket').udp4()\n"
    "  return function(again) u:setoption('ip-add-membership', setmetatable({}, {__index = again})) end\n"
    "end)()",
    // A socket's tostring reads its class's name from its methods.
    "(function()\n"
    "  local t = require('socket').tcp4()\n"
    "  local methods = getmetatable(t).__index local class = methods.class\n"
    "  return function(again)\n"
    "    methods.class = nil setmetatable(methods, {__index = function() again() end})\n"
    "    local ok, e = pcall(tostring, t)\n"
    "    methods.class = class setmetatable(methods, nil)\n"
    "    if not ok then error(e, 0) end\n"
    "  end\n"
    "end)()",
};
// tolua++'s call of a class table, which runs its ".call" from C.
const char* const kClassCall =
    "function(again)\n"
    "  rawset(cc.Node, '.call', function() again() end)\n"
    "  return cc.Node()\n"
    "end";

// Each way nests from the top of a case's stack until its room is spent,
// and is refused at the bottom of nested coroutines. Before the bound every
// way overflowed the stack at that bottom, and resumes, wraps and
// replacements nested from the top overflowed it too. The library's
// functions raise (or resume returns) "C stack overflow"; tolua++'s call of
// a class table, an entry from a script, raises the nesting bound's error.
TEST_F(StackRoomTest, LuaRunFromCNestsOnlyWhileTheStackHoldsTheRoomOfACall) {
    std::vector<Case> cases = {
        {"return nested(function(again)\n"
         "  local ok, e = coroutine.resume(coroutine.create(again)) if not ok then error(e, 0) end\n"
         "end)",
         "C stack overflow, true"},
        {"return nested(function(again) return coroutine.wrap(again)() end)", "C stack overflow, true"},
    };
    for (const char* way : kLibraryWays) {
        cases.push_back({std::string("return nested(") + way + ")", "C stack overflow, true"});
        cases.push_back({std::string("return atBottom(") + way + ")", "C stack overflow, C stack overflow"});
    }
    expectOnStack(kCaseStack, cases);
    // The class call nests down to the room of the deepest walk, which a
    // stack a little larger than that reaches before Lua's own limit.
    const std::string tooDeep = "stack overflow (calls into Lua nested deeper than 200)";
    expectOnStack(veng::kDeepestWalk + (size_t{128} << 10),
                  {
                      {std::string("local e, deep = nested(") + kClassCall + ")\n"
                       "rawset(cc.Node, '.call', nil)\n"
                       "return e, deep",
                       tooDeep + ", true"},
                      {std::string("local refusal, e = atBottom(") + kClassCall + ")\n"
                       "rawset(cc.Node, '.call', nil)\n"
                       "return refusal, e",
                       "C stack overflow, " + tooDeep},
                  });
}

// Each kind of socket LuaSocket makes (a master, a client and a server, an
// unconnected and a connected datagram socket) has methods of its own. At
// the bottom of nested coroutines each one's setoption and tostring are
// refused where they may run Lua (an option's table with a metatable, a
// class whose name is not where LuaSocket put it), and tostring still
// names each socket where it cannot.
TEST_F(StackRoomTest, EveryKindOfSocketAsksAtTheBottomWhereItMayRunLua) {
    expectOnStack(
        kCaseStack,
        {{"local socket = require('socket')\n"
          "local server = socket.bind('127.0.0.1', 0) local ip, port = server:getsockname()\n"
          "local connected = socket.udp4() connected:setpeername(ip, port)\n"
          "local sockets = {socket.tcp4(), socket.connect(ip, port), server, socket.udp4(), connected}\n"
          "local watched = setmetatable({}, {})\n"
          "local refusal, rows = descend(kBottom, function()\n"
          "  local rows = {}\n"
          "  for i, s in ipairs(sockets) do\n"
          "    local methods = getmetatable(s).__index local class = methods.class\n"
          "    methods.class = nil local unnamed = bare(err(tostring, s)) methods.class = class\n"
          "    rows[i] = tostring(s):match('^[^:]*') .. ' ' .. unnamed .. ' ' ..\n"
          "              bare(err(s.setoption, s, 'linger', watched))\n"
          "  end\n"
          "  return table.concat(rows, '; ')\n"
          "end)\n"
          "for _, s in ipairs(sockets) do s:close() end\n"
          "return refusal, rows",
          "C stack overflow, tcp{master} C stack overflow C stack overflow; "
          "tcp{client} C stack overflow C stack overflow; tcp{server} C stack overflow C stack overflow; "
          "udp{unconnected} C stack overflow C stack overflow; "
          "udp{connected} C stack overflow C stack overflow"}});
}

// A script 100,000 coroutines deep put a chain of nodes as deep as the depth
// bound allows on the running scene, and the walk that entered it overflowed
// the stack. Now the coroutines stop where a call into Lua would, and from
// there the chain enters the stage.
TEST_F(StackRoomTest, AWalkStartedAtTheBottomOfNestedCoroutines) {
    lua_veng_ui_open(L);
    pushRunningScene();
    expectOnStack(kCaseStack, {
        {"local top = ccui.Layout:create() local bottom = top\n"
         "for i = 2, 998 do local n = ccui.Layout:create() bottom:addChild(n) bottom = n end\n"
         "local refusal, added = descend(16 * 1024, function() return pcall(scene.addChild, scene, top) end)\n"
         "local running = bottom:isRunning()\n"
         "top:removeFromParent()\n"
         "return refusal, added, running, bottom:isRunning()",
         "C stack overflow, true, true, false"},
    });
}

// A call into the engine made without the room for the deepest walk is
// refused before it reads anything, with the nesting bound's error: one
// that would start the walk (the chain entering, leaving or taking a
// cascade) leaves the tree as it was.
TEST_F(StackRoomTest, ACallWithoutRoomForTheDeepestWalkIsRefused) {
    lua_veng_ui_open(L);
    pushRunningScene();
    ASSERT_EQ("", run("top = ccui.Layout:create() bottom = top\n"
                      "for i = 2, 998 do local n = ccui.Layout:create() bottom:addChild(n) bottom = n end\n"
                      "placed = ccui.Layout:create() scene:addChild(placed) placedBottom = placed\n"
                      "for i = 2, 998 do\n"
                      "  placedBottom:setCascadeOpacityEnabled(true)\n"
                      "  local n = ccui.Layout:create() placedBottom:addChild(n) placedBottom = n\n"
                      "end"));
    const std::string tooDeep = "stack overflow (calls into Lua nested deeper than 200)";
    expectOnStack(veng::kDeepestWalk / 4, {
        {"return bare(err(scene.addChild, scene, top))", tooDeep},
        {"return bare(err(placed.removeFromParent, placed))", tooDeep},
        {"return bare(err(placed.setOpacity, placed, 7))", tooDeep},
    });
    EXPECT_EQ("true, true, 255", run("return top:getParent() == nil, placedBottom:isRunning(), "
                                     "placedBottom:getDisplayedOpacity()"));
    EXPECT_EQ("true, false", run("scene:addChild(top) local entered = bottom:isRunning()\n"
                                 "top:removeFromParent() placed:removeFromParent()\n"
                                 "return entered, placedBottom:isRunning()"));
}

// Away from the bottom, each bounded function answers as LuaJIT's own (and
// LuaSocket's): its results, its errors and their positions, and the yields
// it lets through or refuses; a select with ordinary members finds what
// it found. Each snippet runs in the host's state and in a state of
// LuaJIT's own libraries and LuaSocket's own, with the same name.
TEST_F(StackRoomTest, BoundedFunctionsAnswerAsLuaJITsOwn) {
    const char* snippets[] = {
        // coroutine.resume
        "local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2, 'done' end)\n"
        "local r = {coroutine.resume(co, 1)} local s = {coroutine.resume(co, 5)} local t = {coroutine.resume(co)}\n"
        "return r[1], r[2], s[1], s[2], s[3], t[1], t[2]",
        "local ok, e = pcall(function() local r = coroutine.resume(1) return r end) return ok, e",
        "local ok, e = pcall(function() local r = coroutine.resume() return r end) return ok, e",
        "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
        "return coroutine.resume(coroutine.create(function() error('raised') end))",
        "return coroutine.resume(coroutine.create(function() error({}) end)) == false",
        // coroutine.wrap
        "local w = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b .. '!' end)\n"
        "return w(4), w('x')",
        "local w = coroutine.wrap(function() end) w() local ok, e = pcall(function() local r = w() return r end)\n"
        "return ok, e",
        "local ok, e = pcall(function() local r = coroutine.wrap(function() error('raised') end)() return r end)\n"
        "return ok, e",
        "local ok, e = pcall(function() local r = coroutine.wrap(1) return r end) return ok, e",
        "local ok, e = pcall(function() local r = coroutine.wrap() return r end) return ok, e",
        "local t = {} local ok, e = pcall(coroutine.wrap(function() error(t) end)) return ok, e == t",
        "local out = {} for v in coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) do\n"
        "out[#out + 1] = v end return table.concat(out, ' ')",
        // string.gsub
        "return string.gsub('hello world', 'o', '0')",
        "return string.gsub('hello world', '(o)', function(c) return c:upper() end, 1)",
        "return ('abc'):gsub('%w', {a = 1, b = true})",
        "local ok, e = pcall(function() local r = string.gsub('x') return r end) return ok, e",
        "local ok, e = pcall(function() local r = string.gsub('x', 'x', false) return r end) return ok, e",
        "local ok, e = pcall(function() local r = ('x'):gsub('x', function() error('in replace') end) return r end)\n"
        "return ok, e",
        "return coroutine.resume(coroutine.create(function()\n"
        "  return string.gsub('x', 'x', function() coroutine.yield() end) end))",
        // table.sort
        "local t = {3, 1, 2} table.sort(t) local u = {'b', 'c', 'a'} table.sort(u, function(a, b) return a > b end)\n"
        "return table.concat(t, ' '), table.concat(u, ' ')",
        "local ok, e = pcall(function() table.sort(1) end) return ok, e",
        "local ok, e = pcall(function() table.sort({3, 2, 1}, 5) end) return ok, e",
        "local t = {} for i = 1, 100 do t[i] = i % 7 end\n"
        "local ok, e = pcall(function() table.sort(t, function() return true end) end) return ok, e",
        "local ok, e = pcall(function() table.sort({1, 'x'}) end) return ok, e",
        "return coroutine.resume(coroutine.create(function()\n"
        "  table.sort({2, 1}, function(a, b) coroutine.yield() return a < b end) end))",
        // string.format
        "return string.format('%d %s %5.2f %q', 3, 'x', 1.5, 'a\\nb')",
        "return string.format('%s|%s', setmetatable({}, {__tostring = function() return 'T' end}), 7)",
        "local ok, e = pcall(function() local r = string.format('%d') return r end) return ok, e",
        "local ok, e = pcall(function() local r = string.format() return r end) return ok, e",
        "local ok, e = pcall(function() local r = ('%d'):format('x') return r end) return ok, e",
        // load
        "local parts = {'return ', '1 + ', '2'} local i = 0\n"
        "local f = load(function() i = i + 1 return parts[i] end, '=parts') return f()",
        "return load('syntax error here')",
        "return load(function() return {} end)",
        "local ok, e = pcall(function() local r = load() return r end) return ok, e",
        "return load(function() error('in reader') end)",
        // collectgarbage
        "return type(collectgarbage('count')), collectgarbage('step', 0) ~= nil, collectgarbage()",
        "local ok, e = pcall(function() local r = collectgarbage('nothing') return r end) return ok, e",
        // LuaSocket's protect
        "local socket = require('socket')\n"
        "local p = socket.protect(function(a) local try = socket.newtry() try(a, 'tried') return a, 2 end)\n"
        "local q = socket.protect(function() error('raised') end)\n"
        "local ok, e = pcall(function() local r = socket.protect(1) return r end)\n"
        "return p(1), p(nil), select(2, pcall(q)), ok, type(e)",
        // LuaSocket's newtry, select, setoption and tostring
        "local socket = require('socket')\n"
        "local finalized = 0\n"
        "local try = socket.newtry(function() finalized = finalized + 1 end)\n"
        "local p = socket.protect(function(v) return try(v, 'failed') end)\n"
        "return p(1), p(nil), p(false), finalized, select('#', try(1, 2, 3)),\n"
        "       type(select(2, pcall(socket.try, nil, 'x')))",
        "local socket = require('socket')\n"
        "local a, b = socket.udp4(), socket.udp4()\n"
        "a:setsockname('127.0.0.1', 0) b:setsockname('127.0.0.1', 0)\n"
        "local ip, port = b:getsockname() a:sendto('x', ip, port)\n"
        "local r, w, e = socket.select({a, b}, {a}, 5)\n"
        "local source = socket.source('until-closed', b)\n"
        "local r2 = socket.select({source}, nil, 5)\n"
        "local r3, w3, e3 = socket.select(nil, nil, 0)\n"
        "local r4, w4, e4 = socket.select({{}}, setmetatable({}, {__index = function() end}), 0)\n"
        "a:close() b:close()\n"
        "return #r, r[1] == b, r[b], #w, w[a], e, r2[1] == source, #r3, #w3, e3, #r4, #w4, e4",
        "local ok, e = pcall(function() local r = require('socket').select(1) return r end) return ok, e",
        "local ok, e = pcall(function() local r = require('socket').select({}, {}, 'x') return r end)\n"
        "return ok, e",
        "local t = require('socket').tcp4()\n"
        "local set = t:setoption('linger', {on = true, timeout = 0}) local linger = t:getoption('linger')\n"
        "local ok, e = pcall(function() local r = t:setoption('linger', 5) return r end)\n"
        "local watched = setmetatable({}, {})\n"
        "local ok2, e2 = pcall(function() local r = t:setoption('linger', watched) return r end)\n"
        "local name = tostring(t):match('^[^:]*') t:close()\n"
        "return set, linger.on, linger.timeout, ok, e, ok2, e2, name",
    };
    lua_State* plain = openLibrariesOwnState();
    for (const char* snippet : snippets) {
        const std::string own = test_support::runSnippet(plain, snippet, "=snippet").joined(", ");
        EXPECT_EQ(own, test_support::runSnippet(L, snippet, "=snippet").joined(", ")) << "for: " << snippet;
    }
    lua_close(plain);
}

// What differs from LuaJIT's own (and LuaSocket's) is the function value: a
// Lua function of the bound's chunk, which debug.getinfo, tostring,
// string.dump, setfenv and debug.getupvalue read as such.
TEST_F(StackRoomTest, BoundedFunctionsDifferFromTheLibrarysOnlyAsFunctionValues) {
    const char* const describe =
        "local socket = require('socket') local t = socket.tcp4()\n"
        "local functions = {coroutine.resume, coroutine.wrap, coroutine.wrap(print), string.gsub,\n"
        "  table.sort, string.format, load, collectgarbage, socket.select, socket.protect,\n"
        "  socket.protect(print), socket.newtry, socket.newtry(print), t.setoption,\n"
        "  getmetatable(t).__tostring}\n"
        "local rows = {}\n"
        "for i, f in ipairs(functions) do\n"
        "  local upvalue = debug.getupvalue(f, 1)\n"
        "  rows[i] = table.concat({debug.getinfo(f, 'S').what, debug.getinfo(f, 'S').source,\n"
        "    tostring(f):match('^function: (%a*)'), tostring(pcall(string.dump, f)),\n"
        "    tostring(pcall(setfenv, f, getfenv(f))), tostring(upvalue ~= nil and upvalue ~= '')}, ' ')\n"
        "end\n"
        "t:close()\n"
        "return table.concat(rows, '\\n')";
    lua_State* plain = openLibrariesOwnState();
    std::string own, bound;
    for (int i = 0; i < 15; ++i) {
        const bool library = i < 8;
        own += library ? "C =[C] builtin false false false\n" : "C =[C]  false false false\n";
        bound += library ? "Lua =library nesting bound  true true true\n"
                         : "Lua =LuaSocket nesting bound  true true true\n";
    }
    EXPECT_EQ(own, test_support::runSnippet(plain, describe, "=snippet").joined(", ") + "\n");
    EXPECT_EQ(bound, test_support::runSnippet(L, describe, "=snippet").joined(", ") + "\n");
    lua_close(plain);
}

}  // namespace
