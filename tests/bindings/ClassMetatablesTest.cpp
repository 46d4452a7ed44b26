// A class declared by the runtime, whose metatables are made at their final
// size before tolua++ declares the class, holds exactly what the library's
// own declaration gives a twin class: the same keys with the same C
// functions in both metatables, the same registry entries both ways, the
// same supers and the same base.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "runtime/BindingFrame.h"
#include "runtime/ClassEvents.h"
#include "runtime/ToluaStyle.h"
#include "tests/bindings/LuaCallTable.h"

// tolua++'s own setter of the class events, exported by the library but
// not declared by its public header.
extern "C" void tolua_classevents(lua_State* L);

namespace {

int first(lua_State*) { return 0; }
int second(lua_State*) { return 0; }
int collector(lua_State*) { return 0; }

const luaL_Reg kNoMethods[] = {{nullptr, nullptr}};
const luaL_Reg kTwoMethods[] = {{"first", first}, {"second", second}, {nullptr, nullptr}};
const luaL_Reg kManyMethods[] = {
    {"m1", first},  {"m2", second},  {"m3", first},     {"m4", second},  {"m5", first},  {"m6", second},
    {"m7", first},  {"m8", second},  {"m9", first},     {"m10", second}, {"m11", first}, {"m12", second},
    {"m13", first}, {"m14", second}, {"m15", first},    {"m16", second}, {"m17", first}, {"m18", second},
    {"m19", first}, {"m20", second}, {nullptr, nullptr}};
const binding::Variable kVariables[] = {{"readWrite", first, second}, {"readOnly", first, nullptr}, {}};

// The library's declaration of the same class, as the runtime's declares
// it, with the runtime's class events installed over it.
void declareThroughLibrary(lua_State* L, const char* luaName, const char* luaBase, lua_CFunction gc,
                           const luaL_Reg* methods, const binding::Variable* variables) {
    const std::string plain = std::string(luaName).substr(3);
    tolua_usertype(L, luaName);
    tolua_cclass(L, plain.c_str(), luaName, luaBase, gc);
    tolua_beginmodule(L, plain.c_str());
    for (const binding::Variable* v = variables; v && v->name; ++v)
        tolua_variable(L, v->name, v->getter, v->setter);
    for (const luaL_Reg* m = methods; m->name; ++m) tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    binding::install_index_event(L, luaName);
}

// What a value is, with functions told apart by their C function and
// tables by what they hold (a class by its name); the library's twins'
// names read as the runtime's ("Libs" as "Ours").
std::string renamed(std::string text) {
    for (std::size_t at = text.find("Libs"); at != std::string::npos; at = text.find("Libs", at))
        text.replace(at, 4, "Ours");
    return text;
}

std::string describe(lua_State* L, int index, int depth = 0);

std::map<std::string, std::string> contents(lua_State* L, int index, int depth) {
    std::map<std::string, std::string> found;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pushvalue(L, -2);
        const std::string key = renamed(lua_tostring(L, -1));
        lua_pop(L, 1);
        found[key] = describe(L, lua_gettop(L), depth + 1);
        lua_pop(L, 1);
    }
    return found;
}

std::string describe(lua_State* L, int index, int depth) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (lua_iscfunction(L, index))
        return "C function " + std::to_string(reinterpret_cast<std::uintptr_t>(lua_tocfunction(L, index)));
    if (lua_isfunction(L, index)) return "Lua function";
    if (lua_isstring(L, index)) return "'" + renamed(lua_tostring(L, index)) + "'";
    if (!lua_istable(L, index)) return luaL_typename(L, index);
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool isClass = lua_isstring(L, -1) && depth > 0;
    std::string text = isClass ? "class " + renamed(lua_tostring(L, -1)) : "{";
    lua_pop(L, 1);
    if (isClass) return text;
    for (const auto& [key, value] : contents(L, index, depth)) text += key + "=" + value + " ";
    return text + "}";
}

// One metatable of a class: its keys and values, its name in the registry,
// its supers and its base.
std::string describeMetatable(lua_State* L, const std::string& name) {
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, name.c_str());
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return "no metatable " + name;
    }
    const int mt = lua_gettop(L);
    std::string text = describe(L, mt);
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    text += " named " + describe(L, -1);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
    lua_pushvalue(L, mt);
    lua_rawget(L, -2);
    text += " supers " + describe(L, -1, 1);
    text += lua_getmetatable(L, mt) ? " base " + describe(L, -1, 1) : " no base";
    lua_settop(L, top);
    return text;
}

class ClassMetatablesTest : public bindings_test::LuaCallTest {
protected:
    ClassMetatablesTest() : LuaCallTest("") {}

    void expectTwins(const std::string& ours, const std::string& theirs) {
        for (const char* prefix : {"", "const "})
            EXPECT_EQ(describeMetatable(L, prefix + theirs), describeMetatable(L, prefix + ours))
                << "for " << prefix << ours;
    }
};

struct Declaration {
    const char* name;
    const char* base;
    lua_CFunction collector;
    const luaL_Reg* methods;
    const binding::Variable* variables;
};

TEST_F(ClassMetatablesTest, DeclaredClassesHoldWhatTheLibraryGivesThem) {
    const std::vector<Declaration> declarations = {
        {"Root", "", nullptr, kTwoMethods, nullptr},
        {"Collected", "", collector, kTwoMethods, nullptr},
        {"Bare", "", nullptr, kNoMethods, nullptr},
        {"WithVariables", "", collector, kTwoMethods, kVariables},
        {"Derived", "cc.Node", nullptr, kManyMethods, nullptr},
        {"Deeper", "cc.Sprite", collector, kManyMethods, kVariables},
        {"Unregistered", "cc.NoSuchBase", nullptr, kTwoMethods, nullptr},
    };
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    for (const Declaration& d : declarations) {
        const std::string ours = std::string("cc.Ours") + d.name;
        const std::string theirs = std::string("cc.Libs") + d.name;
        const int top = lua_gettop(L);
        binding::declare_class(L, ours.substr(3).c_str(), ours.c_str(), d.base, d.collector, d.methods,
                               d.variables);
        EXPECT_EQ(top, lua_gettop(L)) << "declaring " << ours;
        declareThroughLibrary(L, theirs.c_str(), d.base, d.collector, d.methods, d.variables);
        expectTwins(ours, theirs);
    }
    // A class declared again, and one derived from a declared class.
    binding::declare_class(L, "OursRoot", "cc.OursRoot", "", collector, kManyMethods);
    declareThroughLibrary(L, "cc.LibsRoot", "", collector, kManyMethods, nullptr);
    expectTwins("cc.OursRoot", "cc.LibsRoot");
    binding::declare_class(L, "OursChild", "cc.OursChild", "cc.OursDeeper", nullptr, kTwoMethods);
    declareThroughLibrary(L, "cc.LibsChild", "cc.LibsDeeper", nullptr, kTwoMethods, nullptr);
    expectTwins("cc.OursChild", "cc.LibsChild");
    tolua_endmodule(L);
    lua_pop(L, 1);
    // The classes work as classes: objects find their methods and bases.
    EXPECT_EQ("true, true, true", run("return cc.OursChild.first == cc.OursChild.first, "
                                      "cc.OursChild.m20 ~= nil, cc.OursChild.getPosition ~= nil"));
}

TEST_F(ClassMetatablesTest, ToluaStyleClassesHoldWhatTheLibraryGivesThem) {
    const int top = lua_gettop(L);
    binding::declare_tolua_class(L, "OursStyled", "cc.Ref", collector, kTwoMethods, kManyMethods);
    EXPECT_EQ(top, lua_gettop(L));
    tolua_usertype(L, "LibsStyled");
    tolua_usertype(L, "cc.Ref");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "LibsStyled", "LibsStyled", "cc.Ref", collector);
    tolua_beginmodule(L, "LibsStyled");
    for (const luaL_Reg* list : {kTwoMethods, kManyMethods})
        for (const luaL_Reg* m = list; m->name; ++m) tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    tolua_endmodule(L);
    binding::install_index_event(L, "LibsStyled");
    expectTwins("OursStyled", "LibsStyled");
}

// The keys of the table at the top, in the order pairs() lists them.
std::string listedKeys(lua_State* L) {
    std::string keys;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        keys += std::string(lua_tostring(L, -1)) + " ";
    }
    return keys;
}

// The keys, as pairs() lists them, of a class metatable made as the runtime
// makes one, with room for `room` keys past the library's, its class events
// set either as the library sets them, then guarded once the class holds
// its `added` keys, or checked at once.
std::string keysOfClassMetatable(lua_State* L, const std::string& name, int room, int added,
                                 bool checkedAtOnce) {
    const int top = lua_gettop(L);
    lua_createtable(L, 0, 12 + room);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -1);
    lua_pushstring(L, name.c_str());
    lua_rawset(L, LUA_REGISTRYINDEX);
    if (checkedAtOnce)
        EXPECT_TRUE(toluafix_set_class_events(L));
    else
        tolua_classevents(L);
    lua_newtable(L);
    lua_setfield(L, -2, "tolua_ubox");
    for (int i = 1; i <= added; ++i) {
        lua_pushcfunction(L, first);
        lua_setfield(L, -2, ("m" + std::to_string(i)).c_str());
    }
    if (!checkedAtOnce) toluafix_guard_class(L, name.c_str());
    std::string keys = listedKeys(L);
    lua_settop(L, top);
    return keys;
}

// The class events, set on a table of a class metatable's size in the
// library's order or the reverse, list in different orders: two of them
// meet at one place in the hash, so the order of setting tells where each
// goes. Few states are such.
bool setOrderShows(lua_State* L) {
    static const char* const kEvents[] = {"__index", "__newindex", "__add", "__sub",  "__mul", "__div",
                                          "__lt",    "__le",       "__eq",  "__call", "__gc"};
    std::string listed[2];
    for (int reversed = 0; reversed < 2; ++reversed) {
        lua_createtable(L, 0, 12);
        for (int i = 0; i < 11; ++i) {
            lua_pushboolean(L, 1);
            lua_setfield(L, -2, kEvents[reversed ? 10 - i : i]);
        }
        listed[reversed] = listedKeys(L);
        lua_pop(L, 1);
    }
    return listed[0] != listed[1];
}

// Set in the library's order, the checked events take the places the
// library's own would take before their guard replaced them: a class
// metatable lists its keys in the same order either way, at every size,
// with keys added after. Tried in states where the order of setting shows.
TEST_F(ClassMetatablesTest, CheckedEventsListWhereTheLibrarysGuardedEventsListed) {
    int tried = 0;
    for (int state = 0; state < 3000 && tried < 8; ++state) {
        lua_State* S = luaL_newstate();
        if (setOrderShows(S)) {
            ++tried;
            tolua_open(S);
            for (int room : {0, 5, 40})
                for (int added : {room, 2 * room + 9}) {
                    const std::string at = std::to_string(room) + "_" + std::to_string(added);
                    EXPECT_EQ(keysOfClassMetatable(S, "cc.Before" + at, room, added, false),
                              keysOfClassMetatable(S, "cc.Now" + at, room, added, true))
                        << "room " << room << ", keys added " << added;
                }
        }
        lua_close(S);
    }
    EXPECT_EQ(8, tried) << "states in which the order of setting shows";
}

// What pairs() lists is no order a class keeps from one state to the next:
// the same keys set in the same order on a table of the same size come out
// in another order in some other state, as LuaJIT seeds each state's string
// hashes anew.
TEST_F(ClassMetatablesTest, PairsListsTheSameEventsInAnotherOrderInAnotherState) {
    const auto eventsAsListed = [] {
        lua_State* S = luaL_newstate();
        tolua_open(S);
        std::string keys = keysOfClassMetatable(S, "cc.Listed", 0, 0, true);
        lua_close(S);
        return keys;
    };
    const std::string firstListed = eventsAsListed();
    int states = 1;
    while (states < 64 && eventsAsListed() == firstListed) ++states;
    EXPECT_LT(states, 64) << "every state listed " << firstListed;
}

}  // namespace
