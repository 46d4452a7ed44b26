// The compatibility globals from Lua: the value classes, the matrix-stack
// functions on the director's model-view stack and the cast replacement.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "script/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// top(): the model-view top's 16 entries; xy(p): a point's fields.
const char* kPrelude =
    "local function top() return table.concat(cc.Director:getInstance():getMatrix(0), ' ') end\n"
    "local function xy(p) return string.format('%.17g %.17g', p.x, p.y) end\n"
    "local identity = '1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1'\n";

class DeprecatedLayerTest : public bindings_test::LuaCallTest {
protected:
    DeprecatedLayerTest() : LuaCallTest(kPrelude) {}

    void TearDown() override {
        veng::Director::destroyInstance();
        LuaCallTest::TearDown();
    }
};

TEST_F(DeprecatedLayerTest, ValueClassesMakePlainTables) {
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
    for (const char* name : {"CCPoint", "CCRect", "CCSize"})
        EXPECT_EQ(0u, luaTypeByClassName.count(name)) << name;
}

TEST_F(DeprecatedLayerTest, MatrixGlobalsWorkOnTheModelViewStack) {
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

}  // namespace
