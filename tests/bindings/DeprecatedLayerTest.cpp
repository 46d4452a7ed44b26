// The compatibility globals from Lua: the value classes, the matrix-stack
// functions on the director's model-view stack and the cast replacement.
#include <gtest/gtest.h>

#include <typeinfo>

#include "bindings/auto/lua_class_names.h"
#include "engine/2d/LabelTTF.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/String.h"
#include "engine/director/Director.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// top(): the model-view top's 16 entries; xy(p): a point's fields.
const char* kDeprecatedLayerPrelude =
    "local function top() return table.concat(cc.Director:getInstance():getMatrix(0), ' ') end\n"
    "local function xy(p) return string.format('%.17g %.17g', p.x, p.y) end\n"
    "local identity = '1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1'\n"
    // nodes(n): an array of n nodes tagged 1 to n; tags(a): their tags in order.
    "local function nodes(n) local a = CCArray:create() for i = 1, n do local node = cc.Node:create() "
    "node:setTag(i) a:addObject(node) end return a end\n"
    "local function tags(a) local t = {} for i = 0, a:count() - 1 do t[#t + 1] = a:objectAtIndex(i):getTag() "
    "end return table.concat(t, ' ') end\n";

// Each table row pairs a Lua chunk with the text its results must make, joined by ", ", so a nil
// shows as the word nil and an empty string as nothing between two separators. Where a row wraps a
// call in err, the message raised becomes a result like the others, and its own line breaks belong
// to the expected text.
class DeprecatedLayerTest : public bindings_test::LuaCallTest {
protected:
    // The prelude's helpers are Lua locals, visible only within one chunk, so a row can call top,
    // xy, nodes or tags only because it is compiled together with this text. A helper added there
    // must end in a space or newline, or it would run into the row's first word.
    DeprecatedLayerTest() : LuaCallTest(kDeprecatedLayerPrelude) {}

    // The director is one object for the whole process, and its model-view stack is what the
    // matrix globals change. Destroying it after each test keeps a matrix left on the stack, say
    // by a row that failed between its push and its pop, from reaching the next test. It goes
    // before the base fixture's own teardown.
    void TearDown() override {
        veng::Director::destroyInstance();
        LuaCallTest::TearDown();
    }
};

// The three ways to make a value, calling the class, new and new_local, must give the same fields.
// The 0.1 that comes back as 0.10000000149011612 shows that a coordinate passes through a 32-bit
// float; printing 17 digits is what makes the difference visible. The missing metatable shows that
// the result is a bare table, with no class behind it.
TEST_F(DeprecatedLayerTest, ValueClassesMakePlainTables) {
    // Arguments are counted with the class as #1, so the first number given is #2. A call that
    // fits no full set of fields is reported against the form that takes none: CCRect with two
    // numbers complains that #2 is there at all. The message says 'new' even when the call came
    // through the class itself or new_local.
    expectTable({
        {"return xy(CCPoint()), xy(CCPoint:new()), xy(CCPoint(10, 20)), xy(CCPoint:new(10, 20)), "
         "xy(CCPoint:new_local(10, 20))",
         "0 0, 0 0, 10 20, 10 20, 10 20"},
        {"return xy(CCPoint(0.1, 0)), getmetatable(CCPoint(1, 2))", "0.10000000149011612 0, nil"},
        {"local s, r = CCSize(3, 4), CCRect(1, 2, 3, 4) "
         "return s.width, s.height, r.x, r.y, r.width, r.height, CCRect().width",
         "3, 4, 1, 2, 3, 4, 0"},
        {"return err(CCRect, 1, 2)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"return err(CCPoint.new_local, CCPoint, 'a', 'b')",
         "error in function 'new'.\n     argument #2 is 'string'; '[no object]' expected.\n"},
        {"return err(CCSize.new, CCPoint)",
         "error in function 'new'.\n     argument #1 is 'class CCPoint'; 'CCSize' expected.\n"},
    });
    // These names must stay out of the class table, since the values are plain tables and no bound
    // objects. Asking with count leaves the table as it was, where indexing it would add the name.
    for (const char* name : {"CCPoint", "CCRect", "CCSize"})
        EXPECT_EQ(0u, luaTypeByClassName(L).count(name)) << name;
}

// Every row that loads or moves a matrix pushes first and pops last, so the stack is the same for
// the next row. Entries are listed column by column, which is why a translation by 1, 2, 3 shows
// up as the 13th to 15th of the 16. The first row reads top() again after the pop to prove that
// the translation went with the pushed matrix.
TEST_F(DeprecatedLayerTest, MatrixGlobalsWorkOnTheModelViewStack) {
    // A short table is laid over the identity, not over the matrix already there: {2, 3} sets the
    // first two entries and leaves the other ones of the diagonal, and {} after {5} gives the
    // identity back instead of keeping the 5. The two rows that use select count results, since a
    // function returning nothing and one returning nil would otherwise be easy to confuse.
    expectTable({
        {"kmGLPushMatrix() kmGLTranslatef(1, 2, 3) local moved = top() kmGLPopMatrix() return moved, top() "
         "== identity",
         "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1, true"},
        {"kmGLPushMatrix() kmGLLoadMatrix({2, 3}) local loaded = top() kmGLPopMatrix() return loaded",
         "2 3 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"kmGLPushMatrix() kmGLLoadMatrix({5}) kmGLLoadMatrix({}) local loaded = top() kmGLPopMatrix() "
         "return loaded == identity",
         "true"},
        // A non-numeric entry raises and loads nothing; at most 16 are taken.
        {"kmGLPushMatrix() local e = err(kmGLLoadMatrix, {1, 2, 'x'}) local after = top() kmGLPopMatrix() "
         "return e, after == identity",
         "error in function 'kmGLLoadMatrix'.\n     argument #-1 is 'string'; 'number' expected.\n, true"},
        {"kmGLPushMatrix() local t = {} for i = 1, 20 do t[i] = i end kmGLLoadMatrix(t) local loaded = top() "
         "kmGLPopMatrix() return loaded",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
        {"return err(kmGLTranslatef, 1, 2)",
         "error in function 'kmGLTranslatef'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        {"return err(kmGLPushMatrix, 1)",
         "error in function 'kmGLPushMatrix'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
        {"return err(kmGLLoadMatrix, 1)",
         "error in function 'kmGLLoadMatrix'.\n     argument #1 is 'number'; 'table' expected.\n"},
        {"return select('#', kmGLPushMatrix()), select('#', kmGLPopMatrix())", "0, 0"},
    });
}

// A cast accepts 'Node', 'CCNode' and 'cc.Node' for the same class. It answers nil, without
// raising, when the object is nil, when nothing follows the prefix, as in 'CC', or when the rest
// names no known class. Because a successful cast hands back the same userdata, a scene cast to a
// node still calls itself cc.Scene.
TEST_F(DeprecatedLayerTest, CastTakesOldAndBareNames) {
    expectTable({
        {"local n = cc.Node:create() return tolua.type(tolua.cast(n, 'Node')), tolua.type(tolua.cast(n, "
         "'cc.Node'))",
         "cc.Node, cc.Node"},
        // The prefix goes and the rest is a class name; the object keeps its
        // own userdata (and so its most derived class).
        {"local s = cc.Scene:create() "
         "return tolua.type(tolua.cast(s, 'CCNode')), tolua.type(tolua.cast(s, 'CCScene')), "
         "rawequal(tolua.cast(s, 'CCScene'), s)",
         "cc.Scene, cc.Scene, true"},
        {"local n = cc.Node:create() return tolua.cast(nil, 'CCNode'), tolua.cast(n, 'CC'), "
         "tolua.cast(n, 'CCNoSuchClass')",
         "nil, nil, nil"},
        // Names with an exception keep the prefix and go to the cast as they are.
        {"local n = cc.Node:create() return tolua.cast(n, 'CCPointNode'), tolua.type(tolua.cast(n, "
         "'cc.Node'))",
         "nil, cc.Node"},
    });
}

// Nodes are told apart by their tags, so the expected text is the array's order. Copies are
// independent: b starts equal to a, loses node 1 and reads 2 3, after which the two no longer
// compare equal. Reducing the memory footprint brings a capacity of 8 down to the single element
// held.
TEST_F(DeprecatedLayerTest, ArrayHoldsObjects) {
    // The long row of edits runs so: 1 2 3 4 becomes 4 1 2 3 4 by the insertion, 1 4 2 3 4 and
    // then 1 4 3 2 4 by the exchanges, and 4 2 3 4 1 reversed. Replacing the first gives 1 2 3 4
    // 1, dropping the last 1 2 3 4, and removing index 1 leaves 1 3 4. The fast removal of node 3
    // then leaves 1 4. Node 4 is in the array twice for a while, so reordering these steps changes
    // which one is found.
    expectTable({
        {"local a = CCArray:create() return tolua.type(a), a:count(), a:lastObject(), a:randomObject(), "
         "a:objectAtIndex(0)",
         "CCArray, 0, nil, nil, nil"},
        // Absent objects index as the unsigned 32-bit -1; elements arrive under
        // their own class; slots outside the array are nil.
        {"local a = nodes(2) local n = a:objectAtIndex(1) "
         "return a:indexOfObject(n), a:indexOfObject(cc.Node:create()), tolua.type(n), a:objectAtIndex(99), "
         "a:objectAtIndex(-1), a:lastObject() == n, a:containsObject(n), a:containsObject(nil)",
         "1, 4294967295, cc.Node, nil, nil, true, true, false"},
        // Indexes keep the low 32 bits of the truncated number.
        {"local a = nodes(3) return a:objectAtIndex(4294967296 + 1):getTag(), a:objectAtIndex(1.9):getTag()",
         "2, 2"},
        {"local a = nodes(4) a:insertObject(a:objectAtIndex(3), 0) local inserted = tags(a) "
         "a:exchangeObjectAtIndex(0, 1) a:exchangeObject(a:objectAtIndex(2), a:objectAtIndex(3)) "
         "local exchanged = tags(a) a:reverseObjects() local reversed = tags(a) "
         "a:replaceObjectAtIndex(0, a:objectAtIndex(4)) a:fastRemoveObjectAtIndex(4) "
         "a:removeObjectAtIndex(1) a:fastRemoveObject(a:objectAtIndex(1)) "
         "return inserted, exchanged, reversed, tags(a)",
         "4 1 2 3 4, 1 4 3 2 4, 4 2 3 4 1, 1 4"},
        // Indexes out of range change nothing.
        {"local a = nodes(2) local n = cc.Node:create() a:insertObject(n, 99) a:removeObjectAtIndex(99) "
         "a:fastRemoveObjectAtIndex(-1) a:exchangeObjectAtIndex(0, 99) a:replaceObjectAtIndex(99, n) "
         "return tags(a)",
         "1 2"},
        {"local a = nodes(3) local b = CCArray:createWithArray(a) local c = CCArray:createWithObject("
         "a:objectAtIndex(0)) local equal = b:isEqualToArray(a) b:removeObjectsInArray(c) "
         "c:addObjectsFromArray(b) local added = tags(c) c:removeAllObjects() "
         "return equal, tags(b), added, c:count(), b:isEqualToArray(a), b:isEqualToArray(nil)",
         "true, 2 3, 1 2 3, 0, false, false"},
        {"local a = CCArray:createWithCapacity(8) local cap = a:capacity() a:addObject(cc.Node:create()) "
         "a:reduceMemoryFootprint() return cap, a:capacity(), "
         "CCArray:createWithContentsOfFile('none.plist'):count()",
         "8, 1, 0"},
        // A capacity no memory could hold is only a hint.
        {"local a = CCArray:createWithCapacity(4294967295) a:addObject(cc.Node:create()) "
         "return a:count(), a:capacity() >= 1",
         "1, true"},
    });
}

// A removal with false takes the object out of the array but leaves the array's reference on it,
// and the script must then release it itself.
TEST_F(DeprecatedLayerTest, ArrayRemoversReleaseUnlessToldNot) {
    // The node reads 1 when created and 2 once added. A plain removal brings it back to 1; each
    // removal with false leaves it at 2, and the n:release() that follows restores 1 so that the
    // next step starts level. The final count of 1 is the node put in by the replacement. The
    // second row removes an object the array never held, which must leave its one element alone.
    expectTable({
        {"local a, n = CCArray:create(), cc.Node:create() a:addObject(n) local held = n:getReferenceCount() "
         "a:removeLastObject() local released = n:getReferenceCount() "
         "a:addObject(n) a:removeLastObject(false) local kept = n:getReferenceCount() n:release() "
         "a:addObject(n) a:removeObject(n, false) local keptByObject = n:getReferenceCount() n:release() "
         "a:addObject(n) a:removeObjectAtIndex(0, false) local keptByIndex = n:getReferenceCount() "
         "n:release() "
         "a:addObject(n) a:replaceObjectAtIndex(0, cc.Node:create(), false) "
         "local keptByReplace = n:getReferenceCount() n:release() "
         "return held, released, kept, keptByObject, keptByIndex, keptByReplace, a:count()",
         "2, 1, 2, 2, 2, 2, 1"},
        {"local a = nodes(1) a:removeObject(cc.Node:create(), false) return a:count()", "1"},
    });
}

// Numbers are read from the start of the text and stop at the first character that does not fit,
// so '12.5 apples' gives 12 as an integer and 12.5 as a double. The float is widened on its way to
// Lua, which turns 0.1 into 0.10000000149011612.
TEST_F(DeprecatedLayerTest, StringReadsItsText) {
    // A length asked for beyond the text is cut to it: 10 bytes of 'ab' give 2. In the row with a
    // zero byte the backslash is doubled so that Lua reads the escape; the text has three bytes,
    // and the length of 3 shows that a zero in the middle does not end it. Comparing with nil is
    // comparing with an empty text, hence 'b' is greater.
    expectTable({
        {"local s = CCString:create('12.5 apples') return tolua.type(s), s:intValue(), s:uintValue(), "
         "s:doubleValue(), s:boolValue(), s:getCString(), s:length()",
         "CCString, 12, 12, 12.5, true, 12.5 apples, 11"},
        {"return string.format('%.17g', CCString:create('0.1'):floatValue()), "
         "CCString:create('0'):boolValue()",
         "0.10000000149011612, false"},
        {"local s = CCString:create('b') return s:compare('a') > 0, s:compare('b'), s:compare('c') < 0, "
         "s:compare(nil) > 0",
         "true, 0, true, true"},
        // The length counts at most the text's bytes; nil texts read as "".
        {"return CCString:createWithData('abcdef', 3):getCString(), CCString:createWithData('ab', "
         "10):length(), "
         "CCString:createWithData(nil, 3):length(), CCString:createWithData('a\\0b', 3):length(), "
         "CCString:create(nil):length(), CCString:createWithContentsOfFile('none.txt'):length(), "
         "CCString:create(12):getCString()",
         "abc, 2, 0, 3, 0, 0, 12"},
        // Another string is no "const CCObject"; nil is, and equals nothing.
        {"local s = CCString:create('x') return err(s.isEqual, s, CCString:create('x')), s:isEqual(nil)",
         "error in function 'isEqual'.\n     argument #2 is 'CCString'; 'const CCObject' expected.\n, false"},
        {"return tolua.type(tolua.cast(CCString:create('x'), 'CCString'))", "CCString"},
    });
}

// The type test comes before the test of self, and nil passes the first: CCArray.count(nil)
// therefore fails with "invalid 'self'", while the class table or an object of another class fails
// as argument #1. With self as #1, the 5 given to addObject is #2. An argument too many is
// reported as well, as one where '[no object]' was expected.
TEST_F(DeprecatedLayerTest, ArrayAndStringTestTheirArgumentsFirst) {
    expectTable({
        {"return err(CCArray.count, CCArray)",
         "error in function 'count'.\n     argument #1 is 'class CCArray'; 'CCArray' expected.\n"},
        {"return err(CCArray.count, nil)", "invalid 'self' in function 'count'"},
        {"return err(CCArray.addObject, CCArray:create(), 5)",
         "error in function 'addObject'.\n     argument #2 is 'number'; 'cc.Ref' expected.\n"},
        {"return err(CCArray.removeLastObject, CCArray:create(), true, 1)",
         "error in function 'removeLastObject'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
        {"return err(CCArray.createWithArray, CCArray, cc.Node:create())",
         "error in function 'createWithArray'.\n     argument #2 is 'cc.Node'; 'CCArray' expected.\n"},
        {"return err(CCArray.insertObject, CCArray:create(), cc.Node:create())",
         "error in function 'insertObject'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        {"return err(CCString.length, nil)", "invalid 'self' in function 'length'"},
        {"return err(CCString.length, CCArray:create())",
         "error in function 'length'.\n     argument #1 is 'CCArray'; 'const CCString' expected.\n"},
        {"return err(CCString.createWithData, CCString, 'a')",
         "error in function 'createWithData'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        // An array inherits nothing; a string is a cc.Ref.
        {"return CCArray.retain, CCString:create('x'):getReferenceCount()", "nil, 1"},
    });
    // Both the names scripts use and the C++ names are checked, as an entry under either would
    // make the classes known to the lookup by class name.
    for (const char* name : {"CCArray", "CCString", "__Array", "__String"})
        EXPECT_EQ(0u, luaTypeByClassName(L).count(name)) << name;
    // The second table is keyed by the C++ type's runtime name, so it needs its own check; the
    // label classes, by contrast, do have entries there and by name.
    EXPECT_EQ(0u, luaTypeByRttiName(L).count(typeid(veng::__Array).name()));
    EXPECT_EQ(0u, luaTypeByRttiName(L).count(typeid(veng::__String).name()));
}

// These bindings choose a form by the number of arguments and only then read the values. This
// explains the message "3, was expecting 3": the count fits, but 'big' does not read as a font
// size, and create ends in its general error. The expected texts differ in their endings, some
// with a newline or a newline and a space, and must match exactly.
TEST_F(DeprecatedLayerTest, LabelsCountThenRead) {
    // The default horizontal alignment depends on the way in: create gives 1, initWithString gives
    // 0. A setter given an unreadable value leaves the label as it was, so the size stays 24 until
    // 30 is set; a number does read as a string, so setString(7) gives '7'. For setBlendFunc, one
    // argument of the wrong type is "invalid arguments", while two are a wrong number.
    expectTable({
        {"local l = cc.LabelTTF:create('Hi', 'Arial', 24) return tolua.type(l), l:getHorizontalAlignment(), "
         "l:getVerticalAlignment(), l:getString(), l:getFontName(), l:getFontSize(), "
         "l:getContentSize().width",
         "cc.LabelTTF, 1, 0, Hi, Arial, 24, 24"},
        {"local l = cc.LabelTTF:new() return tolua.type(l), l:getString(), l:initWithString('Hi', 'Arial', "
         "24), "
         "l:getHorizontalAlignment(), l:initWithString('Hi', 'Arial', 24, {width = 50, height = 0}, 2, 1), "
         "l:getHorizontalAlignment(), l:getVerticalAlignment(), l:getDimensions().width",
         "cc.LabelTTF, , true, 0, true, 2, 1, 50"},
        {"return err(cc.LabelBMFont.create, cc.LabelBMFont, 'x')",
         "cc.LabelBMFont:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.LabelTTF.create, cc.LabelTTF, 'Hi', 'Arial', 'big')",
         "cc.LabelTTF:create has wrong number of arguments: 3, was expecting 3"},
        {"return err(cc.LabelTTF.createWithFontDefinition, cc.LabelTTF, 'Hi')",
         "cc.LabelTTF:createWithFontDefinition has wrong number of arguments: 1, was expecting 2\n "},
        // A value that does not read: no call, no error, no result.
        {"local l = cc.LabelTTF:create('Hi', 'Arial', 24) local n = select('#', l:setFontSize('big')) "
         "local size = l:getFontSize() l:setFontSize(30) return n, size, l:getFontSize(), select('#', "
         "l:setString(7)), l:getString(), select('#', l:initWithString('a', 'b', 'c'))",
         "0, 24, 30, 0, 7, 0"},
        {"local l = cc.LabelTTF:create() return err(l.setBlendFunc, l, 1), err(l.setBlendFunc, l, 1, 2)",
         "invalid arguments in function 'lua_veng_LabelTTF_setBlendFunc', "
         "cc.LabelTTF:setBlendFunc has wrong number of arguments: 2, was expecting 1 \n"},
        {"local l = cc.LabelTTF:create() l:setBlendFunc({src = 1, dst = 0}) local f = l:getBlendFunc() "
         "return f.src, f.dst, err(l.getString, l, 1), err(cc.LabelTTF.getString, nil)",
         "1, 0, cc.LabelTTF:getString has wrong number of arguments: 1, was expecting 0 \n, "
         "invalid 'self' in function 'lua_veng_LabelTTF_getString'"},
        {"local l = cc.LabelTTF:create('Hi', 'Arial', 24) local d = l:getTextDefinition() d.fontSize = 30 "
         "d.fontName = 'Serif' l:setTextDefinition(d) local m = cc.LabelTTF:createWithFontDefinition('Yo', "
         "d) "
         "return l:getFontSize(), l:getFontName(), m:getString(), m:getFontSize()",
         "30, Serif, Yo, 30"},
        {"local l = cc.LabelTTF:create('Hi', 'Arial', 24) l:setFlippedX(true) l:setHorizontalAlignment(2) "
         "l:setVerticalAlignment(1) l:setDimensions({width = 7, height = 8}) l:setFontName('Mono') "
         "local d = l:getTextDefinition() return d.fontAlignmentH, d.fontAlignmentV, d.fontName, "
         "l:getContentSize().width, l:getContentSize().height",
         "2, 1, Mono, 7, 8"},
    });
}

// Letters are numbered from 0 and a line break takes no number: in 'ab\nc' letter 2 is the sprite
// of c, letter 3 is nil, and the label has three children.
TEST_F(DeprecatedLayerTest, BitmapFontLabelKeepsLettersAndFont) {
    // A width that is set becomes the content width, 100 through initWithString and 40 through
    // setWidth. The unreadable width 'wide' is treated differently by the two ways in: create
    // raises its count error, setWidth returns nothing.
    expectTable({
        {"local l = cc.LabelBMFont:create('ab\\nc', 'font.fnt') "
         "return tolua.type(l), l:getString(), l:getFntFile(), tolua.type(l:getLetter(2)), l:getLetter(3), "
         "l:getContentSize().width, l:getContentSize().height, l:getChildrenCount()",
         "cc.LabelBMFont, ab\nc, font.fnt, cc.Sprite, nil, 12, 24, 3"},
        {"local l = cc.LabelBMFont:new() return tolua.type(l), l:getString(), "
         "l:initWithString('abc', 'f.fnt', 100, 2, {x = 1, y = 2}), l:getContentSize().width, "
         "err(l.initWithString, l, 'x')",
         "cc.LabelBMFont, , true, 100, cc.LabelBMFont:initWithString has wrong number of arguments: 1, was "
         "expecting 2 \n"},
        {"local l = cc.LabelBMFont:create() l:setString('xy') l:setFntFile('g.fnt') l:setWidth(40) "
         "l:setAlignment(1) l:setOpacityModifyRGB(true) l:setLineBreakWithoutSpace(true) "
         "l:setBlendFunc({src = 770, dst = 771}) local f = l:getBlendFunc() "
         "return l:getString(), l:getFntFile(), l:getContentSize().width, l:isOpacityModifyRGB(), f.src, "
         "f.dst, "
         "err(l.setBlendFunc, l, 'x'), select('#', l:setWidth('wide'))",
         "xy, g.fnt, 40, true, 770, 771, invalid arguments in function 'lua_veng_LabelBMFont_setBlendFunc', "
         "0"},
        {"return err(cc.LabelBMFont.create, cc.LabelBMFont, 'x', 'f.fnt', 'wide')",
         "cc.LabelBMFont:create has wrong number of arguments: 3, was expecting 2"},
    });
}

// The defaults each binding passes, as the engine saw them.
TEST_F(DeprecatedLayerTest, LabelBindingsPassTheirDefaults) {
    struct Case {
        // A chunk with no return, since the loop expects it to yield an empty result.
        const char* code;
        // The engine call exactly as the recorder writes it, with strings quoted, sizes and
        // colours spread into their numbers, and the defaults written out.
        const char* call;
    };
    // What the script leaves out must appear in the recorded call: disableShadow() arrives with
    // true, while disableStroke(false) keeps its false. The first two rows differ in the
    // horizontal alignment, 1 for create and 0 for initWithString, so the two defaults must not be
    // merged.
    const Case cases[] = {
        {"cc.LabelTTF:create('Hi', 'Arial', 24)", "LabelTTF::create(\"Hi\", \"Arial\", 24, 0, 0, 1, 0)"},
        {"cc.LabelTTF:new():initWithString('Hi', 'Arial', 24)",
         "LabelTTF::initWithString(\"Hi\", \"Arial\", 24, 0, 0, 0, 0)"},
        {"cc.LabelTTF:create():disableShadow()", "LabelTTF::disableShadow(true)"},
        {"cc.LabelTTF:create():disableStroke(false)", "LabelTTF::disableStroke(false)"},
        {"cc.LabelTTF:create():enableShadow({width = 1, height = 2}, 0.5, 3)",
         "LabelTTF::enableShadow(1, 2, 0.5, 3, true)"},
        {"cc.LabelTTF:create():enableStroke({r = 1, g = 2, b = 3}, 4)",
         "LabelTTF::enableStroke(1, 2, 3, 4, true)"},
        {"cc.LabelTTF:create():setFontFillColor({r = 9, g = 8, b = 7})",
         "LabelTTF::setFontFillColor(9, 8, 7, true)"},
        {"cc.LabelBMFont:create('x', 'f.fnt')", "LabelBMFont::create(\"x\", \"f.fnt\", 0, 0, 0, 0)"},
        {"cc.LabelBMFont:create():setFntFile('f.fnt')", "LabelBMFont::setFntFile(\"f.fnt\", 0, 0)"},
    };
    for (const Case& c : cases) {
        // Without this, a call recorded for an earlier case could satisfy a later one.
        veng::CallRecorder::clear();
        EXPECT_EQ("", run(c.code)) << c.code;
        bool seen = false;
        // The whole record is searched, not just its last entry, because a chunk such as
        // cc.LabelTTF:create():disableShadow() makes more than one engine call and others may
        // follow the one wanted.
        for (const std::string& call : veng::CallRecorder::calls()) seen = seen || call == c.call;
        EXPECT_TRUE(seen) << c.code << " did not call " << c.call << "; last: " << veng::CallRecorder::last();
    }
}

TEST_F(DeprecatedLayerTest, LabelsArriveUnderTheirClassFromAnyBinding) {
    // The label is handed over as a plain veng::Node, so the script can see cc.LabelTTF only if
    // the class is found from the object itself and not from the type it was pushed as. The second
    // row asks the same of a binding that returns nodes, the list of children.
    pushGlobal<veng::Node>(veng::LabelTTF::create("Hi", "Arial", 24), "label");
    expectTable({
        {"return tolua.type(label), label:getString(), tolua.type(tolua.cast(label, 'LabelTTF'))",
         "cc.LabelTTF, Hi, cc.LabelTTF"},
        {"local n = cc.Node:create() n:addChild(label) return tolua.type(n:getChildren()[1])", "cc.LabelTTF"},
    });
    // The bare class name leads to the Lua name, which is what lets the cast above accept
    // 'LabelTTF'. Indexing yields an empty value for a missing name, so a lost registration shows
    // as a mismatch.
    EXPECT_EQ("cc.LabelTTF", luaTypeByClassName(L)["LabelTTF"]);
    EXPECT_EQ("cc.LabelBMFont", luaTypeByClassName(L)["LabelBMFont"]);
    // The key is the type's runtime name, the one that can be had from an object known only
    // through its base class.
    EXPECT_EQ("cc.LabelTTF", luaTypeByRttiName(L)[typeid(veng::LabelTTF).name()]);
}

}  // namespace
