// The binding frame through the probe classes: every row of the argument and
// result tables, the three wrong-count formats, the invalid-arguments and
// invalid-self errors, overload trial order, defaults, renames, the
// constructors of reference-counted and Lua-owned classes, and hand-written
// additions that call one engine function.
#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include "bindings/manual/lua_veng_manual.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Node.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/BindingFrame.h"
#include "runtime/HandWritten.h"
#include "script/LuaStack.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/generated/lua_class_names.h"  // the Lua class of cc.MenuItem
#include "tests/bindings/generated/probe/probe.h"

// Drives the C++ to Lua binding frame with probe classes whose setters and getters cover the
// parameter and result kinds, and with small hand-written bindings. A Lua call passes through the
// self test, the argument count, the readers and then the engine function, and the tests check
// what comes back or which error is raised at each stage. Exact message text is compared, down to
// its trailing spaces and line breaks. CallRecorder shows which engine function ran, or that none
// did. Several tests also use a second Lua state or a coroutine, because the self test keeps
// knowledge between calls.
int lua_veng_probe_define_classes(lua_State* L);

using bindings_test::LuaCase;

namespace {

// Every case starts with a fresh probe `p` and the nodes `node`, `node2`
// and the menu item `item` (a class derived from cc.Node).
const char* kProbePrelude = "local p = cc.Probe:new()\n";

// A hand-written method that the additions entry sets into a class table.
constexpr manual::Field method(const char* name, lua_CFunction function) {
    // The name given here is just the key in the class table. Messages take their names from the
    // function's own Binding, so a failing p.setChained reports 'probe_setIntUnder'.
    return {manual::Field::Kind::Method, name, function, nullptr};
}

class BindingFrameTest : public bindings_test::LuaCallTest {
protected:
    BindingFrameTest() : LuaCallTest(kProbePrelude) {}

    // The base SetUp() comes first because the pushes need its Lua state. The names must match
    // those the Lua chunks use.
    void SetUp() override {
        LuaCallTest::SetUp();
        pushGlobal(node, "node");
        pushGlobal(node2, "node2");
        pushGlobal(item, "item");
    }

    // The fixture's objects live until the end of the case, as globals.

    veng::Node* node = veng::Node::create();
    // Created as the fixture is constructed, so the pointers are already set when SetUp() pushes
    // them.
    veng::Node* node2 = veng::Node::create();
    veng::MenuItem* item = veng::MenuItem::create();
};

// Values are cut towards zero and then wrapped to the parameter's width: 70000 - 65536 = 4464 and
// 40000 - 65536 = -25536 for a short, 200 - 256 = -56 for a signed char, 300 - 256 = 44 for an
// unsigned byte. For an int, both 2147483648 and NaN must give the lowest value, and 1e40 becomes
// infinity as a float. Text that reads as a number is accepted.
TEST_F(BindingFrameTest, NumberParametersNarrowToTheirDeclaredType) {
    expectTable({
        {"p:setFloat(1.5) return p:getFloat()", "1.5"},
        {"p:setFloat('2.25') return p:getFloat()", "2.25"},
        {"p:setFloat(1e40) return p:getFloat()", "inf"},
        {"p:setDouble(0.1) return p:getDouble()", "0.1"},
        {"p:setInt(2.7) return p:getInt()", "2"},
        {"p:setInt(-2.7) return p:getInt()", "-2"},
        {"p:setInt(2147483648) return p:getInt()", "-2147483648"},
        {"p:setInt(0/0) return p:getInt()", "-2147483648"},
        {"p:setInt('5') return p:getInt()", "5"},
        {"p:setShort(70000) return p:getShort()", "4464"},
        {"p:setShort(40000) return p:getShort()", "-25536"},
        {"p:setSChar(200) return p:getSChar()", "-56"},
        {"p:setLanguage(1) return p:getLanguage()", "1"},
        {"p:setUInt(-1) return p:getUInt()", "4294967295"},
        {"p:setUInt(4294967296) return p:getUInt()", "0"},
        {"p:setGLenum(0x303) return p:getGLenum()", "771"},
        {"p:setSSize(-5.9) return p:getSSize()", "-5"},
        {"p:setLong(7.9) return p:getLong()", "7"},
        {"p:setUByte(300) return p:getUByte()", "44"},
        {"p:setUByte(256) return p:getUByte()", "0"},
        {"p:setUByte(-1) return p:getUByte()", "255"},
        {"p:setUShort(70000) return p:getUShort()", "4464"},
        {"p:setUShort(-1) return p:getUShort()", "65535"},
    });
}

// The first four rows store a real value before passing nil, so the result shows that nil
// overwrote it and was not merely ignored.
TEST_F(BindingFrameTest, NilReadsAsFalseEmptyOrNullButFailsForNumbersAndStructures) {
    expectTable({
        {"p:setBool(true) p:setBool(nil) return p:isBool()", "false"},
        {"p:setText('x') p:setText(nil) return '[' .. p:getText() .. ']'", "[]"},
        {"p:setCText('x') p:setCText(nil) return '[' .. p:getCText() .. ']'", "[]"},
        {"p:setNode(node) p:setNode(nil) return p:getNode()", "nil"},
        {"return err(p.setInt, p, nil)", "invalid arguments in function 'lua_veng_Probe_setInt'"},
        {"return err(p.setFloat, p, nil)", "invalid arguments in function 'lua_veng_Probe_setFloat'"},
        {"return err(p.setVec2, p, nil)", "invalid arguments in function 'lua_veng_Probe_setVec2'"},
        {"return err(p.setNodes, p, nil)", "invalid arguments in function 'lua_veng_Probe_setNodes'"},
    });
}

// Numbers pass as text, but a boolean must be a real boolean: neither 1 nor 'true' will do. Text
// ends at its first zero byte, which is why 'a\0b' comes back with length 1. An object of a
// derived class passes for its base, as item does for a node.
TEST_F(BindingFrameTest, TextBooleanAndObjectParametersAcceptOnlyTheirKinds) {
    expectTable({
        {"p:setText(5) return p:getText()", "5"},
        {"p:setText('a\\0b') return #p:getText()", "1"},
        {"p:setCText('abc') return p:getCText()", "abc"},
        {"return p:getNullCText()", "nil"},
        {"return err(p.setText, p, {})", "invalid arguments in function 'lua_veng_Probe_setText'"},
        {"return err(p.setText, p, true)", "invalid arguments in function 'lua_veng_Probe_setText'"},
        {"p:setBool(true) return p:isBool()", "true"},
        {"return err(p.setBool, p, 1)", "invalid arguments in function 'lua_veng_Probe_setBool'"},
        {"return err(p.setBool, p, 'true')", "invalid arguments in function 'lua_veng_Probe_setBool'"},
        {"p:setNode(node) return rawequal(p:getNode(), node)", "true"},
        {"p:setNode(item) return rawequal(p:getNode(), item)", "true"},
        {"return err(p.setNode, p, p)", "invalid arguments in function 'lua_veng_Probe_setNode'"},
        {"return err(p.setNode, p, {})", "invalid arguments in function 'lua_veng_Probe_setNode'"},
        {"return err(p.setNode, p, 5)", "invalid arguments in function 'lua_veng_Probe_setNode'"},
        // Classes no registration declares: only nil passes.
        {"p:setRenderer(nil) return 'ok'", "ok"},
        {"return err(p.setRenderer, p, node)", "invalid arguments in function 'lua_veng_Probe_setRenderer'"},
        // A class of another namespace is tested as its own module's class.
        {"p:setWidget(nil) return 'ok'", "ok"},
        {"return err(p.setWidget, p, node)", "invalid arguments in function 'lua_veng_Probe_setWidget'"},
        {"p:setVecPointer(nil) return 'ok'", "ok"},
        {"return err(p.setVecPointer, p, {x = 1})",
         "invalid arguments in function 'lua_veng_Probe_setVecPointer'"},
        // A structure with no reader never fits, whatever is given.
        {"return err(p.setBezier, p, {})", "invalid arguments in function 'lua_veng_Probe_setBezier'"},
        {"return err(p.setBezier, p, nil)", "invalid arguments in function 'lua_veng_Probe_setBezier'"},
        // An untyped pointer reads from nothing; as a result it returns self.
        {"return err(p.setData, p, nil)", "invalid arguments in function 'lua_veng_Probe_setData'"},
        {"return rawequal(p:getData(), p)", "true"},
    });
}

// A missing or non-numeric field takes a default: 0 for coordinates, but 255 for the alpha of a
// Color4B while a Color4F gets 0. Colour bytes wrap, so 300 is stored as 44. A matrix table that
// is too short is refused outright and not padded. The last row changes one returned table and
// checks that the next result does not show it.
TEST_F(BindingFrameTest, StructuresTravelAsTablesAndComeBackFresh) {
    expectTable({
        {"p:setVec2({x = 1, y = 2}) local v = p:getVec2() return v.x, v.y", "1, 2"},
        {"p:setVec2({x = 3}) local v = p:getVec2() return v.x, v.y", "3, 0"},
        {"p:setVec2({x = 'a', y = 2}) local v = p:getVec2() return v.x, v.y", "0, 2"},
        {"return err(p.setVec2, p, 5)", "invalid arguments in function 'lua_veng_Probe_setVec2'"},
        {"p:setVec3({x = 1, y = 2, z = 3}) local v = p:getVec3() return v.x, v.y, v.z", "1, 2, 3"},
        {"p:setVec4({x = 1, w = 4}) local v = p:getVec4() return v.x, v.w", "1, 4"},
        {"p:setSize({width = 960, height = 540}) local s = p:getSize() return s.width, s.height", "960, 540"},
        {"p:setRect({x = 1, y = 2, width = 3, height = 4}) local r = p:getRect() "
         "return r.x, r.y, r.width, r.height",
         "1, 2, 3, 4"},
        {"p:setColor3B({r = 300, g = 2, b = 3}) local c = p:getColor3B() return c.r, c.g, c.b", "44, 2, 3"},
        {"p:setColor4B({r = 1}) local c = p:getColor4B() return c.r, c.g, c.a", "1, 0, 255"},
        {"p:setColor4F({r = 0.5}) local c = p:getColor4F() return c.r, c.a", "0.5, 0"},
        {"local m = {} for i = 1, 16 do m[i] = i end p:setMat4(m) local r = p:getMat4() return #r, r[1], "
         "r[16]",
         "16, 1, 16"},
        {"return err(p.setMat4, p, {1, 2, 3})", "invalid arguments in function 'lua_veng_Probe_setMat4'"},
        {"p:setBlendFunc({src = 1, dst = 771}) local b = p:getBlendFunc() return b.src, b.dst", "1, 771"},
        {"p:setTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 6}) local t = p:getTransform() "
         "return t.a, t.tx, t.ty",
         "1, 5, 6"},
        {"local a = p:getVec2() a.x = 9 local b = p:getVec2() return rawequal(a, b), b.x", "false, 0"},
    });
}

// Of the five entries given, the number 42 and the probe are dropped and the other three close up
// in their order, so #t is 3 and no index between them is nil. The argument itself must still be a
// table.
TEST_F(BindingFrameTest, ObjectArraysSkipOtherValuesAndComeBackWithoutHoles) {
    expectTable({
        {"p:setNodes({node, 42, p, item, node2}) local t = p:getNodes() "
         "return #t, rawequal(t[1], node), rawequal(t[2], item), rawequal(t[3], node2)",
         "3, true, true, true"},
        {"p:setNodes({}) return #p:getNodes()", "0"},
        {"return err(p.setNodes, p, 42)", "invalid arguments in function 'lua_veng_Probe_setNodes'"},
    });
}

// In a value map the entry under the number key 5 is left out, while an integer-keyed map takes
// and returns its key as the text '3'. In a text array the number 5 becomes '5' and the empty
// table is skipped, so four entries come back as three.
TEST_F(BindingFrameTest, ValueTreesAndTextArraysTravelAsTables) {
    expectTable({
        {"p:setValue('v') return p:getValue()", "v"},
        {"p:setValueMap({a = 1, b = 'x', c = true, [5] = 'skip'}) local m = p:getValueMap() "
         "return m.a, m.b, m.c, m[5]",
         "1, x, true, nil"},
        {"p:setValueVector({1, 'two', false}) local v = p:getValueVector() return #v, v[2], v[3]",
         "3, two, false"},
        {"p:setIntKeyMap({['3'] = 'c'}) return p:getIntKeyMap()['3']", "c"},
        {"p:setStrings({'a', 5, {}, 'b'}) local s = p:getStrings() return #s, s[2], s[3]", "3, 5, b"},
        {"return err(p.setValueMap, p, 5)", "invalid arguments in function 'lua_veng_Probe_setValueMap'"},
        {"return err(p.setStrings, p, nil)", "invalid arguments in function 'lua_veng_Probe_setStrings'"},
    });
}

// The endings differ by form: methods and constructors end in a space and a line break, statics
// with one list in a line break and a space, and the static make, which has several lists, in
// nothing. With a single list, a fitting count with a value of the wrong kind gives the
// invalid-arguments error instead.
TEST_F(BindingFrameTest, WrongCountsUseTheMessageOfTheirForm) {
    expectTable({
        {"return err(p.setInt, p, 1, 2)",
         "cc.Probe:setInt has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(p.setInt, p)", "cc.Probe:setInt has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.Probe.new, cc.Probe, 1)",
         "cc.Probe:Probe has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(cc.Probe.describe, cc.Probe)",
         "cc.Probe:describe has wrong number of arguments: 0, was expecting 1\n "},
        // A static called with a dot does not pass the class table.
        {"return err(cc.Probe.create)",
         "cc.Probe:create has wrong number of arguments: -1, was expecting 0\n "},
        {"return err(cc.Probe.make, cc.Probe, 1, 2, 3)",
         "cc.Probe:make has wrong number of arguments: 3, was expecting 2"},
        // Several lists: a fitting count with unfitting values is a wrong count.
        {"return err(cc.Probe.make, cc.Probe, {})",
         "cc.Probe:make has wrong number of arguments: 1, was expecting 2"},
        {"return err(p.place, p, node, 'a')",
         "cc.Probe:place has wrong number of arguments: 2, was expecting 3 \n"},
        // The message names the last engine function in trial order.
        {"return err(p.clearAll, p, 1, 2)",
         "cc.Probe:clearAll has wrong number of arguments: 2, was expecting 0 \n"},
        // Defaults: the message names the required count.
        {"return err(p.withDefault, p)",
         "cc.Probe:withDefault has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(p.withDefault, p, 'x', true)",
         "invalid arguments in function 'lua_veng_Probe_withDefault'"},
        {"return err(cc.Probe.describe, cc.Probe, string.rep('x', 100), {})",
         "invalid arguments in function 'lua_veng_Probe_describe'"},
    });
}

// Hand-written additions of the probe that call one engine function each,
// the setter under the call rules given.
template <class CallRules>
int setIntUnder(lua_State* L) {
    // The first text appears in wrong-count messages and the second in invalid-arguments and
    // invalid-self messages. The final 1 is the count the message says was expected.
    static constexpr binding::Binding b{"cc.Probe:setIntUnder", "probe_setIntUnder", binding::Form::Method,
                                        true, 1};
    // The engine method is a template argument, so its parameter and result types are known at
    // compile time and choose the readers. CallRules decides what is returned and what happens
    // when a value cannot be read.
    return binding::engine_method<veng::Probe, &veng::Probe::setInt, CallRules>(L, b);
}

int getIntOnce(lua_State* L) {
    static constexpr binding::Binding b{"cc.Probe:getIntOnce", "probe_getIntOnce", binding::Form::Method,
                                        true, 0};
    // No call rules are named, so the frame's default ones apply and the int is returned.
    return binding::engine_method<veng::Probe, &veng::Probe::getInt>(L, b);
}

int createOnce(lua_State* L) {
    // The static form expects the class table in the first slot and selects the message that ends
    // in a line break and a space.
    static constexpr binding::Binding b{"cc.Probe:createOnce", "probe_createOnce", binding::Form::Static,
                                        true, 0};
    return binding::engine_function<veng::Probe, &veng::Probe::create>(L, b);
}

// Answers its count.
int answerCount(lua_State* L, const binding::Binding& b, binding::ArgumentCounts counts) {
    // The frame checks the count against counts before it runs the outer function. AnyArguments
    // then accepts values of whatever kind, so the inner function is reached for every allowed
    // count. argc leaves out self or the class table: p:countOneOrThree(1) answers 1.
    return binding::call(L, b, counts, [](binding::Call& c) {
        return c.list<binding::AnyArguments>([&](binding::AnyArguments) { return c.argc; });
    });
}

int countAtLeastOne(lua_State* L) {
    static constexpr binding::Binding b{"cc.Probe:countAtLeastOne", "probe_countAtLeastOne",
                                        binding::Form::Static, true, 1};
    // There is no upper bound, and an explicit nil is counted as an argument, so
    // countAtLeastOne(nil) answers 1.
    return answerCount(L, b, binding::ArgumentCounts::at_least(1));
}

TEST_F(BindingFrameTest, AdditionsCallingOneEngineFunctionFollowTheirCallRules) {
    // One setter is registered three times under different call rules, so the rows compare the
    // rules alone. The empty entry closes the table.
    static const manual::Field additions[] = {method("setChained", setIntUnder<binding::Call>),
                                              method("setQuietly", setIntUnder<binding::QuietCall>),
                                              method("setStrictly", setIntUnder<binding::NoResultCall>),
                                              method("getOnce", getIntOnce),
                                              method("createOnce", createOnce),
                                              method("countAtLeastOne", countAtLeastOne),
                                              {}};
    // Has to happen before the rows run, because they look the new names up in the class table.
    manual::add_fields(L, "cc.Probe", additions);
    // select('#', ...) counts results, which tells a call that returns nothing from one that
    // returns nil. Reading the value afterwards shows what a refused call left: after
    // setQuietly(4) and setQuietly('x') it is still 4, and after the failing setStrictly('x')
    // still 5.
    expectTable({
        // The frame's rules: self back, an unreadable value raises.
        {"return rawequal(p:setChained(3), p), p:getOnce(), err(p.setChained, p, 'x')",
         "true, 3, invalid arguments in function 'probe_setIntUnder'"},
        // The quiet rules: nothing back, an unreadable value does nothing.
        {"p:setChained(3) return select('#', p:setQuietly(4)), select('#', p:setQuietly('x')), p:getOnce()",
         "0, 0, 4"},
        // No result, but an unreadable value raises.
        {"return select('#', p:setStrictly(5)), err(p.setStrictly, p, 'x'), p:getOnce()",
         "0, invalid arguments in function 'probe_setIntUnder', 5"},
        {"return err(p.setQuietly, p), err(p.getOnce, cc.Probe)",
         "cc.Probe:setIntUnder has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid 'self' in function 'probe_getIntOnce'"},
        {"return tolua.type(cc.Probe:createOnce()), err(cc.Probe.createOnce, cc.Probe, 1)",
         "cc.Probe, cc.Probe:createOnce has wrong number of arguments: 1, was expecting 0\n "},
        {"return cc.Probe:countAtLeastOne(1, 2, 3), cc.Probe:countAtLeastOne(nil), "
         "err(cc.Probe.countAtLeastOne, cc.Probe)",
         "3, 1, cc.Probe:countAtLeastOne has wrong number of arguments: 0, was expecting 1\n "},
    });
}

// Hand-written methods whose counts are no one range: each answers its count.
int countOneOrThree(lua_State* L) {
    static constexpr binding::Binding b{"cc.Probe:countOneOrThree", "probe_countOneOrThree",
                                        binding::Form::Method, true, 3};
    // The braces list the exact counts allowed, so 2 is refused although it lies between 1 and 3.
    return answerCount(L, b, {1, 3});
}

int countOfClass(lua_State* L) {
    static constexpr binding::Binding b{"cc.Probe:count", "probe_count", binding::Form::MethodOfClass, true,
                                        2};
    // Takes no arguments or two. The message speaks of 2, the number in the Binding, also when
    // three are given.
    return answerCount(L, b, {0, 2});
}

int countOfClassAtLeastTwo(lua_State* L) {
    // Differs from countOfClass in its form, whose message has the word "has" before "wrong
    // number".
    static constexpr binding::Binding b{"cc.Probe:count", "probe_count", binding::Form::MethodOfClassHas,
                                        true, 2};
    return answerCount(L, b, binding::ArgumentCounts::at_least(2));
}

int countOfFunction(lua_State* L) {
    static constexpr binding::Binding b{"cc.Probe:count", "probe_count", binding::Form::FunctionOfClass, true,
                                        1};
    // Accepts one or two arguments but names 1 as expected, since that number comes from the
    // Binding and not from this list.
    return answerCount(L, b, {1, 2});
}

// The older classes' message, its method and class taken from the
// description.
int countByDescription(lua_State* L) {
    // The description is split for this message: the part after the colon is the method, and the
    // class is shown without its "cc." prefix, giving 'countByDescription' function of Probe.
    static constexpr binding::Binding b{"cc.Probe:countByDescription", "probe_countByDescription",
                                        binding::Form::MethodOfClass, true, 1};
    return answerCount(L, b, {1});
}

// The number in a message is fixed for each binding, whatever count was given: countOneOrThree
// says it was expecting 3 both for two arguments and for none. The bindings described as
// "cc.Probe:count" show that the text follows the description and not the key they are registered
// under.
TEST_F(BindingFrameTest, CountsWithGapsOrNoUpperBoundKeepTheirMessages) {
    static const manual::Field additions[] = {method("countOneOrThree", countOneOrThree),
                                              method("countOfClass", countOfClass),
                                              method("countOfClassAtLeastTwo", countOfClassAtLeastTwo),
                                              method("countOfFunction", countOfFunction),
                                              method("countByDescription", countByDescription),
                                              {}};
    manual::add_fields(L, "cc.Probe", additions);
    expectTable({
        {"return p:countOneOrThree(1), p:countOneOrThree(1, 2, 3)", "1, 3"},
        {"return err(p.countOneOrThree, p, 1, 2)",
         "cc.Probe:countOneOrThree has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(p.countOneOrThree, p)",
         "cc.Probe:countOneOrThree has wrong number of arguments: 0, was expecting 3 \n"},
        {"return p:countOfClass(), p:countOfClass(1, 2)", "0, 2"},
        {"return err(p.countOfClass, p, 1), err(p.countOfClass, p, 1, 2, 3)",
         "'count' function of Probe wrong number of arguments: 1, was expecting 2\n, "
         "'count' function of Probe wrong number of arguments: 3, was expecting 2\n"},
        {"return p:countOfClassAtLeastTwo(1, 2), p:countOfClassAtLeastTwo(1, 2, 3, 4, 5)", "2, 5"},
        {"return err(p.countOfClassAtLeastTwo, p, 1)",
         "'count' function of Probe has wrong number of arguments: 1, was expecting 2\n"},
        {"return p:countOfFunction(1), p:countOfFunction(1, 2), err(p.countOfFunction, p)",
         "1, 2, cc.Probe:count function of Probe has wrong number of arguments: 0, was expecting 1\n"},
        {"return p:countByDescription(1), err(p.countByDescription, p, 1, 2)",
         "1, 'countByDescription' function of Probe wrong number of arguments: 2, was expecting 1\n"},
    });
}

TEST_F(BindingFrameTest, OneListBindingsRunEveryReaderBeforeRaising) {
    // The spy is an empty table whose __index notes each key that is looked up. The first argument
    // 'bad' already fails, yet x and y are noted, so the second reader ran as well. Lua evaluates
    // the results from left to right, so seen is filled by the time it is joined.
    EXPECT_EQ("invalid arguments in function 'lua_veng_Probe_pair', x,y",
              run("local seen = {}\n"
                  "local spy = setmetatable({}, {__index = function(t, k) seen[#seen + 1] = k end})\n"
                  "return err(p.pair, p, 'bad', spy), table.concat(seen, ',')"));
}

TEST_F(BindingFrameTest, ListsAreTriedInOrderAndDefaultsFilled) {
    // The expected lines show which overload won. The text '5' reads as a number and so goes to
    // the integer list, while 'five' falls through to the text list and is recorded in quotes.
    // With clearAll, the count alone decides: no argument reaches clearAll, and a nil reaches
    // clearAllWithCleanup as false. Left-out arguments appear with their defaults, such as -1 for
    // describe and true for withDefault.
    const std::vector<std::pair<const char*, const char*>> calls = {
        {"p:place(node, 1, '5')", "Probe::place(<Node>, 1, 5)"},
        {"p:place(node, 1, 'five')", "Probe::place(<Node>, 1, \"five\")"},
        {"p:place(node)", "Probe::place(<Node>)"},
        {"p:place(nil, 2)", "Probe::place(null, 2)"},
        {"p:choose(nil)", "Probe::choose(null)"},
        {"p:choose(5)", "Probe::choose(\"5\")"},
        {"p:withDefault(3)", "Probe::withDefault(3, true)"},
        {"p:withDefault(3, false)", "Probe::withDefault(3, false)"},
        {"p:clearAll()", "Probe::clearAll()"},
        {"p:clearAll(nil)", "Probe::clearAllWithCleanup(false)"},
        {"cc.Probe:describe('x')", "Probe::describe(\"x\", -1)"},
        {"cc.Probe:make('7')", "Probe::make(7)"},
        {"cc.Probe:make(nil, 2)", "Probe::make(\"\", 2)"},
        {"p:setCallback(function() end)", "Probe::setCallback(empty)"},
        {"p:setCallback(42)", "Probe::setCallback(empty)"},
        {"p:setWidget(nil)", "Probe::setWidget(null)"},
    };
    for (const auto& call : calls) {
        // Clears the record before each call, so one that fails to reach the engine cannot pass on
        // the line left by the call before it.
        veng::CallRecorder::clear();
        EXPECT_EQ("", run(call.first)) << call.first;
        EXPECT_EQ(call.second, veng::CallRecorder::last()) << call.first;
    }
}

// Records the frame cannot convert: a list with a parameter no reader takes
// never reaches the engine; a result nothing pushes leaves the top of the
// stack (the last argument) as the binding's result.
TEST_F(BindingFrameTest, UnreadParametersAndUnpushedResults) {
    // keepRecord has several lists, so a list that cannot be read ends in a wrong count, here 2
    // against 1. takeRecord has a single list and reports invalid arguments. getRecord(5) answers
    // 5 because its own argument is still on top of the stack.
    expectTable({
        {"return rawequal(p:keepRecord(4), p)", "true"},
        {"return err(p.keepRecord, p, 4, {})",
         "cc.Probe:keepRecord has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(p.takeRecord, p, 4, {})", "invalid arguments in function 'lua_veng_Probe_takeRecord'"},
        {"return p:getRecord(5)", "5"},
        {"return err(p.getRecord, p)",
         "cc.Probe:getRecord has wrong number of arguments: 0, was expecting 1 \n"},
    });
    // Emptied first, so the check that nothing was recorded speaks for the takeRecord call alone.
    veng::CallRecorder::clear();
    EXPECT_EQ("invalid arguments in function 'lua_veng_Probe_takeRecord'",
              run("return err(p.takeRecord, p, 4, p)"));
    EXPECT_EQ("", veng::CallRecorder::last());
    // The script gets its own argument '7' back, while the engine function did run, with the
    // number 7, as the record below shows.
    EXPECT_EQ("7", run("return p:getRecord('7')"));
    EXPECT_EQ("Probe::getRecord(7)", veng::CallRecorder::last());
}

TEST_F(BindingFrameTest, ABindingCanBeNamedAfterItsEngineFunction) {
    // Lua calls it find, but the record and both messages carry the engine's name findByName.
    EXPECT_EQ("0", run("return p:find('x')"));
    EXPECT_EQ("Probe::findByName(\"x\")", veng::CallRecorder::last());
    EXPECT_EQ("invalid arguments in function 'lua_veng_Probe_findByName'", run("return err(p.find, p, {})"));
    EXPECT_EQ("cc.Probe:findByName has wrong number of arguments: 0, was expecting 1 \n",
              run("return err(p.find, p)"));
    // The generated header declares it under that name; the class table
    // holds it under the Lua method's only.
    lua_pushcfunction(L, lua_veng_Probe_findByName);
    // As a plain global function it receives self as an ordinary first argument, hence
    // findByName(p, 'y'). rawget skips metatables, so nil means the class table itself has no such
    // key.
    lua_setglobal(L, "findByName");
    EXPECT_EQ("0, nil", run("return findByName(p, 'y'), rawget(cc.Probe, 'findByName')"));
    EXPECT_EQ("Probe::findByName(\"y\")", veng::CallRecorder::last());
}

// A void method returns its self, which is what makes chained calls work. An object pushed twice
// gives the same userdata, so rawequal holds. A derived object is reported under its own class and
// can still use its base's setters, while a null result arrives as nil.
TEST_F(BindingFrameTest, ResultsChainKeepIdentityAndClass) {
    expectTable({
        {"return rawequal(p:setInt(1):setFloat(2), p), p:getInt()", "true, 1"},
        {"p:setNode(node) return rawequal(p:getNode(), p:getNode())", "true"},
        {"return tolua.type(cc.Probe:new()), cc.Probe:new():getReferenceCount()", "cc.Probe, 1"},
        {"return tolua.type(cc.Probe:create()), cc.Probe:make(1)", "cc.Probe, nil"},
        {"return tolua.type(cc.ProbeChild:new())", "cc.ProbeChild"},
        {"local c = cc.ProbeChild:new() c:setInt(4) return c:getDepth(), c:getInt()", "0, 4"},
        {"return cc.Probe:describe('x')", ""},
        // A result whose class no registration declares pushes nothing: the
        // call returns the object it was called on.
        {"local h = cc.ProbeHolder:new() return rawequal(h:getAtlas(), h)", "true"},
        {"return cc.ProbeHolder:new():getNothing()", "nil"},
        {"return cc.ProbeHolder:new():fetch()", "42"},
    });
}

// A method answers exactly its results whether its self test takes the
// path that compares one metatable or the full test (the first call after a
// class is declared, or of a class derived from the method's): a value,
// self for a void call, and the last argument for a result nothing pushes.
TEST_F(BindingFrameTest, MethodsAnswerExactlyTheirResultsOnEitherPathOfTheSelfTest) {
    // count() returns the number of results and the first of them, so a surplus or missing result
    // shows up. The loop makes the same six calls on a probe and on an object of the derived
    // class.
    const std::string code =
        "local c, h = cc.ProbeChild:new(), cc.ProbeHolder:new()\n"
        "local function count(...) return select('#', ...), (...) end\n"
        "local r = {}\n"
        "for _, o in ipairs({p, c}) do\n"
        "  local n, v = count(o:setInt(7)) r[#r + 1] = n .. (rawequal(v, o) and 'self' or '?')\n"
        "  n, v = count(o:getInt()) r[#r + 1] = n .. ':' .. v\n"
        "  n, v = count(o:getText()) r[#r + 1] = n .. ':' .. type(v)\n"
        "  n, v = count(o:getVec2()) r[#r + 1] = n .. ':' .. type(v)\n"
        "  n, v = count(o:getData()) r[#r + 1] = n .. (rawequal(v, o) and 'self' or '?')\n"
        "  n, v = count(o:getRecord(5)) r[#r + 1] = n .. ':' .. v\n"
        "end\n"
        "local n, v = count(h:getAtlas()) r[#r + 1] = n .. (rawequal(v, h) and 'self' or '?')\n"
        "return table.concat(r, ' ')";
    // One entry for each of the six calls, in order: setInt, getInt, getText, getVec2, getData and
    // getRecord. The trailing space separates it from the next copy. The whole appears twice, for
    // p and for c, and the last "1self" is the holder's getAtlas.
    const std::string once = "1self 1:7 1:string 1:table 1self 1:5 ";
    const std::string expected = once + once + "1self";
    for (int round = 0; round < 3; ++round) {
        // Round 0 tells the frame that a class was declared, so its first call goes through the
        // full test. The later rounds begin with what the earlier ones left behind.
        if (round == 0) binding::class_declared(L);
        EXPECT_EQ(expected, run(code)) << "round " << round;
    }
}

// The functions are taken with a dot so that a chosen value can stand in for self. Nil, a plain
// table and an object of an unrelated class are refused, and so is a base object given to a method
// of the derived class.
TEST_F(BindingFrameTest, SelfMustBeALiveObjectOfTheClass) {
    expectTable({
        {"return err(p.getInt, nil)", "invalid 'self' in function 'lua_veng_Probe_getInt'"},
        {"return err(p.getInt, {})", "invalid 'self' in function 'lua_veng_Probe_getInt'"},
        {"return err(p.getInt, node)", "invalid 'self' in function 'lua_veng_Probe_getInt'"},
        {"return err(cc.ProbeChild.getDepth, p)",
         "invalid 'self' in function 'lua_veng_ProbeChild_getDepth'"},
    });
}

// Each state tests self against its own classes: calls alternating between
// two states, and one of them closed in between, answer as in one state.
TEST_F(BindingFrameTest, TwoStatesTestSelfEachAgainstTheirOwnClasses) {
    LuaStack* other = LuaStack::newStack();
    // Paired with the release() further down, which gives up this reference.
    other->retain();
    lua_State* L2 = other->luaState();
    // A new state does not have the probe classes, so they are defined there too before the code
    // runs.
    lua_veng_probe_define_classes(L2);
    // The code makes its own objects, since the globals node, node2 and item were set in the
    // fixture's state and not in this one.
    const std::string code =
        "local q, c = cc.Probe:new(), cc.ProbeChild:new() q:setInt(3) c:setInt(4)\n"
        "return q:getInt(), c:getInt(), c:getDepth(), err(cc.ProbeChild.getDepth, q)";
    const char* expected = "3, 4, 0, invalid 'self' in function 'lua_veng_ProbeChild_getDepth'";
    // The second round starts in the first state right after a call in the other, so knowledge of
    // one state's classes used for the other would show up as a wrong answer.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(expected, run(code)) << "round " << round;
        EXPECT_EQ(expected, bindings_test::run(L2, code)) << "round " << round;
    }
    other->release();
    // With the other state released, the fixture's state must still give the same answers.
    EXPECT_EQ(expected, run(code));
}

// A coroutine's calls test self as its state's main thread does, in
// either of two states, and so do the calls of a state opened after another
// closed (which may take the closed state's address).
TEST_F(BindingFrameTest, CoroutinesAndLaterStatesTestSelfAsTheMainThread) {
    // The same function runs directly and inside a coroutine. select(2, ...) drops the success
    // flag that resume puts first, so both tables hold the same four values when all goes well. A
    // failed resume would leave an error message in b and make the comparison false.
    const std::string code =
        "local q, c = cc.Probe:new(), cc.ProbeChild:new()\n"
        "local function calls() q:setInt(3) c:setInt(4)\n"
        "  return q:getInt(), c:getInt(), c:getDepth(), err(cc.ProbeChild.getDepth, q) end\n"
        "local a = {calls()}\n"
        "local b = {select(2, coroutine.resume(coroutine.create(calls)))}\n"
        "return table.concat(a, ', ') == table.concat(b, ', '), unpack(b)";
    const char* expected = "true, 3, 4, 0, invalid 'self' in function 'lua_veng_ProbeChild_getDepth'";
    // Each pass opens a new state after the one before it was released, which gives the allocator
    // the chance to hand out the same address again.
    for (int state = 0; state < 3; ++state) {
        LuaStack* other = LuaStack::newStack();
        other->retain();
        lua_State* L2 = other->luaState();
        lua_veng_probe_define_classes(L2);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(expected, run(code)) << "state " << state << ", round " << round;
            EXPECT_EQ(expected, bindings_test::run(L2, code)) << "state " << state << ", round " << round;
        }
        // Comes after both rounds and before the next newStack(), so at most one extra state is
        // open at a time.
        other->release();
    }
}

TEST_F(BindingFrameTest, StandInsKeepTheObjectsTheirSettersWereGiven) {
    // The holder is stored as a global and retained so that it is still there for the second
    // chunk, after the pool is drained. The node's count is 2 at this point.
    EXPECT_EQ("2",
              bindings_test::run(L,
                                 "_G.holder = cc.Probe:new() holder:retain() holder:setNode(cc.Node:new()) "
                                 "return holder:getNode():getReferenceCount()"));
    // Draining brings the node's count from 2 down to 1, and the reference that is left is the one
    // the probe's setter took.
    bindings_test::drainPool();
    // The probe still holds the node; once the probe goes, the node goes too.
    EXPECT_EQ("1, cc.Node, true",
              bindings_test::run(
                  L,
                  "local n = holder:getNode() local count, class = n:getReferenceCount(), tolua.type(n) "
                  "holder:release() return count, class, tolua.isnull(n)"));
}

// Reports how it was registered: it returns its first upvalue if it has one and the text "none"
// otherwise. Lua allows an upvalue index past the last one to be tested, and lua_isnone is then
// true.
int pushUpvalueOrNone(lua_State* L) {
    if (lua_isnone(L, lua_upvalueindex(1)))
        lua_pushliteral(L, "none");
    else
        lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// A function table lands at its path from the global table, making the
// tables on the way; "_G" is the global table itself, even while a script
// has rebound the field.
TEST_F(BindingFrameTest, FunctionTablesLandAtTheirPathOrInTheGlobalTable) {
    // The third field becomes the function's upvalue, and a null there registers the function
    // without one. The row of nulls ends the list.
    static const binding::ModuleFunction functions[] = {
        {"plain", pushUpvalueOrNone, nullptr},
        {"closure", pushUpvalueOrNone, "text"},
        {nullptr, nullptr, nullptr},
    };
    // Rebinds the field _G to 5 while saved_G keeps the real table. Functions meant for "_G" must
    // still land in that table, not fail on the number. The kept field lets the last check see
    // that an existing table is added to and not replaced.
    ASSERT_EQ("", run("probe_tables = {kept = 1} saved_G = _G _G = 5"));
    // A marker on the stack: the height must be 1 again after both registrations, which shows that
    // they leave nothing behind and take nothing extra away.
    lua_pushliteral(L, "mark");
    binding::register_functions(L, "_G", functions);
    binding::register_functions(L, "probe_tables.inner", functions);
    ASSERT_EQ(1, lua_gettop(L));
    lua_settop(L, 0);
    // Saves the rebound value in was before putting _G back. Then plain has no upvalue in either
    // place, closure has "text" in both, and kept is still 1.
    EXPECT_EQ("5, none, text, none, text, 1",
              run("local was = _G _G = saved_G saved_G = nil "
                  "return was, plain(), closure(), probe_tables.inner.plain(), "
                  "probe_tables.inner.closure(), probe_tables.kept"));
}

TEST_F(BindingFrameTest, LuaOwnedObjectsAreDestroyedByTheCollector) {
    // The test compares with the number alive beforehand and not with zero, so objects left from
    // elsewhere do not matter.
    const int before = veng::ProbeOwned::alive;
    EXPECT_EQ("7, cc.ProbeOwned", run("local o = cc.ProbeOwned:new() return o:getValue(), tolua.type(o)"));
    // The object was a local of the chunk above and is unreachable by now, so a full collection
    // may destroy it.
    EXPECT_EQ("", run("collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, veng::ProbeOwned::alive);
}

}  // namespace
