// The autorelease pool drained by a frame, with the real Lua host installed:
// an object Lua holds becomes a null userdata, and its destruction reaches
// the host exactly once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "tests/support/LuaSnippet.h"

extern "C" {
#include <lua.h>
}

namespace {

class Counted : public veng::Ref {};

// Forwards to the real host and counts the reports per object id.
class CountingHost : public veng::ScriptEngineProtocol {
public:
    explicit CountingHost(veng::ScriptEngineProtocol* real) : _real(real) {}
    void forgetObject(veng::Ref* object) override {
        ++reports[object->_ID];
        _real->forgetObject(object);
    }
    std::map<unsigned int, int> reports;

private:
    veng::ScriptEngineProtocol* _real;
};

}  // namespace

TEST(PoolWithLuaTest, DrainedObjectBecomesNullInLuaAndIsReportedOnce) {
    LuaEngine* lua = LuaEngine::instance();
    CountingHost host(lua);
    veng::ScriptEngineManager::getInstance()->setScriptEngine(&host);
    lua_State* L = lua->luaStack()->luaState();

    auto* seen = new Counted();
    auto* unseen = new Counted();
    const unsigned int seenId = seen->_ID, unseenId = unseen->_ID;
    lua->luaStack()->putObject(seen, "cc.Ref");
    lua_setglobal(L, "obj");
    EXPECT_EQ(seen->_luaID, static_cast<int>(seenId));
    EXPECT_EQ(unseen->_luaID, 0);
    seen->autorelease();
    unseen->autorelease();
    EXPECT_EQ(test_support::runSnippet(L, "assert(tolua.isnull(obj) == false)").error, "");

    veng::Director::getInstance()->mainLoop();

    EXPECT_EQ(test_support::runSnippet(L, "assert(tolua.isnull(obj) == true)").error, "");
    EXPECT_EQ(host.reports[seenId], 1);
    EXPECT_EQ(host.reports[unseenId], 1);
    EXPECT_EQ(lua_gettop(L), 0);

    veng::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    veng::Director::destroyInstance();
}
