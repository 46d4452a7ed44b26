// The per-class object functions, against a real tolua++ state with a small
// class tree: cc.Ref <- cc.Node <- cc.Sprite, cc.Ref <- cc.Other, and the
// plain (non-Ref) usertype cc.Plain.

#include <functional>
#include <string>

#include "conversions/LuaTestState.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/tolua_fix.h"

namespace convtest_objects {

// The C++ inheritance here mirrors the base names given to declare in SetUp. The two trees must
// change together, since the tests expect a Sprite to pass as cc.Node and as cc.Ref.
struct Node : veng::Ref {};
struct Sprite : Node {};
struct Widget : Node {};  // a subclass no registration records
struct Other : veng::Ref {};
// The virtual destructor makes the class polymorphic, so a Plain* that points to a PlainChild
// still carries its run-time type. The push test needs this to expect cc.PlainChild from such a
// pointer.
struct Plain {
    virtual ~Plain() = default;
};
struct PlainChild : Plain {};  // recorded under its own Lua class
// Shaped like the engine's ray-cast record, with a shape class of this test.
struct RayCastInfo {
    // A borrowed pointer: pushing the record is expected to leave its reference count alone, and a
    // null shape leaves the key out of the Lua table.
    Node* shape = nullptr;
    // In the pushed table the end point is called ended, because end is a reserved word in Lua and
    // r.end would not parse.
    veng::Vec2 start, end, contact, normal;
    float fraction = 0;
};
struct BulletBody {
    virtual ~BulletBody() = default;
};  // never declared to Lua

}  // namespace convtest_objects

namespace {

using namespace convtest_objects;

class ObjectConversions : public convtest::LuaTest {
protected:
    // The order matters: the base SetUp creates L, tolua is opened on it, the type names get their
    // metatables, the classes are declared on those, and last the C++ types are tied to the
    // declared names.
    void SetUp() override {
        LuaTest::SetUp();
        toluafix_open_tolua(L);
        toluafix_open_maps(L);
        for (const char* type : {"cc.Ref", "cc.Node", "cc.Sprite", "cc.Other", "cc.Plain", "cc.PlainChild"})
            tolua_usertype(L, type);
        // A null name stands for the global table, so the cc module opened next becomes a global
        // of the state.
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "cc", 0);
        tolua_beginmodule(L, "cc");
        // Bases come before their subclasses, because tolua++ copies the ancestors a base has at
        // that moment. cc.Sprite learns of cc.Ref through cc.Node, so declaring it earlier would
        // lose that link.
        declare("Ref", "cc.Ref", "");
        declare("Node", "cc.Node", "cc.Ref");
        declare("Sprite", "cc.Sprite", "cc.Node");
        declare("Other", "cc.Other", "cc.Ref");
        declare("Plain", "cc.Plain", "");
        declare("PlainChild", "cc.PlainChild", "cc.Plain");
        tolua_endmodule(L);
        tolua_endmodule(L);
        // Starting from an empty map makes the six records below the only ones, so Widget has none
        // when a test begins.
        luaTypeByRttiName(L).clear();
        record_lua_type<veng::Ref>(L, "Ref", "cc.Ref");
        record_lua_type<Node>(L, "Node", "cc.Node");
        record_lua_type<Sprite>(L, "Sprite", "cc.Sprite");
        record_lua_type<Other>(L, "Other", "cc.Other");
        record_lua_type<Plain>(L, "Plain", "cc.Plain");
        record_lua_type<PlainChild>(L, "PlainChild", "cc.PlainChild");
        // Clears whatever the registration left behind, so that tests can count stack slots from
        // 1.
        lua_settop(L, 0);
    }

    void TearDown() override {
        // Gives back the reference each object got from new; vectors and maps local to a test have
        // dropped theirs by now. The casts are needed because a braced list in a range-for must
        // have a single element type.
        for (veng::Ref* object : {static_cast<veng::Ref*>(node), static_cast<veng::Ref*>(sprite),
                                  static_cast<veng::Ref*>(widget), static_cast<veng::Ref*>(other)})
            object->release();
        LuaTest::TearDown();
    }

    // Expects the enclosing module's table on top of the stack and leaves it there. The class is
    // opened and closed at once, as it has no members, and the null collector leaves deletion to
    // C++.
    void declare(const char* name, const char* type, const char* base) {
        tolua_cclass(L, name, type, base, nullptr);
        tolua_beginmodule(L, name);
        tolua_endmodule(L);
    }

    // The Lua class name tolua++ gives the value at idx.
    std::string lua_class(int idx) {
        // A relative index must be made absolute before the pushes below move the top: with five
        // values, -1 becomes 5.
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        lua_getglobal(L, "tolua");
        lua_getfield(L, -1, "type");
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        // The text is copied before the pop, since Lua guarantees the pointer only while the
        // string is on the stack. The two values popped are that string and the tolua table.
        std::string name = lua_tostring(L, -1);
        lua_pop(L, 2);
        return name;
    }

    // Goes to toluafix directly, so the reader tests do not depend on push_object_to_lua. The
    // address of _luaID is passed because the call fills it in, and push_gone_node reads it
    // afterwards.
    void push_ref(veng::Ref* object, const char* type) {
        toluafix_push_ref_object(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
    }

    // An object whose userdata outlives it: the engine reported it gone.
    void push_gone_node() {
        // The push must come first, as it sets the _luaID that the removal looks up, and the
        // release must come last, as it destroys the object. One userdata stays on the stack with
        // no live object behind it.
        Node* gone = new Node;
        push_ref(gone, "cc.Node");
        ASSERT_EQ(toluafix_remove_ref_object(L, gone->_luaID), 0);
        gone->release();
    }

    // GoogleTest builds a new fixture for each test, so these objects start with a reference count
    // of 1 and the tests can compare exact counts.
    Node* node = new Node;
    Sprite* sprite = new Sprite;
    Widget* widget = new Widget;
    Other* other = new Other;
    // These two are not counted. As members they are destroyed after TearDown has closed the
    // state, so they outlive any userdata that points to them.
    Plain plain;
    PlainChild plainChild;
};

TEST_F(ObjectConversions, CheckUsertypeAcceptsNilTheClassAndItsSubclasses) {
    struct Case {
        const char* what;
        std::function<void()> push;
        const char* type;
        // Matters for an index past the top of the stack; a nil that is present passes with 0 as
        // well.
        int allowAbsent;
        bool expected;
    };
    const Case cases[] = {
        {"nil", [&] { lua_pushnil(L); }, "cc.Node", 0, true},
        {"node as node", [&] { push_ref(node, "cc.Node"); }, "cc.Node", 0, true},
        {"sprite as node", [&] { push_ref(sprite, "cc.Node"); }, "cc.Node", 0, true},
        {"sprite as ref", [&] { push_ref(sprite, "cc.Node"); }, "cc.Ref", 0, true},
        {"node as sprite", [&] { push_ref(node, "cc.Node"); }, "cc.Sprite", 0, false},
        {"other as node", [&] { push_ref(other, "cc.Other"); }, "cc.Node", 0, false},
        {"plain as ref", [&] { tolua_pushusertype(L, &plain, "cc.Plain"); }, "cc.Ref", 0, false},
        {"number", [&] { lua_pushnumber(L, 1); }, "cc.Node", 0, false},
        {"string", [&] { lua_pushstring(L, "cc.Node"); }, "cc.Node", 0, false},
        {"light userdata", [&] { lua_pushlightuserdata(L, node); }, "cc.Node", 0, false},
        {"plain table", [&] { lua_newtable(L); }, "cc.Node", 0, false},
        {"undeclared class, object", [&] { push_ref(node, "cc.Node"); }, "cc.Nothing", 0, false},
        {"undeclared class, nil", [&] { lua_pushnil(L); }, "cc.Nothing", 0, true},
    };
    for (const Case& c : cases) {
        lua_settop(L, 0);
        // The filler puts the tested value in slot 2, so a check that looked at slot 1 by mistake
        // would see a string. With two values, 2 and -1 name the same slot.
        lua_pushstring(L, "filler");
        c.push();
        EXPECT_EQ(check_lua_usertype(L, 2, c.type, c.allowAbsent), c.expected) << c.what;
        EXPECT_EQ(check_lua_usertype(L, -1, c.type, c.allowAbsent), c.expected) << c.what << " (relative)";
        EXPECT_EQ(lua_gettop(L), 2) << c.what;
    }
    // The last case left two values, so slot 3 is absent and passes only when absence is allowed.
    // A null state fails even then.
    EXPECT_FALSE(check_lua_usertype(L, 3, "cc.Node", 0));  // past the top
    EXPECT_TRUE(check_lua_usertype(L, 3, "cc.Node", 1));
    EXPECT_FALSE(check_lua_usertype(nullptr, 1, "cc.Node", 1));
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(ObjectConversions, PushObjectLandsUnderTheMostDerivedRegisteredClass) {
    push_object_to_lua(L, "cc.Node", sprite);
    EXPECT_EQ(lua_class(-1), "cc.Sprite");
    EXPECT_EQ(sprite->_luaID, static_cast<int>(sprite->_ID));
    push_object_to_lua(L, "cc.Node", sprite);
    EXPECT_TRUE(lua_rawequal(L, -1, -2)) << "the same object is the same userdata";
    push_object_to_lua(L, "cc.Node", widget);
    EXPECT_EQ(lua_class(-1), "cc.Node") << "an unregistered subclass goes under the declared class";
    // The cast hides the child's static type, so cc.PlainChild can only be found from the run-time
    // type.
    push_object_to_lua(L, "cc.Plain", static_cast<Plain*>(&plainChild));
    EXPECT_EQ(lua_class(-1), "cc.PlainChild");
    push_object_to_lua(L, "cc.Plain", &plain);
    EXPECT_EQ(lua_class(-1), "cc.Plain");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), &plain);
    EXPECT_EQ(lua_gettop(L), 5);
    const int refs = sprite->getReferenceCount();
    EXPECT_EQ(refs, 1) << "pushing does not retain";

    // Exactly one value in every case: nil for null objects and for classes
    // never declared to Lua.
    push_object_to_lua(L, "cc.Node", static_cast<Node*>(nullptr));
    push_object_to_lua(L, "cc.Plain", static_cast<Plain*>(nullptr));
    BulletBody body;
    push_object_to_lua(L, "btRigidBody", &body);
    push_object_to_lua(L, "cc.Undeclared", other);
    push_object_to_lua(L, "cc.Undeclared", widget);
    // Slots 6 to 10 hold the results for the null Node, the null Plain, body, other and widget.
    // Widget gives nil here because it has no record of its own and the fallback name is not
    // declared either.
    for (int i : {6, 7, 8, 10}) EXPECT_EQ(lua_type(L, i), LUA_TNIL) << i;
    EXPECT_EQ(lua_class(9), "cc.Other") << "a registered object still finds its own class";
    EXPECT_EQ(lua_gettop(L), 10);
}

TEST_F(ObjectConversions, ReadUsertypeWritesOnlyOnSuccess) {
    struct Case {
        const char* what;
        std::function<void()> push;
        bool ok;
        Node* expected;
    };
    // A non-null marker that is compared but not dereferenced. It tells an out value left alone
    // from one set to null, which is what a successful read of nil writes.
    Node* const untouched = reinterpret_cast<Node*>(0x1);
    const Case cases[] = {
        {"nil", [&] { lua_pushnil(L); }, true, nullptr},
        {"node", [&] { push_ref(node, "cc.Node"); }, true, node},
        {"sprite", [&] { push_ref(sprite, "cc.Sprite"); }, true, sprite},
        {"other", [&] { push_ref(other, "cc.Other"); }, false, untouched},
        {"number", [&] { lua_pushnumber(L, 3); }, false, untouched},
        {"plain", [&] { tolua_pushusertype(L, &plain, "cc.Plain"); }, false, untouched},
    };
    for (const Case& c : cases) {
        lua_settop(L, 0);
        lua_pushstring(L, "filler");
        c.push();
        Node* out = untouched;
        EXPECT_EQ(read_usertype_from_lua(L, 2, "cc.Node", &out), c.ok) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
        EXPECT_EQ(lua_gettop(L), 2) << c.what;
    }
    Node* out = untouched;
    // Unlike nil, an absent argument is a failure. One check of out after both calls is enough,
    // since neither may write to it.
    EXPECT_FALSE(read_usertype_from_lua(L, 3, "cc.Node", &out, "cc.Node:addChild"));
    EXPECT_FALSE(read_usertype_from_lua(nullptr, 1, "cc.Node", &out));
    EXPECT_EQ(out, untouched);
}

TEST_F(ObjectConversions, RefVectorReaderKeepsOnlyLiveObjectsOfTheElementClass) {
    lua_newtable(L);
    int i = 0;
    // pushItem must leave exactly one value, which lua_rawseti pops into the next slot. The table
    // therefore stays alone at index 1 and its entries run from 1 to 9 without gaps.
    auto add = [&](const std::function<void()>& pushItem) {
        pushItem();
        lua_rawseti(L, 1, ++i);
    };
    add([&] { push_ref(node, "cc.Node"); });
    add([&] { lua_pushnumber(L, 5); });
    add([&] { push_ref(sprite, "cc.Sprite"); });
    add([&] { lua_pushstring(L, "x"); });
    add([&] { push_ref(other, "cc.Other"); });                // another class
    add([&] { tolua_pushusertype(L, &plain, "cc.Plain"); });  // not an engine object
    add([&] { lua_pushlightuserdata(L, node); });             // holds no object
    add([&] { push_gone_node(); });                           // already gone
    add([&] { push_ref(widget, "cc.Node"); });

    veng::Vector<Node*> nodes;
    // Filled beforehand to show that the reader appends. Of the nine entries node, sprite and
    // widget are kept, which makes four with this one.
    nodes.pushBack(node);
    ASSERT_TRUE(read_ref_vector_from_lua(L, 1, &nodes, "test"));
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes.at(0), node);  // what was there stays first
    EXPECT_EQ(nodes.at(1), node);
    EXPECT_EQ(nodes.at(2), sprite);
    EXPECT_EQ(nodes.at(3), widget);
    EXPECT_EQ(sprite->getReferenceCount(), 2u) << "the vector holds a reference";
    EXPECT_EQ(other->getReferenceCount(), 1u);
    EXPECT_EQ(lua_gettop(L), 1);

    // Vectors of the root class take every live engine object.
    veng::Vector<veng::Ref*> refs;
    // The same table now yields other too, as it derives from the root class; the number, the
    // string, the plain object, the light userdata and the gone node are still skipped.
    ASSERT_TRUE(read_ref_vector_from_lua(L, -1, &refs));
    EXPECT_EQ(refs.size(), 4);  // node, sprite, other, widget

    const struct {
        const char* lua;
        bool ok;
    } cases[] = {{"{}", true}, {"{1, 'two', {}, true}", true}, {"nil", false}, {"5", false}, {"'t'", false}};
    // A table with nothing usable is a successful read of no objects, while a value that is not a
    // table is a failure.
    for (const auto& c : cases) {
        push(c.lua);
        veng::Vector<Node*> none;
        EXPECT_EQ(read_ref_vector_from_lua(L, lua_gettop(L), &none), c.ok) << c.lua;
        EXPECT_TRUE(none.empty()) << c.lua;
        lua_pop(L, 1);
    }
    EXPECT_FALSE(read_ref_vector_from_lua(L, 1, static_cast<veng::Vector<Node*>*>(nullptr)));
    EXPECT_FALSE(read_ref_vector_from_lua(L, 2, &nodes));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ObjectConversions, RefVectorAndMapPushersSkipUnregisteredWithoutHoles) {
    // Widget sits in the middle so that a hole would show: sprite has to move up to index 2. The
    // container pushers take no class name to fall back on, so an unrecorded class is skipped
    // here, where push_object_to_lua would use the declared one.
    veng::Vector<Node*> nodes{node, widget, sprite};
    push_ref_vector_to_lua(L, nodes);
    ASSERT_EQ(lua_objlen(L, 1), 2u);
    lua_rawgeti(L, 1, 1);
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), node);
    lua_rawgeti(L, 1, 2);
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), sprite);
    EXPECT_EQ(lua_class(-1), "cc.Sprite");
    lua_pop(L, 2);
    EXPECT_EQ(sprite->getReferenceCount(), 2u) << "only the vector holds a reference";

    veng::Map<std::string, Node*> map;
    map.insert("a", node);
    map.insert("w", widget);
    map.insert("s", sprite);
    push_ref_map_to_lua(L, map);
    EXPECT_TRUE(holds(-1, "tolua.type(r.a) == 'cc.Node' and r.w == nil and tolua.type(r.s) == 'cc.Sprite'"));
    // Counting the keys shows that the skipped widget left no entry under another key either.
    EXPECT_TRUE(
        holds(-1, "(function() local n = 0; for _ in pairs(r) do n = n + 1 end; return n end)() == 2"));

    // A class recorded by a module but not declared in this state is left
    // out the same way.
    record_lua_type<Widget>(L, "Widget", "cc.Widget");
    push_ref_vector_to_lua(L, nodes);
    EXPECT_TRUE(holds(-1, "#r == 2 and tolua.type(r[2]) == 'cc.Sprite'"));
    lua_pop(L, 1);

    push_ref_vector_to_lua(L, veng::Vector<Node*>());
    push_ref_map_to_lua(L, veng::Map<std::string, Node*>());
    EXPECT_EQ(dump(-1), "{}");
    EXPECT_EQ(dump(-2), "{}");
    // The four values are the first vector table, the map table and the two empty ones; the table
    // pushed in between was popped.
    EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(ObjectConversions, ArgsAsRefVectorSkipsNonObjectsAndFailsOnForeignUserdata) {
    lua_pushstring(L, "self");
    push_ref(node, "cc.Node");
    lua_pushstring(L, "skipped");
    push_ref(sprite, "cc.Sprite");
    push_ref(other, "cc.Other");  // an engine object of another class: skipped
    push_gone_node();             // gone: skipped
    // The count leaves out self in slot 1: six values give 5, and argument i sits in slot i + 1.
    const int argc = lua_gettop(L) - 1;

    veng::Vector<Node*> layers;
    EXPECT_FALSE(read_args_as_ref_vector(L, 0, &layers));
    EXPECT_FALSE(read_args_as_ref_vector(nullptr, argc, &layers));
    // A negative count succeeds and adds nothing, whereas a count of zero is refused.
    EXPECT_TRUE(read_args_as_ref_vector(L, -1, &layers));
    EXPECT_TRUE(layers.empty());
    ASSERT_TRUE(read_args_as_ref_vector(L, argc, &layers));
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers.at(0), node);
    EXPECT_EQ(layers.at(1), sprite);
    EXPECT_EQ(node->getReferenceCount(), 2u);

    // A plain usertype or a light userdata fails the read; what came before stays.
    for (const auto& pushForeign : {std::function<void()>([&] { tolua_pushusertype(L, &plain, "cc.Plain"); }),
                                    std::function<void()>([&] { lua_pushlightuserdata(L, node); })}) {
        lua_settop(L, 0);
        lua_pushstring(L, "self");
        push_ref(sprite, "cc.Sprite");
        pushForeign();
        push_ref(node, "cc.Node");
        veng::Vector<Node*> partial;
        // The three arguments fill slots 2 to 4. Reading stops at the foreign value in slot 3, so
        // node in slot 4 is not added. The table reader differs: it skips the same two kinds of
        // value and succeeds.
        EXPECT_FALSE(read_args_as_ref_vector(L, 3, &partial));
        ASSERT_EQ(partial.size(), 1);
        EXPECT_EQ(partial.at(0), sprite);
        EXPECT_EQ(lua_gettop(L), 4);
    }
}

TEST_F(ObjectConversions, RayCastInfoPushesItsShapeAsAnObject) {
    RayCastInfo info;
    info.shape = sprite;
    info.start = veng::Vec2(1, 2);
    info.end = veng::Vec2(3, 4);
    info.contact = veng::Vec2(2, 3);
    info.normal = veng::Vec2(0, -1);
    // One half is exact in both float and double, so the Lua comparison and the dumped text need
    // no tolerance.
    info.fraction = 0.5f;
    push_physics_raycast_info_to_lua(L, info);
    EXPECT_TRUE(holds(-1,
                      "tolua.type(r.shape) == 'cc.Sprite' and r.start.x == 1 and r.ended.y == 4 "
                      "and r.contact.x == 2 and r.normal.y == -1 and r.fraction == 0.5"));
    EXPECT_EQ(sprite->getReferenceCount(), 1u) << "the shape is not retained";
    info.shape = nullptr;
    push_physics_raycast_info_to_lua(L, info);
    // The dump sorts its keys, which makes the text stable. No shape key appears, because a nil
    // field does not exist in a Lua table.
    EXPECT_EQ(dump(-1), "{contact={x=2,y=3},ended={x=3,y=4},fraction=0.5,normal={x=0,y=-1},start={x=1,y=2}}");
    EXPECT_EQ(lua_gettop(L), 2);
}

}  // namespace
