// Calls into Lua nest to one bound over every state: past it a call fails
// as a stack overflow, reported through the called state's message handler,
// and the calls below it go on.
#include <string>

#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

LuaStack* s_stacks[2] = {nullptr, nullptr};

// other(): runs nest() in the other stack's state, each state its own name.
int runInOther(lua_State* L) {
    const int self = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    s_stacks[1 - self]->runString("nest()");
    return 0;
}

// Each state counts how deep it was entered and records the errors that
// reach its message handler.
const char* kNestingScript =
    "level, deepest, errors = 0, 0, {}\n"
    "__G__TRACKBACK__ = function(m) errors[#errors + 1] = tostring(m) return m end\n"
    "function nest()\n"
    "  level = level + 1\n"
    "  if level > deepest then deepest = level end\n"
    "  other()\n"
    "  level = level - 1\n"
    "end\n";

using CallNestingTest = LuaHostTest;

TEST_F(CallNestingTest, CallsAlternatingBetweenTwoStatesShareOneBound) {
    LuaStack* second = LuaStack::newStack();
    second->retain();
    s_stacks[0] = stack;
    s_stacks[1] = second;
    for (int i = 0; i < 2; ++i) {
        lua_State* state = s_stacks[i]->luaState();
        lua_pushinteger(state, i);
        lua_pushcclosure(state, runInOther, 1);
        lua_setglobal(state, "other");
        ASSERT_EQ(test_support::runSnippet(state, kNestingScript).error, "");
    }
    stack->runString("nest()");

    int deepest = 0;
    std::string errors;
    for (LuaStack* s : s_stacks) {
        const test_support::SnippetResult r =
            test_support::runSnippet(s->luaState(), "return deepest, level, table.concat(errors, '|')");
        ASSERT_TRUE(r.ok) << r.error;
        deepest += std::stoi(r.values[0]);
        EXPECT_EQ("0", r.values[1]);  // every level returned
        errors += r.values[2];
    }
    EXPECT_EQ(200, deepest);
    EXPECT_EQ("stack overflow (calls into Lua nested deeper than 200)", errors);
    // The bound is of calls running: the next call runs again.
    EXPECT_EQ(stack->runString("return 7"), 7);
    EXPECT_EQ(stack->callDepth(), 0);
    EXPECT_EQ(second->callDepth(), 0);
    second->release();
    s_stacks[0] = s_stacks[1] = nullptr;
}

}  // namespace
}  // namespace script_test
