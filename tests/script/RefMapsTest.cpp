// The reference maps and the tolua additions: function ids, object pushes
// with rooting and class upgrade, forgetting dead objects, tolua.isnull,
// tolua.getcfunction and tolua.iskindof.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/script/ScriptTestSupport.h"

namespace script_test {
namespace {

using RefMapsTest = LuaHostTest;

// Raised errors carry the calling line's position in front ("snippet:1: ").
bool endsWith(const std::string& text, const std::string& suffix) {
    // Any text ends with an empty suffix, so an expected error of "" would accept every failure.
    // Here it matches only an empty result, meaning that the snippet succeeded.
    if (suffix.empty()) return text.empty();
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST_F(RefMapsTest, FunctionIdsCountUpAndAreNeverReused) {
    ASSERT_EQ(run("function f() return 1 end"), "");
    // Ids are checked relative to this value, because the counter may already have moved on before
    // this test.
    int before = toluafix_last_function_id();
    int first = storeGlobalFunction("f");
    // Storing the same function again gives a second id, so each store needs a release of its own.
    int second = storeGlobalFunction("f");
    EXPECT_EQ(first, before + 1);
    EXPECT_EQ(second, before + 2);
    toluafix_release_function(L, first);
    // The id released just before was before + 1, yet the next one is before + 3: a stale id can
    // therefore never reach a newer function.
    EXPECT_EQ(storeGlobalFunction("f"), before + 3);

    lua_pushinteger(L, 5);
    // A value that is not a function yields 0 and uses up no id, as the unchanged counter shows.
    EXPECT_EQ(toluafix_store_function(L, -1, 0), 0);
    EXPECT_EQ(toluafix_last_function_id(), before + 3);
    lua_pop(L, 1);

    // A released id pushes nil, so the stack still grows by one value and the caller must pop it.
    toluafix_push_function(L, first);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    tolua_Error err{};
    lua_pushinteger(L, 1);
    EXPECT_EQ(toluafix_check_function(L, 1, "LUA_FUNCTION", 0, &err), 0);
    EXPECT_EQ(err.index, 1);
    EXPECT_STREQ(err.type, "[not function]");
    // Only one value is on the stack, so index 3 lies beyond the top and is refused like a wrong
    // type.
    EXPECT_EQ(toluafix_check_function(L, 3, "LUA_FUNCTION", 0, &err), 0);
    lua_getglobal(L, "f");
    EXPECT_EQ(toluafix_check_function(L, -1, "LUA_FUNCTION", 0, &err), 1);
    lua_settop(L, 0);
    // The first id is already gone; these two releases drop the remaining references to f.
    toluafix_release_function(L, second);
    toluafix_release_function(L, before + 3);
}

TEST_F(RefMapsTest, SameObjectGivesTheSameUserdataAndItsIdOnce) {
    auto* object = new TestObject();
    // The id field is 0 until the first push, which fills it with the object's own _ID.
    EXPECT_EQ(object->_luaID, 0);
    EXPECT_EQ(stack->putObject(object, "cc.Ref"), 0);
    EXPECT_EQ(object->_luaID, static_cast<int>(object->_ID));
    EXPECT_EQ(stack->putObject(object, "cc.Ref"), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    // Raw equality shows that both pushes gave one userdata, not two boxes around the same
    // pointer. Scripts can thus compare objects or use them as table keys.
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    // The userdata is a box that holds the object's address, which is why an extra dereference is
    // needed.
    EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, 1)), object);
    lua_settop(L, 0);

    EXPECT_EQ(stack->putObject(nullptr, "cc.Ref"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    int luaId = 0;
    // A missing object and, in the next call, a missing id field both return -1 and still push one
    // value each. Together with the null push before them that makes the three values counted
    // below.
    EXPECT_EQ(toluafix_push_ref_object(L, 1, &luaId, nullptr, "cc.Ref"), -1);
    EXPECT_EQ(toluafix_push_ref_object(L, 1, nullptr, object, "cc.Ref"), -1);
    EXPECT_EQ(lua_gettop(L), 3);
    lua_settop(L, 0);
    object->release();
}

TEST_F(RefMapsTest, PushingAsADerivedClassUpgradesAndNeverDowngrades) {
    // TestObject's own type is not recorded, so the given name decides.
    auto* object = new TestObject();
    stack->putObject(object, "cc.Event");
    lua_setglobal(L, "obj");
    EXPECT_EQ(run("assert(tolua.type(obj) == 'cc.Event', tolua.type(obj))"), "");
    // The upgrade happens in the userdata that scripts already hold: obj was not assigned again,
    // yet it now reports cc.EventCustom.
    stack->putObject(object, "cc.EventCustom");
    lua_setglobal(L, "again");
    EXPECT_EQ(run("assert(rawequal(obj, again)) assert(tolua.type(obj) == 'cc.EventCustom')"), "");
    // Pushing under a base name, first the root and then the direct parent, must leave the more
    // derived class in place.
    stack->putObject(object, "cc.Ref");
    lua_pop(L, 1);
    stack->putObject(object, "cc.Event");
    lua_pop(L, 1);
    EXPECT_EQ(run("assert(tolua.type(obj) == 'cc.EventCustom', tolua.type(obj))"), "");

    // A recorded dynamic type wins over the name given.
    auto* custom = new veng::EventCustom("custom");
    // Pushed as cc.Ref, but the EventCustom type is known, so the script sees cc.EventCustom at
    // once.
    stack->putObject(custom, "cc.Ref");
    lua_setglobal(L, "custom");
    EXPECT_EQ(run("assert(tolua.type(custom) == 'cc.EventCustom')"), "");
    ASSERT_EQ(run("obj, again, custom = nil"), "");
    object->release();
    custom->release();
}

// The push keeps each class's metatable by the address of its name: a name
// written again into the same buffer finds the class it names now, a name
// of no class pushes nil, and another state finds its own classes.
TEST_F(RefMapsTest, ClassNamesWrittenIntoOneBufferEachFindTheirOwnClass) {
    char name[32];
    // cc.Event comes first and last, so the buffer also returns to an earlier name after others
    // have used the same address.
    const char* const names[] = {"cc.Event", "cc.NoSuchClass", "cc.Ref", "cc.EventCustom", "cc.Event"};
    std::vector<TestObject*> objects;
    std::string types;
    for (const char* written : names) {
        std::snprintf(name, sizeof name, "%s", written);
        // Each round needs a new object: an object pushed before keeps its userdata and its most
        // derived class, which would hide what the name alone found.
        objects.push_back(new TestObject());
        stack->putObject(objects.back(), name);
        lua_setglobal(L, "obj");
        // Adds one word per round, with 'nil' standing for the unknown class, so the final string
        // checks results and order together.
        ASSERT_EQ(run("types = (types or '') .. (obj == nil and 'nil' or tolua.type(obj)) .. ' '"), "");
    }
    lua_getglobal(L, "types");
    EXPECT_STREQ(lua_tostring(L, -1), "cc.Event nil cc.Ref cc.EventCustom cc.Event ");
    lua_pop(L, 1);

    // The second state shares the buffer's address and the text "cc.Event" with the first. Only
    // the state differs, so a metatable remembered for L alone would be wrong here.
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    toluafix_open_tolua(other);
    toluafix_open_maps(other);
    tolua_usertype(other, "cc.Event");
    auto* elsewhere = new TestObject();
    std::snprintf(name, sizeof name, "%s", "cc.Event");
    ASSERT_EQ(toluafix_push_ref_object(other, static_cast<int>(elsewhere->_ID), &elsewhere->_luaID, elsewhere,
                                       name),
              0);
    // The registered metatable now lies above the userdata, so -2 in the next call is the
    // userdata, and the two metatables are then compared by identity.
    luaL_getmetatable(other, "cc.Event");
    lua_getmetatable(other, -2);
    EXPECT_TRUE(lua_rawequal(other, -1, -2));
    lua_close(other);
    elsewhere->release();
    ASSERT_EQ(run("obj, types = nil"), "");
    for (TestObject* object : objects) object->release();
}

TEST_F(RefMapsTest, ADeadObjectLeavesANullUserdataAndNoHandlers) {
    auto* object = new TestObject();
    stack->putObject(object, "cc.Ref");
    lua_setglobal(L, "obj");
    ASSERT_EQ(run("function h() end"), "");
    int handler = storeGlobalFunction("h");
    // The manager takes over the function id here; 4 is the key under which the handler is looked
    // up again after the object's death.
    ScriptHandlerMgr::ofEngine()->setHandler(object, LuaHandler::adopt(L, handler), 4);
    EXPECT_EQ(run("assert(tolua.isnull(obj) == false)"), "");

    // Copied now because the object cannot be read after the release.
    int luaId = object->_luaID;
    object->release();  // the Ref destructor reports to the installed engine
    // The script's userdata outlives the object: its pointer is cleared while its class stays
    // readable, so a script can detect the dead object instead of using it.
    EXPECT_EQ(run("assert(tolua.isnull(obj) == true) assert(tolua.type(obj) == 'cc.Ref')"), "");
    EXPECT_EQ(ScriptHandlerMgr::ofEngine()->findHandler(object, 4), 0);
    // The handler's function went with the object, so its id can no longer be pushed.
    EXPECT_FALSE(stack->putHandler(handler));
    // The object's death already removed its records, hence -2 for an id that is not recorded; id
    // 0 is answered with -1.
    EXPECT_EQ(toluafix_remove_ref_object(L, luaId), -2);
    EXPECT_EQ(toluafix_remove_ref_object(L, 0), -1);
    ASSERT_EQ(run("obj = nil"), "");
}

TEST_F(RefMapsTest, RemoveReportsEveryMissingEntry) {
    // Recorded, but never boxed: the class name is not a registered type.
    auto* unboxed = new TestObject();
    // Exactly one value, nil, is pushed for an unknown class.
    EXPECT_EQ(stack->putObject(unboxed, "no.SuchClass"), -1);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_isnil(L, 1));
    lua_settop(L, 0);
    // The failed push still gave the object its id and recorded it, which is why the first forget
    // below gets further than the second.
    EXPECT_EQ(unboxed->_luaID, static_cast<int>(unboxed->_ID));
    // The first forget finds the records but no userdata and returns -3. It removes the records on
    // the way, so the second finds no pointer and returns -2.
    EXPECT_EQ(stack->forgetObject(unboxed), -3);
    EXPECT_EQ(stack->forgetObject(unboxed), -2);

    // A pointer recorded without a class name.
    const int fakeId = 2000000001;
    // Writes to the pointer map directly, because a normal push would record the class name as
    // well.
    lua_pushstring(L, "toluafix_refid_ptr_mapping");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, unboxed);
    lua_rawseti(L, -2, fakeId);
    lua_pop(L, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(toluafix_remove_ref_object(L, fakeId), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[LUA ERROR] remove CCObject with NULL type, refid: 2000000001"), std::string::npos);
    // The changed code, -2 after -1, shows that the failed call above still removed the pointer
    // entry.
    EXPECT_EQ(toluafix_remove_ref_object(L, fakeId), -2);
    unboxed->release();
}

TEST_F(RefMapsTest, ThousandsOfPushesForgetsAndReleasesLeaveTheMapsAsTheyWere) {
    const char* tables[] = {"toluafix_refid_ptr_mapping", "toluafix_refid_type_mapping",
                            "toluafix_refid_function_mapping", "tolua_value_root", "tolua_ubox"};
    // A full collection before each count keeps userdata that merely await collection from
    // distorting the comparison.
    lua_gc(L, LUA_GCCOLLECT, 0);
    int before[5];
    for (int i = 0; i < 5; ++i) before[i] = registryTableSize(L, tables[i]);
    size_t handlerObjects = ScriptHandlerMgr::ofEngine()->objectCount();

    ASSERT_EQ(run("function h() end"), "");
    // Odd rounds use a TestObject, which the second push upgrades from cc.Ref to cc.Event; even
    // rounds use an EventCustom, whose recorded type decides from the first push.
    for (int i = 0; i < 3000; ++i) {
        auto* object = i % 2 ? static_cast<veng::Ref*>(new TestObject())
                             : static_cast<veng::Ref*>(new veng::EventCustom("e"));
        stack->putObject(object, "cc.Ref");
        stack->putObject(object, "cc.Event");
        lua_settop(L, 0);
        int id = storeGlobalFunction("h");
        // This handler is not released by hand: the object's death at the end of the round has to
        // drop it. The keys run through 0, 1 and 2.
        ScriptHandlerMgr::ofEngine()->setHandler(object, LuaHandler::adopt(L, id), i % 3);
        // In 600 of the 3000 rounds another function is stored and released at once, covering the
        // path that involves no object.
        if (i % 5 == 0) stack->releaseHandler(storeGlobalFunction("h"));
        object->release();
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(registryTableSize(L, tables[i]), before[i]) << tables[i];
    EXPECT_EQ(ScriptHandlerMgr::ofEngine()->objectCount(), handlerObjects);
}

TEST_F(RefMapsTest, IsNullAnswersForEveryKindOfValue) {
    auto* object = new TestObject();
    stack->putObject(object, "cc.Ref");
    lua_setglobal(L, "obj");
    // A light userdata is the bare address without a box, so the answer depends on whether that
    // address is null.
    lua_pushlightuserdata(L, object);
    lua_setglobal(L, "light");
    lua_pushlightuserdata(L, nullptr);
    lua_setglobal(L, "nulllight");
    // Values that are not userdata count as null, and so does a call without arguments, while a
    // foreign userdata such as io.stdout does not. With several arguments the last one decides:
    // (obj, nil) gives true and (nil, obj) gives false.
    EXPECT_EQ(run("assert(tolua.isnull() == true)"
                  "assert(tolua.isnull(nil) == true and tolua.isnull(5) == true)"
                  "assert(tolua.isnull({}) == true and tolua.isnull('x') == true)"
                  "assert(tolua.isnull(obj) == false and tolua.isnull(io.stdout) == false)"
                  "assert(tolua.isnull(light) == false and tolua.isnull(nulllight) == true)"
                  "assert(tolua.isnull(obj, nil) == true and tolua.isnull(nil, obj) == false)"
                  "assert(select('#', tolua.isnull(obj)) == 1)"),
              "");
    ASSERT_EQ(run("obj, light, nulllight = nil"), "");
    object->release();
}

TEST_F(RefMapsTest, GetCFunctionWalksTheBackupTablesUpTheChain) {
    // Class metatables have tolua++'s events on them: write raw.
    ASSERT_EQ(run("local reg = debug.getregistry() "
                  "rawset(reg['cc.Event'], '.backup', {saved = 'from event'}) "
                  "rawset(reg['cc.EventCustom'], '.backup', {own = 'from custom'})"),
              "");
    auto* custom = new veng::EventCustom("e");
    stack->putObject(custom, "cc.EventCustom");
    lua_setglobal(L, "obj");
    struct Case {
        const char* code;
        const char* expectedError;  // "" when the snippet must succeed
    };
    // The walk only goes up: 'saved' on cc.Event is found from cc.EventCustom but not from cc.Ref.
    // A name not found in any backup table returns no value at all, which select('#') can tell
    // apart from a returned nil.
    const Case cases[] = {
        {"assert(tolua.getcfunction(cc.EventCustom, 'saved') == 'from event')", ""},
        // A class table is its class's metatable: the walk starts above it.
        {"assert(tolua.getcfunction(cc.EventCustom, 'own') == nil)", ""},
        {"assert(tolua.getcfunction(obj, 'own') == 'from custom')", ""},
        {"assert(tolua.getcfunction(obj, 'saved') == 'from event')", ""},
        {"assert(select('#', tolua.getcfunction(cc.EventCustom, 'absent')) == 0)", ""},
        {"assert(select('#', tolua.getcfunction(cc.Ref, 'saved')) == 0)", ""},
        {"tolua.getcfunction(cc.Event, {})", "Invalid argument #2 to getcfunction: string expected."},
        {"tolua.getcfunction(cc.Event)", "Invalid argument #2 to getcfunction: string expected."},
        {"tolua.getcfunction(5, 'x')", "Invalid argument #1 to getcfunction: class or object expected."},
    };
    // The streamed run is evaluated only when the check fails, so a passing snippet runs once.
    for (const Case& c : cases)
        EXPECT_TRUE(endsWith(run(c.code), c.expectedError)) << c.code << ": " << run(c.code);
    // The class metatables live in the registry and outlast the snippet, so the backup tables must
    // be taken off again.
    ASSERT_EQ(run("local reg = debug.getregistry() "
                  "rawset(reg['cc.Event'], '.backup', nil) "
                  "rawset(reg['cc.EventCustom'], '.backup', nil) obj = nil"),
              "");
    custom->release();
}

TEST_F(RefMapsTest, GetCFunctionEndsAtALoopInTheMetatableChain) {
    // Scripts may build metatables that loop; the walk must still end, and
    // find what lies on the loop before it closes.
    const char* cases[] = {
        "local t = {} setmetatable(t, t) "
        "assert(select('#', tolua.getcfunction(t, 'x')) == 0)",
        "local a, b = {}, {} setmetatable(a, b) setmetatable(b, a) "
        "assert(select('#', tolua.getcfunction(setmetatable({}, a), 'x')) == 0)",
        "local a, b = {}, {} setmetatable(a, b) setmetatable(b, a) "
        "rawset(b, '.backup', {x = 'found'}) "
        "assert(tolua.getcfunction(setmetatable({}, a), 'x') == 'found')",
    };
    for (const char* code : cases) {
        EXPECT_EQ(run(code), "") << code;
        EXPECT_EQ(lua_gettop(L), 0) << code;
    }
}

TEST_F(RefMapsTest, IsKindOfFollowsTheClassChain) {
    auto* custom = new veng::EventCustom("e");
    // The cc.EventCustom answer below rests on the recorded type, since the name given here is
    // only cc.Ref.
    stack->putObject(custom, "cc.Ref");
    lua_setglobal(L, "obj");
    struct Case {
        const char* code;
        const char* expectedError;
    };
    // cc.Touch also derives from cc.Ref, so its false result shows that a shared base is not
    // enough. A wrong first argument or a missing name raises an error instead of returning false.
    const Case cases[] = {
        {"assert(tolua.iskindof(obj, 'cc.EventCustom') == true)", ""},
        {"assert(tolua.iskindof(obj, 'cc.Event') == true)", ""},
        {"assert(tolua.iskindof(obj, 'cc.Ref') == true)", ""},
        {"assert(tolua.iskindof(obj, 'cc.Touch') == false)", ""},
        {"tolua.iskindof(5, 'cc.Ref')", "Invalid argument #1 to iskindof: class or object expected."},
        {"tolua.iskindof(obj)", "bad argument #2 to 'iskindof' (string expected, got no value)"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(endsWith(run(c.code), c.expectedError)) << c.code << ": " << run(c.code);
    ASSERT_EQ(run("obj = nil"), "");
    custom->release();
}

}  // namespace
}  // namespace script_test

namespace script_test {
namespace {

// Uses no fixture because it destroys the engine itself and works with two states in turn.
TEST(RefMapsAcrossStates, AnObjectThatOutlivesItsStateIsStillForgottenInTheNext) {
    auto* object = new TestObject();
    LuaEngine::instance()->luaStack()->putObject(object, "cc.Ref");
    // The first state goes while the object lives on, so the object enters the next state with its
    // id field already set.
    LuaEngine::destroyInstance();

    LuaStack* stack = LuaEngine::instance()->luaStack();
    lua_State* L = stack->luaState();
    // This push must record the object in the new state's maps even though its id is not 0.
    // Otherwise its death would find no entry there and survivor would keep a dangling pointer.
    stack->putObject(object, "cc.Ref");
    lua_setglobal(L, "survivor");
    object->release();
    // The release reported to the new engine, which cleared the pointer in its own userdata.
    EXPECT_EQ(test_support::runSnippet(L, "return tolua.isnull(survivor)").first(), "true");
    EXPECT_TRUE(test_support::runSnippet(L, "survivor = nil").ok);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace script_test
