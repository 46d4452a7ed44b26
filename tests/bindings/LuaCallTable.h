// Runs Lua snippets in the real script host's state and reports what they
// returned, for tests written as tables of calls and their exact results.
#pragma once

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include <tolua++.h>

#include "engine/base/Ref.h"
#include "runtime/ResultPushers.h"
#include "tests/support/FreshEngine.h"

// A prelude for action tables: play(a[, n]) runs the action on a fresh node
// (or n) to its end, stepped as the action manager steps it, and returns the
// node. A string literal, so preludes can append their own helpers.
#define BINDINGS_TEST_PLAY_ACTION                            \
    "local function play(a, n)\n"                            \
    "  n = n or cc.Node:create()\n"                          \
    "  a:startWithTarget(n) a:step(0)\n"                     \
    "  if not a:isDone() then a:step(a:getDuration()) end\n" \
    "  return n\n"                                           \
    "end\n"

// A prelude for tests of data: classesBelow(base, ...) lists, sorted, the
// names of the registered classes below the Lua class `base` that have one
// of the named functions of their own (as "new", "create").
#define BINDINGS_TEST_CLASSES_BELOW                                                        \
    "local function classesBelow(base, ...)\n"                                             \
    "  local registry, found = debug.getregistry(), {}\n"                                  \
    "  for name, metatable in pairs(registry) do\n"                                        \
    "    local module, plain\n"                                                            \
    "    if type(name) == 'string' then module, plain = name:match('^(%w+)%.(.+)$') end\n" \
    "    local class = module and type(_G[module]) == 'table' and _G[module][plain]\n"     \
    "    local supers = type(metatable) == 'table' and registry.tolua_super[metatable]\n"  \
    "    if class and supers and supers[base] then\n"                                      \
    "      for _, function_name in ipairs({...}) do\n"                                     \
    "        if rawget(class, function_name) then found[#found + 1] = name break end\n"    \
    "      end\n"                                                                          \
    "    end\n"                                                                            \
    "  end\n"                                                                              \
    "  table.sort(found)\n"                                                                \
    "  return found\n"                                                                     \
    "end\n"

// A prelude for handler tables: ids() counts the stored Lua functions and
// holds(f) tells whether f is one of them.
#define BINDINGS_TEST_STORED_FUNCTIONS                                                         \
    "local function ids()\n"                                                                   \
    "  local n = 0\n"                                                                          \
    "  for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end\n" \
    "  return n\n"                                                                             \
    "end\n"                                                                                    \
    "local function holds(f)\n"                                                                \
    "  for _, g in pairs(debug.getregistry().toluafix_refid_function_mapping) do\n"            \
    "    if rawequal(f, g) then return true end\n"                                             \
    "  end\n"                                                                                  \
    "  return false\n"                                                                         \
    "end\n"

namespace bindings_test {

// The binding tests' image, sheet and font files.
inline const char* const kFixtures = VELTRINE_SOURCE_DIR "/tests/bindings/fixtures/";

// The script host's state with the script engine installed, so engine
// objects that die are cut loose from their userdata. Also registers the
// probe classes and turns the call recorder on, emptied.
lua_State* openState();

// Runs `code` as a chunk after a prelude defining err(f, ...): the text of
// the error f raises (without a position, as it is raised in a C function),
// or "no error". Returns tostring of every result, each up to its first
// zero byte, joined with ", ", or "error: <message>" when the chunk itself
// fails. Leaves the stack as found.
std::string run(lua_State* L, const std::string& code);

using test_support::drainPool;

// A Lua function for the tests' `drain()`: drains the autorelease pool, as a
// frame's end does, so an object nothing else holds is gone.
int drainFromLua(lua_State* L);

// A registered engine class: its type, its name without "cc." and the name
// of its direct Lua base.
struct RegisteredClass {
    const std::type_info& type;
    const char* name;
    const char* base;
};

// Expects each class in both type-name maps under "cc.<name>", with tolua++
// recording its direct Lua base.
void expectRegistered(lua_State* L, const std::vector<RegisteredClass>& classes);

struct LuaCase {
    const char* code;
    const char* expected;
};

// A fixture for tables of Lua calls: a fresh host state per case, a prelude
// run before every snippet, and the pool drained after the case.
class LuaCallTest : public ::testing::Test {
protected:
    // With a work directory, every case reads its files from there and ends
    // with the file utilities and the texture cache emptied of them.
    explicit LuaCallTest(const char* prelude, const char* workDirectory = nullptr)
        : _prelude(prelude), _workDirectory(workDirectory) {}

    void SetUp() override;
    void TearDown() override;

    std::string run(const std::string& code) { return bindings_test::run(L, _prelude + code); }

    void expectTable(const std::vector<LuaCase>& cases) {
        for (const LuaCase& c : cases) EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
    }

    // A snippet and the engine call the call recorder notes for it: the
    // first one (the form a binding reached) or the last one ("" for none).
    using CallCase = std::pair<LuaCase, const char*>;
    void expectFirstCalls(const std::vector<CallCase>& cases) { expectCalls(cases, &firstNotedCall); }
    void expectLastCalls(const std::vector<CallCase>& cases) { expectCalls(cases, &lastNotedCall); }

    // Makes `object` the global `name`; the fixture keeps a reference until
    // the case ends.
    template <class T>
    void pushGlobal(T* object, const char* name) {
        object->retain();
        _held.push_back(object);
        binding::push_result(L, object);
        lua_setglobal(L, name);
    }

    // Runs a fresh scene as the director's, after one frame, and makes it
    // the global `scene`.
    void pushRunningScene();

    // Opens a module of the bindings (its lua_veng_*_open function) in the
    // state, leaving the stack as found.
    void openModule(int (*open)(lua_State*)) {
        const int top = lua_gettop(L);
        open(L);
        lua_settop(L, top);
    }

    // The engine object behind the Lua global `name`; null when it holds none.
    template <class T>
    T* global(const char* name) {
        lua_getglobal(L, name);
        auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return object;
    }

    lua_State* L = nullptr;

private:
    static std::string firstNotedCall();
    static std::string lastNotedCall();
    void expectCalls(const std::vector<CallCase>& cases, std::string (*noted)());

    std::string _prelude;
    const char* _workDirectory;
    std::vector<veng::Ref*> _held;  // what pushGlobal retained
};

}  // namespace bindings_test
