// LuaStack and LuaEngine: protected calls and their results, errors, call
// depth, running strings, files and globals, module paths and loaders,
// print/release_print and the chunk cipher settings.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/Numbers.h"
#include "engine/deprecated/String.h"
#include "script/LuaModuleLoader.h"
#include "tests/support/Files.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

using StackTest = LuaHostTest;

TEST_F(StackTest, CallFunctionTurnsTheResultIntoAnInteger) {
    struct Case {
        const char* chunk;
        int expected;
    };
    const Case cases[] = {
        {"return '42'", 42},
        {"return 42", 42},
        {"return 42.9", 42},
        {"return -3.7", -3},
        {"return ' 7 '", 7},
        {"return true", 1},
        {"return false", 0},
        {"return {}", 0},
        {"return nil", 0},
        {"", 0},
        {"return 'x'", 0},
        {"return print", 0},
        {"return 1e12", INT_MIN},
        {"return 0/0", INT_MIN},
        {"return 2147483647", INT_MAX},
    };
    for (const Case& c : cases) {
        // A value under the chunk shows that the call removes its function and result and nothing
        // deeper.
        lua_pushstring(L, "below");
        ASSERT_EQ(luaL_loadstring(L, c.chunk), 0) << c.chunk;
        EXPECT_EQ(stack->callFunction(0), c.expected) << c.chunk;
        EXPECT_EQ(lua_gettop(L), 1) << c.chunk;
        EXPECT_STREQ(lua_tostring(L, 1), "below");
        lua_settop(L, 0);
    }
}

// Whatever __G__TRACKBACK__ holds, a failing call must answer 0, consume its function and
// arguments, and leave neither the message handler nor the error text on the stack.
TEST_F(StackTest, ErrorsAreSwallowedWithStackAndDepthRestored) {
    // With a message handler that records the error, with one that is not a
    // function, and with none at all.
    const char* handlers[] = {
        "__G__TRACKBACK__ = function(msg) seen = msg return msg end",
        "__G__TRACKBACK__ = 12",
        "__G__TRACKBACK__ = nil",
    };
    for (const char* handler : handlers) {
        ASSERT_EQ(run(handler), "");
        ASSERT_EQ(run("seen = nil"), "");
        // 1 and 2 belong to the caller; 3 and 4, pushed after the chunk, are its arguments. The
        // chunk raises 'boom 7', and afterwards just the first two slots may remain.
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        ASSERT_EQ(luaL_loadstring(L, "local a, b = ... error('boom ' .. (a + b))"), 0);
        lua_pushinteger(L, 3);
        lua_pushinteger(L, 4);
        int depthBefore = stack->callDepth();
        EXPECT_EQ(stack->callFunction(2), 0) << handler;
        EXPECT_EQ(stack->callDepth(), depthBefore);
        EXPECT_EQ(lua_gettop(L), 2) << handler;
        lua_settop(L, 0);
        // The same holds for a successful call: nothing of the handler stays.
        lua_pushinteger(L, 5);
        EXPECT_EQ(stack->runString("return 9"), 9);
        EXPECT_EQ(lua_gettop(L), 1);
        lua_settop(L, 0);
    }
    // The last pass of the loop removed the handler and cleared seen, so a text in seen can only
    // come from the error raised next. It is searched rather than compared because error() puts
    // the chunk position in front of the message.
    ASSERT_EQ(run("__G__TRACKBACK__ = function(msg) seen = msg return msg end"), "");
    EXPECT_EQ(stack->runString("error('boom')"), 0);
    EXPECT_EQ(run("assert(seen:find('boom'), seen)"), "");
    // Text that doesn't compile never gets as far as a call, yet answers 0 and leaves an empty
    // stack just like a runtime error.
    EXPECT_EQ(stack->runString("this is not lua"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
}

int depthProbe(lua_State* L) {
    lua_pushinteger(L, LuaEngine::instance()->luaStack()->callDepth());
    return 1;
}

// Enters the same stack again from inside a running script, so the inner chunk runs one level
// deeper than its caller.
int nestedRun(lua_State* L) {
    lua_pushinteger(L, LuaEngine::instance()->luaStack()->runString(luaL_checkstring(L, 1)));
    return 1;
}

// Inside a script call the assert leaves as a Lua error, so the boolean is pushed only if
// raiseScriptAssert returns. A nil argument is handed on as a null pointer, which the message
// reports as 'unknown'.
int assertProbe(lua_State* L) {
    const char* text = lua_isstring(L, 1) ? lua_tostring(L, 1) : nullptr;
    lua_pushboolean(L, LuaEngine::instance()->raiseScriptAssert(text));
    return 1;
}

TEST_F(StackTest, CallDepthCountsNestedCallsAndScriptAssertsRaiseOnlyInside) {
    lua_register(L, "depth_probe", depthProbe);
    lua_register(L, "nested_run", nestedRun);
    lua_register(L, "assert_probe", assertProbe);
    EXPECT_EQ(stack->callDepth(), 0);
    EXPECT_EQ(stack->runString("return depth_probe()"), 1);
    // The inner chunk sees depth 2 and returns 2 * 10 = 20, which passes out through both calls as
    // an integer.
    EXPECT_EQ(stack->runString("return nested_run('return depth_probe() * 10')"), 20);
    EXPECT_EQ(stack->callDepth(), 0);

    // Outside any call: no Lua error, false.
    EXPECT_FALSE(engine->raiseScriptAssert("outside"));
    // Inside: the error unwinds to the innermost protected call.
    const char* inside =
        "local ok, err = pcall(assert_probe, nil) "
        "assert(not ok and err == 'ASSERT FAILED ON LUA EXECUTE: unknown', err) "
        "ok, err = pcall(assert_probe, 'x > 0') "
        "assert(err == 'ASSERT FAILED ON LUA EXECUTE: x > 0', err) "
        "return 1";
    // Both errors are caught by the script's own pcall, so the chunk carries on to its return and
    // the outer call succeeds.
    EXPECT_EQ(stack->runString(inside), 1);
    // Without a pcall the error unwinds to the protected call in runString: 'return 5' is never
    // reached and the answer is 0. The depth must come back to 0 on this path too.
    EXPECT_EQ(stack->runString("assert_probe('fatal') return 5"), 0);
    EXPECT_EQ(stack->callDepth(), 0);
}

// Arguments are put on the stack first, in order, and the function is named by its id only at the
// call. The sum here is 1 + 0.5 - 4 = -2.5.
TEST_F(StackTest, CallHandlerDeliversArgumentsAndEmptiesTheStack) {
    ASSERT_EQ(run("function add(a, b, c) got = select('#', a, b, c) return a + b + c end"), "");
    int id = storeGlobalFunction("add");
    ASSERT_GT(id, 0);
    stack->putInt(1);
    stack->putFloat(0.5f);
    stack->putLong(-4);
    EXPECT_EQ(stack->callHandler(id, 3), -2);  // -2.5 truncated toward zero
    EXPECT_EQ(lua_gettop(L), 0);

    // An id holding no function drops the arguments too.
    stack->putText("left");
    stack->putNil();
    EXPECT_EQ(stack->callHandler(id + 100000, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // A failed putHandler must push nothing, or a caller that stops on false would leave a stray
    // slot behind.
    EXPECT_FALSE(stack->putHandler(0));
    EXPECT_EQ(lua_gettop(L), 0);
    // After the release the id names no function, so calling it is the same harmless 0 as an
    // unknown id.
    stack->releaseHandler(id);
    EXPECT_EQ(stack->callHandler(id, 0), 0);
}

TEST_F(StackTest, PutOperationsPushExactValues) {
    // The count is taken with select('#') because the second argument is nil, and the length of a
    // table with a hole isn't reliable.
    ASSERT_EQ(run("function probe(...) args = {n = select('#', ...), ...} end"), "");
    int id = storeGlobalFunction("probe");
    const char bytes[] = {'a', '\0', 'b'};
    // The length is passed explicitly, so the zero byte in the middle doesn't end the string: Lua
    // sees three bytes.
    stack->putBytes(bytes, 3);
    stack->putText(nullptr);
    stack->putText("text");
    stack->putBool(true);
    // The float is widened to a double without rounding back: 0.1f arrives as about 0.1000000015,
    // which differs from Lua's 0.1 by roughly 1.5e-9, hence both the inequality and the 1e-8
    // bound.
    stack->putFloat(0.1f);
    stack->putInt(-7);
    stack->callHandler(id, 6);
    EXPECT_EQ(run("assert(args.n == 6)"
                  "assert(args[1] == 'a\\0b' and #args[1] == 3)"
                  "assert(args[2] == nil and args[3] == 'text' and args[4] == true)"
                  "assert(args[5] ~= 0.1 and math.abs(args[5] - 0.1) < 1e-8)"
                  "assert(args[6] == -7)"),
              "");
    stack->releaseHandler(id);
}

TEST_F(StackTest, CallWithResultsHandsTheResultsToTheCallback) {
    ASSERT_EQ(run("function three(a) return a, a * 2, 'x' end function bad() error('no') end"), "");
    int three = storeGlobalFunction("three");
    int bad = storeGlobalFunction("bad");
    std::vector<std::string> seen;
    // The results are the top `count` slots, so -count to -1 reads them in the order the function
    // returned them. The callback pops them itself. lua_tostring turns the numbers 21 and 42 into
    // text.
    auto collect = [&](lua_State* state, int count) {
        for (int i = -count; i < 0; ++i) seen.push_back(lua_tostring(state, i));
        lua_pop(state, count);
    };
    stack->putInt(21);
    EXPECT_EQ(stack->callWithResults(three, 1, 3, collect), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"21", "42", "x"}));
    EXPECT_EQ(lua_gettop(L), 0);

    // A function that raises gives 0, whereas an id without a function gives 1 below.
    EXPECT_EQ(stack->callWithResults(bad, 0, 1, collect), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    // No function: 1, and the arguments stay where they are.
    stack->putInt(1);
    EXPECT_EQ(stack->callWithResults(0, 1, 1, collect), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    stack->releaseHandler(three);
    stack->releaseHandler(bad);
}

// Results are appended from the top of the stack down, so a function returning 1, 'a', false fills
// the array with false, 'a', 1.0.
TEST_F(StackTest, CallHandlerCollectAppendsTheResultsLastFirst) {
    // The test keeps its own reference until the release at the end, so the object can be compared
    // after the script and the array have handled it.
    auto* object = new TestObject();
    stack->putObject(object, "cc.Ref");
    lua_setglobal(L, "obj");
    ASSERT_EQ(run("function results(a) return a, 'a', false end "
                  "function mixed() return obj, nil, {}, io.stdout, 2.5 end "
                  "function bad() error('no') end"),
              "");
    int results = storeGlobalFunction("results");
    int mixed = storeGlobalFunction("mixed");
    int bad = storeGlobalFunction("bad");
    auto* array = veng::__Array::create();

    lua_pushstring(L, "below");
    stack->putInt(1);
    EXPECT_EQ(stack->callHandlerCollect(results, 1, 3, array), 1);
    EXPECT_EQ(lua_gettop(L), 1);  // the argument is consumed, nothing added
    ASSERT_EQ(array->count(), 3);
    auto* first = dynamic_cast<veng::__Bool*>(array->getObjectAtIndex(0));
    auto* second = dynamic_cast<veng::__String*>(array->getObjectAtIndex(1));
    auto* third = dynamic_cast<veng::__Double*>(array->getObjectAtIndex(2));
    // A wrong wrapper type makes its cast null, and the assert stops the test before any of the
    // three is dereferenced.
    ASSERT_TRUE(first && second && third);
    EXPECT_FALSE(first->getValue());
    EXPECT_EQ(second->getCString(), std::string("a"));
    EXPECT_EQ(third->getValue(), 1.0);

    // Nil, tables and foreign userdata never become null or foreign entries.
    array->removeAllObjects();
    EXPECT_EQ(stack->callHandlerCollect(mixed, 0, 5, array), 1);
    // Five results shrink to two entries: the nil, the table and io.stdout are skipped, leaving
    // 2.5 and then the object.
    ASSERT_EQ(array->count(), 2);
    EXPECT_EQ(dynamic_cast<veng::__Double*>(array->getObjectAtIndex(0))->getValue(), 2.5);
    EXPECT_EQ(array->getObjectAtIndex(1), object);

    array->removeAllObjects();
    stack->putInt(1);
    EXPECT_EQ(stack->callHandlerCollect(bad, 1, 1, array), 0);
    // Asking for no results answers 0, the same as a call that failed.
    EXPECT_EQ(stack->callHandlerCollect(results, 0, 0, array), 0);
    stack->putInt(1);
    // An id of 0 answers 1 as in callWithResults, but here the argument is consumed: only 'below'
    // is left on the stack.
    EXPECT_EQ(stack->callHandlerCollect(0, 1, 1, array), 1);
    EXPECT_EQ(array->count(), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    for (int id : {results, mixed, bad}) stack->releaseHandler(id);
    ASSERT_EQ(run("obj = nil"), "");
    object->release();
}

TEST_F(StackTest, RunFileChoosesTheFileByTheNameRules) {
    struct Case {
        std::vector<const char*> files;  // each sets ran to its own name
        const char* name;
        const char* expectedFile;  // null: nothing runs
    };
    // The cases fix an order of preference. A final .lua or .luac is dropped, then the name is
    // tried with .lua, with .luac and as it stands. With 'a/b.lua.txt' those three come before
    // 'a/b.lua', while 'a/b.luac.txt' falls back to 'a/b.lua' when nothing closer exists.
    const Case cases[] = {
        {{"a/b.lua", "a/b.luac"}, "a/b", "a/b.lua"},
        {{"a/b.lua", "a/b.luac"}, "a/b.lua", "a/b.lua"},
        {{"a/b.lua", "a/b.luac"}, "a/b.luac", "a/b.lua"},
        {{"a/b.luac"}, "a/b.lua", "a/b.luac"},
        {{"a/b.lua"}, "a/b.luac.txt", "a/b.lua"},
        {{"a/b.lua", "a/b.lua.txt.lua", "a/b.lua.txt.luac"}, "a/b.lua.txt", "a/b.lua.txt.lua"},
        {{"a/b.lua", "a/b.lua.txt.luac", "a/b.lua.txt"}, "a/b.lua.txt", "a/b.lua.txt.luac"},
        {{"a/b.lua", "a/b.lua.txt"}, "a/b.lua.txt", "a/b.lua.txt"},
        {{"a/b"}, "a/b", "a/b"},
        {{"a/c.lua"}, "a/b", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps files of an earlier case from being found.
        TempDir dir;
        for (const char* file : c.files) dir.write(file, std::string("ran = '") + file + "' return 3");
        ASSERT_EQ(run("ran = nil"), "");
        int result = engine->runFile(dir.file(c.name).c_str());
        lua_getglobal(L, "ran");
        // The pointer belongs to the Lua string, so it is compared before the pop. When nothing
        // ran it is null, which EXPECT_STREQ matches with a null expectation.
        const char* ran = lua_tostring(L, -1);
        EXPECT_STREQ(ran, c.expectedFile) << c.name;
        lua_pop(L, 1);
        EXPECT_EQ(result, c.expectedFile ? 3 : 0) << c.name;
    }
}

TEST_F(StackTest, RunFileReportsFailuresAsZeroAndNamesTheFullPath) {
    TempDir dir;
    std::string broken = dir.write("broken.lua", "this is not lua");
    std::string raising = dir.write("raising.lua", "\n\nerror('raised here')");
    dir.write("empty.lua", "");
    EXPECT_EQ(engine->runFile(broken.c_str()), 0);
    EXPECT_EQ(engine->runFile(dir.file("empty.lua").c_str()), 0);
    EXPECT_EQ(engine->runFile(nullptr), 0);
    ASSERT_EQ(run("__G__TRACKBACK__ = function(msg) seen = msg end"), "");
    EXPECT_EQ(engine->runFile(raising.c_str()), 0);
    lua_getglobal(L, "seen");
    // The text is copied before the pop, and a missing message becomes an empty string because
    // std::string can't be built from null.
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    // The chunk is named by its full path (which Lua shortens when it is long).
    EXPECT_NE(message.find(chunkIdOf(raising) + ":3: raised here"), std::string::npos) << message;
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
}

// Serves only as a recognisable address to look for in the loaders table.
int markerLoader(lua_State*) { return 0; }

TEST_F(StackTest, ModuleLoaderStandsSecondAndInsertionShiftsTheRest) {
    // openState already put the module loader second of five.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    ASSERT_EQ(lua_objlen(L, -1), 5u);
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), lua_module_loader);
    lua_settop(L, 0);

    // The snapshot lets the order be compared afterwards. Of the two insertions only the second
    // may count: a null loader adds nothing, so the table grows from five to six.
    ASSERT_EQ(run("before = {} for i, f in ipairs(package.loaders) do before[i] = f end"), "");
    engine->insertModuleLoader(nullptr);
    engine->insertModuleLoader(markerLoader);
    // The first loader keeps its place and old entries 2 to 5 move to 3 to 6, so the module loader
    // now stands third, behind the marker.
    EXPECT_EQ(run("local l = package.loaders "
                  "assert(#l == 6, #l) "
                  "assert(l[1] == before[1]) "
                  "for i = 2, 5 do assert(l[i + 1] == before[i], i) end"),
              "");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), markerLoader);
    lua_settop(L, 0);
    // Put the table back as it was for later tests in this process.
    ASSERT_EQ(run("table.remove(package.loaders, 2)"), "");
}

TEST_F(StackTest, ModulePathsAndReloading) {
    ASSERT_EQ(run("old_path = package.path"), "");
    engine->appendModulePath("some/dir");
    EXPECT_EQ(run("assert(package.path == old_path .. ';some/dir/?.lua', package.path)"), "");
    ASSERT_EQ(run("package.path = old_path"), "");

    // The quote in the module name would end a single-quoted Lua string early, so the reload has
    // to cope with names that can't simply be pasted into source text.
    ASSERT_EQ(run("loads = 0 "
                  "package.preload[\"mod'q\"] = function() loads = loads + 1 return loads end"),
              "");
    // 1 means there was no name to reload, 0 that the module was loaded.
    EXPECT_EQ(engine->reloadModule(""), 1);
    EXPECT_EQ(engine->reloadModule(nullptr), 1);
    EXPECT_EQ(engine->reloadModule("mod'q"), 0);
    // A plain require would return the cached value; the second reload runs the preload function
    // again, so loads reaches 2 and package.loaded holds the newer value.
    EXPECT_EQ(engine->reloadModule("mod'q"), 0);
    EXPECT_EQ(run("assert(loads == 2 and package.loaded[\"mod'q\"] == 2, loads)"), "");
    lua_settop(L, 0);
}

// A module file that is there but no regular file (a FIFO with no writer or
// with one holding it open, a directory) is no module to load: no searcher
// opens it, and require is a Lua error at once naming the file (its folder
// left out here). A regular file beside them loads.
TEST_F(StackTest, ModulesThatAreNoRegularFilesAreAnErrorAtOnce) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, so a searcher that tried
    // it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("lonely.lua").c_str(), 0600), 0);
    const test_support::HeldFifo held(dir.file("held.lua"), "return 1");
    dir.mkdir("folder.lua");
    dir.write("plain.lua", "return 7");
    // With a null buffer getcwd allocates the path, which is freed at the end once the old folder
    // is restored.
    char* cwd = ::getcwd(nullptr, 0);
    // The search path './?.lua' is relative, so the process has to stand in the temporary folder
    // while the modules are required.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ASSERT_EQ(run("old_path, package.path = package.path, './?.lua'"), "");
    const struct {
        const char* module;
        std::string outcome;
    } cases[] = {
        {"lonely", "module 'lonely': 'lonely.lua' is not a regular file"},
        {"held", "module 'held': 'held.lua' is not a regular file"},
        {"folder", "module 'folder': 'folder.lua' is not a regular file"},
        {"plain", "7"},
    };
    for (const auto& c : cases) {
        // The outcome is raised as an error at level 0, so run hands back its bare text with no
        // position in front. The gsub cuts the folder after an opening quote, and the extra
        // parentheses drop gsub's second result, the replacement count.
        EXPECT_EQ(run(std::string("local ok, result = pcall(require, '") + c.module +
                      "')\n"
                      "error((tostring(result):gsub(\"'[^']*/\", \"'\")), 0)"),
                  c.outcome)
            << c.module;
    }
    // Forgetting 'plain' matters as well as restoring the path: a later require of that name would
    // otherwise get the cached 7.
    ASSERT_EQ(run("package.path, old_path = old_path, nil package.loaded.plain = nil"), "");
    // The working folder is shared by the whole process, so it is put back before the temporary
    // folder goes away.
    ASSERT_EQ(::chdir(cwd), 0);
    std::free(cwd);
}

TEST_F(StackTest, GlobalsConfigAndDuplicatedHandlers) {
    ASSERT_EQ(run("function seven() return 7 end not_a_function = 5"), "");
    EXPECT_EQ(engine->callGlobal("seven"), 7);
    EXPECT_EQ(engine->callGlobal("not_a_function"), 0);
    EXPECT_EQ(engine->callGlobal("missing_global"), 0);
    // A "strict" globals table raises on a missing name: reported, not fatal.
    ASSERT_EQ(run("setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k) end})"), "");
    const int top = lua_gettop(L);
    // Here even looking up the name raises, so the lookup itself has to run protected, not just
    // the call. The same goes for forwardConfig, which looks for __onParseConfig.
    EXPECT_EQ(engine->callGlobal("missing_global"), 0);
    EXPECT_FALSE(engine->forwardConfig(3, "cfg"));
    // The metamethod is consulted only for absent names, so an existing function still works under
    // the strict table.
    EXPECT_EQ(engine->callGlobal("seven"), 7);
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_EQ(run("setmetatable(_G, nil)"), "");

    EXPECT_FALSE(engine->forwardConfig(3, "cfg"));
    // The script's answer is the result: kind 3 gives true and kind 4 false. The false one was
    // still delivered, as cfg holding the second pair shows.
    ASSERT_EQ(run("function __onParseConfig(kind, text) cfg = {kind, text} return kind == 3 end"), "");
    EXPECT_TRUE(engine->forwardConfig(3, "cfg"));
    EXPECT_FALSE(engine->forwardConfig(4, "other"));
    EXPECT_EQ(run("assert(cfg[1] == 4 and cfg[2] == 'other')"), "");
    ASSERT_EQ(run("__onParseConfig = nil"), "");

    int id = storeGlobalFunction("seven");
    // The duplicate is a separate registration of the same function, so it has a new id and still
    // answers 7 after the original is released.
    int copy = engine->duplicateHandler(id);
    EXPECT_GT(copy, id);
    EXPECT_EQ(lua_gettop(L), 0);
    stack->releaseHandler(id);
    EXPECT_EQ(stack->callHandler(copy, 0), 7);
    // Duplicating an id that holds no function answers -1, not 0.
    EXPECT_EQ(engine->duplicateHandler(id), -1);
    stack->releaseHandler(copy);
    EXPECT_EQ(engine->scriptLanguage(), 1);
}

TEST_F(StackTest, PrintWritesNothingAndReleasePrintWritesOneLine) {
    std::vector<std::string> lines;
    // The hook refers to the local `lines`, so it must be taken off before the test returns.
    veng::setLogHook([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(run("print(1, nil, true, {})"), "");
    EXPECT_TRUE(lines.empty());
    // Nil, numbers, booleans and strings are written as text, other values by type name alone,
    // which keeps addresses out of the line. Arguments are separated by tabs, and a call without
    // any still writes the prefix.
    EXPECT_EQ(run("release_print(1, nil, true, {})"), "");
    EXPECT_EQ(run("release_print(print, coroutine.create(print), io.stdout, 'x', 2.5, false)"), "");
    EXPECT_EQ(run("release_print()"), "");
    veng::setLogHook(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[LUA-print] 1\tnil\ttrue\ttable");
    EXPECT_EQ(lines[1], "[LUA-print] function\tthread\tuserdata\tx\t2.5\tfalse");
    EXPECT_EQ(lines[2], "[LUA-print] ");
}

TEST_F(StackTest, ChunkCipherNeedsBothKeyAndSign) {
    const unsigned char key[] = {'k', 'e', 'y'};
    const unsigned char sign[] = {'S', 'G', 'N'};
    struct Case {
        const unsigned char* key;
        int keyLength;
        const unsigned char* sign;
        int signLength;
        bool enabled;
    };
    // Each row changes one thing: a zero length or a null pointer on either side is enough to
    // disable the cipher. The last row repeats the first, showing that refused settings don't stop
    // a later valid pair.
    const Case cases[] = {
        {key, 3, sign, 3, true},  {key, 0, sign, 3, false},    {nullptr, 3, sign, 3, false},
        {key, 3, sign, 0, false}, {key, 3, nullptr, 3, false}, {key, 3, sign, 3, true},
    };
    for (const Case& c : cases) {
        stack->setChunkCipher(c.key, c.keyLength, c.sign, c.signLength);
        EXPECT_EQ(stack->cipherEnabled(), c.enabled);
    }
    stack->clearChunkCipher();
    EXPECT_FALSE(stack->cipherEnabled());
    // A disabled cipher loads the sign bytes as plain source.
    stack->setChunkCipher(key, 0, sign, 3);
    // The text is valid Lua that begins with the very bytes of the sign, so it compiles only if
    // the sign isn't acted on. The terminating zero is left out of the length.
    const char chunk[] = "SGN = 1";
    // Loading compiles the chunk without running it, so SGN is never assigned.
    EXPECT_EQ(stack->loadChunk(L, chunk, sizeof chunk - 1, "plain"), 0);
    lua_settop(L, 0);
    stack->clearChunkCipher();
}

}  // namespace
}  // namespace script_test
