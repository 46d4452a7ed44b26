// The handler registry: replacing, finding, dropping, custom kinds, the
// call-function action's clone, the Lua class "ScriptHandlerMgr", and events
// reaching a handler in the state that filed it.
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/ScriptEvents.h"
#include "script/HandlerKinds.h"
#include "script/LuaCallFunc.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

class HandlerRegistryTest : public LuaHostTest {
protected:
    void SetUp() override {
        LuaHostTest::SetUp();
        registry = ScriptHandlerMgr::ofEngine();
        // The two functions return different numbers, so the result of calling an id tells which
        // function it stands for.
        ASSERT_EQ(run("calls = {} function f1() calls[#calls + 1] = 1 return 1 end "
                      "function f2() calls[#calls + 1] = 2 return 2 end"),
                  "");
    }
    // A fresh id of a real function, so a release can be observed.
    int newId(const char* name = "f1") { return storeGlobalFunction(name); }
    // A successful putHandler leaves the function on the stack, and it is popped again here. A
    // released id has nothing to pop, so the stack is level either way.
    bool isLive(int functionId) {
        bool live = stack->putHandler(functionId);
        if (live) lua_pop(L, 1);
        return live;
    }
    ScriptHandlerMgr* registry = nullptr;
};

TEST_F(HandlerRegistryTest, SetReplacesAndReleasesTheOldId) {
    TestObject object;
    int first = newId();
    int second = newId();
    registry->setHandler(&object, LuaHandler::adopt(L, first), 4);
    // Filing the same kind again must release the id it replaces, or the old Lua function would be
    // held forever. The list keeps one entry, not two.
    registry->setHandler(&object, LuaHandler::adopt(L, second), 4);
    EXPECT_FALSE(isLive(first));
    EXPECT_TRUE(isLive(second));
    ASSERT_NE(registry->handlersOf(&object), nullptr);
    EXPECT_EQ(registry->handlersOf(&object)->size(), 1u);
    EXPECT_EQ(registry->findHandler(&object, 4), second);

    // A kind set again moves to the end of the list.
    int zero = newId();
    // The list goes from (4) to (4, 0), and filing 4 again gives (0, 4). The pairs below check
    // both the order and that the newer id is the one kept.
    registry->setHandler(&object, LuaHandler::adopt(L, zero), 0);
    int again = newId();
    registry->setHandler(&object, LuaHandler::adopt(L, again), 4);
    const auto list = ScriptHandlerMgr::idsOf(*registry->handlersOf(&object));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], std::make_pair(0, zero));
    EXPECT_EQ(list[1], std::make_pair(4, again));

    registry->setHandler(nullptr, LuaHandler::adopt(L, newId()), 4);  // ignored
    registry->dropAllHandlers(&object);
}

TEST_F(HandlerRegistryTest, FindAndDrop) {
    TestObject object;
    int five = newId();
    int nine = newId();
    registry->setHandler(&object, LuaHandler::adopt(L, five), 0);
    registry->setHandler(&object, LuaHandler::adopt(L, nine), 4);
    struct Case {
        const void* object;
        int kind;
        int expected;
    };
    // The misses are a kind that was never filed, a null object, and an address that was never
    // used as an owner. All of them give 0, which is why 0 cannot be a real id.
    const Case cases[] = {
        {&object, 4, nine}, {&object, 0, five}, {&object, 1, 0}, {nullptr, 4, 0}, {&five, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(registry->findHandler(c.object, c.kind), c.expected) << c.kind;

    registry->dropHandler(&object, 1);  // absent: nothing
    registry->dropHandler(nullptr, 4);
    registry->dropHandler(&object, 0);
    EXPECT_FALSE(isLive(five));
    registry->dropHandler(&object, 4);
    EXPECT_FALSE(isLive(nine));
    // The entry stays, with an empty list.
    ASSERT_NE(registry->handlersOf(&object), nullptr);
    EXPECT_TRUE(registry->handlersOf(&object)->empty());
    // The emptied entry can be used again, and custom kinds start from 10000 as they would on a
    // new one. Only dropAllHandlers removes the entry itself, after which handlersOf gives null.
    EXPECT_EQ(registry->allocateCustomKind(&object, LuaHandler::adopt(L, newId())), 10000);
    registry->dropAllHandlers(&object);
    EXPECT_EQ(registry->handlersOf(&object), nullptr);
}

TEST_F(HandlerRegistryTest, CustomKindsNeverFallBelowTheFirstCustomKind) {
    TestObject one;
    TestObject two;
    // Custom kinds are counted for each object apart. The first object gets 10000 and 10001, the
    // second starts at 10000 again, and the first then goes on with 10002.
    EXPECT_EQ(registry->allocateCustomKind(&one, LuaHandler::adopt(L, newId())), 10000);
    EXPECT_EQ(registry->allocateCustomKind(&one, LuaHandler::adopt(L, newId())), 10001);
    EXPECT_EQ(registry->allocateCustomKind(&two, LuaHandler::adopt(L, newId())), 10000);
    EXPECT_EQ(registry->allocateCustomKind(&one, LuaHandler::adopt(L, newId())), 10002);

    // A list ending in a fixed kind still gets a custom one, never the next
    // fixed kind (0 would otherwise give 1, the menu-tap kind).
    TestObject three;
    registry->setHandler(&three, LuaHandler::adopt(L, newId()), 0);
    EXPECT_EQ(registry->allocateCustomKind(&three, LuaHandler::adopt(L, newId())), 10000);
    // The list now ends with 4, behind 0 and 10000. The next custom kind is 10001, so the search
    // looks past the fixed kind at the end and does not give out 10000 a second time.
    registry->setHandler(&three, LuaHandler::adopt(L, newId()), 4);
    EXPECT_EQ(registry->allocateCustomKind(&three, LuaHandler::adopt(L, newId())), 10001);
    EXPECT_EQ(registry->findHandler(&three, 1), 0);
    // A null object gets 0, which is not a custom kind, so a caller can tell that nothing was
    // filed.
    EXPECT_EQ(registry->allocateCustomKind(nullptr, LuaHandler()), 0);
    for (const void* object :
         {static_cast<const void*>(&one), static_cast<const void*>(&two), static_cast<const void*>(&three)})
        registry->dropAllHandlers(object);
}

TEST_F(HandlerRegistryTest, DropAllReleasesEveryIdInOrder) {
    TestObject object;
    int ids[] = {newId(), newId(), newId()};
    registry->setHandler(&object, LuaHandler::adopt(L, ids[0]), 0);
    registry->setHandler(&object, LuaHandler::adopt(L, ids[1]), 4);
    // The third id goes in under a custom kind, so the drop is checked for fixed and custom kinds
    // together.
    registry->allocateCustomKind(&object, LuaHandler::adopt(L, ids[2]));
    registry->dropAllHandlers(&object);
    for (int id : ids) EXPECT_FALSE(isLive(id));
    EXPECT_EQ(registry->findHandler(&object, 4), 0);
    EXPECT_EQ(registry->handlersOf(&object), nullptr);
    registry->dropAllHandlers(&object);  // no entry: nothing
}

TEST_F(HandlerRegistryTest, CallFuncCloneCarriesItsOwnIdForTheSameFunction) {
    auto* action = new LuaCallFunc();
    // Without a handler the copy holds none either.
    LuaCallFunc* bare = action->clone();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(registry->findHandler(bare, 2), 0);

    int seen = 0;
    // A native function is set beside the Lua handler, so the test can see that a clone carries
    // both.
    action->assignFunction([&seen](LuaCallFunc*, veng::Node*) { ++seen; });
    int id = newId("f2");
    registry->setHandler(action, LuaHandler::adopt(L, id), 2);
    LuaCallFunc* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    // This reference keeps the copy alive through the checks below, until the release near the
    // end.
    copy->retain();
    int copyId = registry->findHandler(copy, 2);
    EXPECT_NE(copyId, 0);
    EXPECT_NE(copyId, id);
    EXPECT_EQ(lua_gettop(L), 0);
    // The original's id is released before the copy's id is called. The answer 2 then proves that
    // the copy holds a reference of its own to f2, not a second use of the same one.
    stack->releaseHandler(id);
    EXPECT_EQ(stack->callHandler(copyId, 0), 2);  // still the same Lua function
    // This runs the native function that the clone took over, so the counter reaches 1 without the
    // original action being executed.
    copy->execute();
    EXPECT_EQ(seen, 1);

    // The copy's handler must still be live until its last reference goes, and that happens only
    // when the pool is cleared. This is why the check on copyId comes after the drain.
    action->release();
    copy->release();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();  // the frame's drain
    // The engine drops each object's handlers as it dies.
    EXPECT_FALSE(isLive(copyId));
}

TEST_F(HandlerRegistryTest, LuaClassRegistersWithTruncatedKindsAndReportsErrors) {
    auto* object = new TestObject();
    stack->putObject(object, "cc.Ref");
    lua_setglobal(L, "obj");
    // A manager userdata whose pointer is null.
    tolua_pushusertype(L, reinterpret_cast<void*>(0x1), "ScriptHandlerMgr");
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_setglobal(L, "null_mgr");

    struct Case {
        const char* code;
        // The expected text is only searched for within the error, because Lua puts more around
        // it, such as the position in the chunk.
        const char* expectedError;  // "" when the snippet must succeed
    };
    // The kind is returned to Lua as it was given but filed as an integer cut towards zero: 4.9 is
    // returned as 4.9 and filed under 4, while -0.5 is filed under 0. The lookups after the loop
    // check the filed side.
    const Case cases[] = {
        {"local m = ScriptHandlerMgr:getInstance() "
         "local r = m:registerScriptHandler(obj, f1, 4.9) assert(r == 4.9, r) "
         "assert(m:registerScriptHandler(obj, f2, -0.5) == -0.5)",
         ""},
        {"local m = ScriptHandlerMgr:getInstance() assert(rawequal(m, "
         "ScriptHandlerMgr.getInstance(ScriptHandlerMgr)))",
         ""},
        {"ScriptHandlerMgr.getInstance(5)", "error in function 'getInstance'."},
        {"ScriptHandlerMgr:getInstance():registerScriptHandler(obj, 5, 4)",
         "error in function 'registerScriptHandler'."},
        {"ScriptHandlerMgr:getInstance():registerScriptHandler(obj, f1, 'x')",
         "error in function 'registerScriptHandler'."},
        {"ScriptHandlerMgr:getInstance():registerScriptHandler(obj, f1, 4, 5)",
         "error in function 'registerScriptHandler'."},
        {"ScriptHandlerMgr:getInstance():unregisterScriptHandler(obj)",
         "error in function 'unregisterScriptHandler'."},
        {"ScriptHandlerMgr:getInstance():removeObjectAllHandlers({})",
         "error in function 'removeObjectAllHandlers'."},
        {"null_mgr:registerScriptHandler(obj, f1, 4)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Veng_ScriptHandlerMgr_registerScriptHandler00'\n"},
        {"null_mgr:unregisterScriptHandler(obj, 4)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Veng_ScriptHandlerMgr_unregisterScriptHandler00'\n"},
        {"null_mgr:removeObjectAllHandlers(obj)",
         "invalid 'scriptHanlderMgr' in function 'tolua_Veng_ScriptHandlerMgr_removeObjectAllHandlers00'\n"},
    };
    for (const Case& c : cases) {
        std::string error = run(c.code);
        if (*c.expectedError)
            EXPECT_NE(error.find(c.expectedError), std::string::npos) << c.code << ": " << error;
        else
            EXPECT_EQ(error, "") << c.code;
    }
    EXPECT_NE(registry->findHandler(object, 4), 0);
    EXPECT_NE(registry->findHandler(object, 0), 0);  // -0.5 truncates to 0
    // The answer 1 shows that f1 is filed under 4, so the second registration, with f2 under 0,
    // did not touch it.
    EXPECT_EQ(stack->callHandler(registry->findHandler(object, 4), 0), 1);

    EXPECT_EQ(run("assert(ScriptHandlerMgr:getInstance():unregisterScriptHandler(obj, 4) == 4)"), "");
    EXPECT_EQ(registry->findHandler(object, 4), 0);
    EXPECT_EQ(run("ScriptHandlerMgr:getInstance():removeObjectAllHandlers(obj)"), "");
    EXPECT_EQ(registry->handlersOf(object), nullptr);

    // No object: nothing stored, no id spent.
    int before = toluafix_last_function_id();
    EXPECT_EQ(run("ScriptHandlerMgr:getInstance():registerScriptHandler(nil, f1, 4)"), "");
    EXPECT_EQ(toluafix_last_function_id(), before);
    // The globals are cleared before the object is released, so no Lua name is left for an object
    // that no longer exists.
    ASSERT_EQ(run("obj, null_mgr = nil"), "");
    object->release();
}

// Each state files its handlers apart; an object that dies drops its
// handlers from every state, and a state that closes releases its own.
TEST_F(HandlerRegistryTest, EachStateKeepsItsOwnRegistry) {
    LuaStack* other = LuaStack::newStack();
    // This reference keeps the second state open until it is released. The pool holds another, so
    // the state closes only when the pool is cleared afterwards.
    other->retain();
    lua_State* L2 = other->luaState();
    ScriptHandlerMgr& there = ScriptHandlerMgr::of(L2);
    EXPECT_NE(&there, registry);
    EXPECT_EQ(&ScriptHandlerMgr::of(L), registry);

    auto* object = new TestObject();
    ASSERT_TRUE(test_support::runSnippet(L2, "function f() return 7 end").ok);
    lua_getglobal(L2, "f");
    // Storing leaves the function on the stack, so the one pushed value serves both filings and is
    // popped once after them.
    there.setHandler(object, LuaHandler::store(L2, -1), 4);
    there.allocateCustomKind(object, LuaHandler::store(L2, -1));
    lua_pop(L2, 1);
    const int thereId = there.findHandler(object, 4);
    ASSERT_NE(thereId, 0);
    EXPECT_EQ(registry->findHandler(object, 4), 0) << "not filed in the engine's state";
    registry->setHandler(object, LuaHandler::adopt(L, newId()), 4);
    const int hereId = registry->findHandler(object, 4);
    EXPECT_NE(hereId, thereId);
    EXPECT_EQ(there.findHandler(object, 4), thereId) << "filing here leaves the other state's";

    // This was the only reference, so the object dies here, and both registries must have lost
    // their entries when the call returns.
    object->release();
    EXPECT_EQ(registry->handlersOf(object), nullptr);
    EXPECT_EQ(there.handlersOf(object), nullptr);
    EXPECT_FALSE(isLive(hereId));
    // The helper isLive looks only in the engine's state, so the other state is asked directly. A
    // released id pushes nil there, which still has to be popped.
    toluafix_push_function(L2, thereId);
    EXPECT_TRUE(lua_isnil(L2, -1));
    lua_pop(L2, 1);

    // Handlers still filed when the state closes go with it.
    auto* kept = new TestObject();
    lua_getglobal(L2, "f");
    there.setHandler(kept, LuaHandler::store(L2, -1), 4);
    lua_pop(L2, 1);
    other->release();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();  // the state closes
    kept->release();
}

// An event for an object reaches its handler in the state that filed it,
// with its arguments pushed there: the engine's own stack keeps its slots,
// and a handle borrowed from the handler calls nothing once the registry has
// let the function go.
TEST_F(HandlerRegistryTest, AnEventReachesItsHandlerInTheStateThatFiledIt) {
    LuaStack* other = LuaStack::newStack();
    other->retain();
    lua_State* L2 = other->luaState();
    ASSERT_EQ(test_support::runSnippet(L2,
                                       "seen = {} function f(...) seen[#seen + 1] = table.concat({...}, ' ') "
                                       "return 3 end")
                  .error,
              "");
    auto* object = new TestObject();
    lua_getglobal(L2, "f");
    ScriptHandlerMgr::of(L2).setHandler(object, LuaHandler::store(L2, -1), veng::HANDLER_NODE);
    lua_pop(L2, 1);
    EXPECT_EQ(registry->findHandler(object, veng::HANDLER_NODE), 0) << "not filed in the engine's state";
    // This lookup is given no state and still finds the handler, whereas findHandler on the
    // engine's registry gave 0 just above. The state it reports must be the one where the function
    // was filed.
    const LuaHandler* filed = ScriptHandlerMgr::filed(object, veng::HANDLER_NODE);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->state(), L2);
    // The borrowed handle does not keep the function alive. It is used three ways below: while the
    // handler is filed, after it is dropped, and after its state has closed.
    const LuaHandlerRef borrowed = filed->borrow();

    // This slot marks the engine's stack. If the event's arguments or result were handled there
    // instead of in the other state, the height or the value checked further down would change.
    lua_pushstring(L, "engine's slot");
    int action = veng::NODE_ON_ENTER;
    veng::ObjectEventData data{object, &action};
    veng::ScriptEventRecord record{veng::SCRIPT_EVENT_NODE, &data};
    EXPECT_EQ(engine->dispatchScriptEvent(&record), 3);
    // This notice passes no arguments, so f records an empty string. It is the gap between the two
    // bars in the expected text 'enter||x y'.
    ScriptHandlerMgr::notifyEngineHandler(object, veng::HANDLER_NODE);
    // Arguments for a borrowed handle must be pushed on the stack of the handler's own state, and
    // the call takes them off: the height of L2 is checked to be 0 afterwards.
    lua_pushstring(L2, "x");
    lua_pushstring(L2, "y");
    EXPECT_EQ(borrowed.call(2), 3);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "engine's slot");
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L2), 0);
    ASSERT_EQ(test_support::runSnippet(
                  L2, "assert(table.concat(seen, '|') == 'enter||x y', table.concat(seen, '|'))")
                  .error,
              "");

    ScriptHandlerMgr::of(L2).dropHandler(object, veng::HANDLER_NODE);
    EXPECT_EQ(ScriptHandlerMgr::filed(object, veng::HANDLER_NODE), nullptr);
    lua_pushstring(L2, "z");
    // The call must still remove its argument when the function is gone, or z would be left behind
    // on the other state's stack.
    EXPECT_EQ(borrowed.call(1), 0) << "released by its owner";
    EXPECT_EQ(lua_gettop(L2), 0);
    // The object is alive and the record unchanged, so the 0 is due only to the dropped handler.
    // The count of 3 in seen confirms that neither this event nor the borrowed call ran f.
    EXPECT_EQ(engine->dispatchScriptEvent(&record), 0);
    ASSERT_EQ(test_support::runSnippet(L2, "assert(#seen == 3, #seen)").error, "");

    object->release();
    other->release();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();  // the state closes
    // Once its state has closed, the handle answers null instead of the old pointer, so code that
    // keeps a borrowed handle can find out that the state is gone.
    EXPECT_EQ(borrowed.state(), nullptr);
}

}  // namespace
}  // namespace script_test
