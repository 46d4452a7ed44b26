// The remaining hand-written core methods: second argument forms, several
// results, Lua-owned objects and their collection, constant answers and the
// count messages of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/director/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Texture2D.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/TempDir.h"

namespace {

// Both helpers flatten a table into text that a case can compare, so {width = 5, height = 6} comes
// out as "5 6". A missing field raises a Lua error, because nil can't be joined to a string.
// Several cases name their own local s and so hide the size helper for the rest of that case.
const char* kCoreMethodsPrelude =
    "local function s(t) return t.width .. ' ' .. t.height end\n"
    "local function p(t) return t.x .. ' ' .. t.y end\n";

// The fixture adds no state of its own: run, expectTable and global come from the base, and the
// constructor only hands over the prelude.
class CoreMethodsTest : public bindings_test::LuaCallTest {
protected:
    CoreMethodsTest() : LuaCallTest(kCoreMethodsPrelude, bindings_test::kFixtures) {}
};

TEST_F(CoreMethodsTest, NodeForms) {
    // Each row pairs a Lua chunk with its results joined by ", ". err takes the function and its
    // self separately, and the counts in the messages leave self out. A successful setter returns
    // its node, which rawequal checks. setContentSize with arguments of the wrong type returns
    // nothing and leaves 5 6 in place. A table or number of the wrong shape ends in the count
    // message although the count is right, hence "1, was expecting 1". The texts are compared
    // exactly, down to the blank before or after the newline.
    expectTable({
        {"local n = cc.Node:create() n:setPosition(3, 4) return n:getPosition()", "3, 4"},
        {"local n = cc.Node:create() n:setPosition(3, 4) return n:getPosition(9, 9)", "3, 4"},
        {"return err(cc.Node.getPosition, cc.Node:create(), 1, 2, 3)",
         "cc.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n"},
        {"local n = cc.Node:create() local r = n:setContentSize(5, 6) local a = s(n:getContentSize()) "
         "n:setContentSize({width = 7, height = 8}) return rawequal(r, n), a, s(n:getContentSize())",
         "true, 5 6, 7 8"},
        {"local n = cc.Node:create() local r = n:setAnchorPoint({x = 0.25, y = 1}) local a = "
         "p(n:getAnchorPoint()) "
         "n:setAnchorPoint(1, 0) return rawequal(r, n), a, p(n:getAnchorPoint())",
         "true, 0.25 1, 1 0"},
        {"local n = cc.Node:create() n:setContentSize(5, 6) "
         "return select('#', n:setContentSize('x', 1)), select('#', n:setContentSize(true)), "
         "s(n:getContentSize())",
         "0, 0, 5 6"},
        {"return err(cc.Node.setAnchorPoint, cc.Node:create(), 1, 2, 3)",
         "cc.Node:setAnchorPoint has wrong number of arguments: 3, was expecting 1 \n"},
        {"return err(cc.Node.setContentSize, cc.Node:create())",
         "cc.Node:setContentSize has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.Node.setAdditionalTransform, cc.Node:create(), {a = 1})",
         "cc.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(cc.Node.setRotationQuat, cc.Node:create(), 5)",
         "cc.Node:setRotationQuat has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(cc.Node.getPosition, cc.Sprite)",
         "invalid 'self' in function 'lua_veng_Node_getPosition'"},
    });
    // The affine form is tried before the matrix form.
    ASSERT_EQ("true, true",
              run("m = cc.Node:create() a = cc.Node:create() m:retain() a:retain() "
                  "local t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1} "
                  "local r = m:setAdditionalTransform(t) t.a, t.b, t.c, t.d, t.tx, t.ty = 2, 0, 0, 3, 4, 5 "
                  "a:setAdditionalTransform(t) a:setRotationQuat({z = 1}) return rawequal(r, m), true"));
    // The script retained both nodes so that they are still alive when these pointers are read
    // back from the Lua globals.
    auto* matrix = global<veng::Node>("m");
    auto* affine = global<veng::Node>("a");
    // The checks below dereference both pointers, so a missing one has to end the test here.
    ASSERT_TRUE(matrix && affine);
    // The node m got the table while it held only its sixteen array entries, so it took the matrix
    // form. Lua counts from 1 and m from 0: entry 13, the 9, lands in m[12], and entry 15, the 7,
    // in m[14].
    EXPECT_EQ(9, matrix->getAdditionalTransform().m[12]);
    EXPECT_EQ(7, matrix->getAdditionalTransform().m[14]);
    // The node a got the same table after a, b, c, d, tx and ty were added, so both forms fitted.
    // The field a = 2 goes to m[0], d = 3 to m[5] and ty = 5 to m[13].
    EXPECT_EQ(2, affine->getAdditionalTransform().m[0]);
    EXPECT_EQ(3, affine->getAdditionalTransform().m[5]);
    EXPECT_EQ(5, affine->getAdditionalTransform().m[13]);
    // This zero proves which form won: the array entries are still in the table, and the matrix
    // form would have put 7 here.
    EXPECT_EQ(0, affine->getAdditionalTransform().m[14]);
    EXPECT_EQ(1, affine->getRotationQuat().z);
    // The script passed {z = 1} with no w, and a field left out reads as 0, not as the 1 of an
    // identity rotation.
    EXPECT_EQ(0, affine->getRotationQuat().w);
    // Balances the two retains of the script and clears the globals, so that no later chunk finds
    // these nodes under m and a.
    run("m:release() a:release() m, a = nil, nil");
}

TEST_F(CoreMethodsTest, PolygonsAndOwnedObjects) {
    // The last check of this test reads the front of the record, so calls recorded by earlier
    // tests must go first.
    veng::CallRecorder::clear();
    // The row with only a file name has to stay first, since its call is the one whose defaults
    // are checked at the end: an empty rectangle, 2 and 0.05. Further down, a number in place of
    // the rectangle is refused, a new PolygonInfo makes initWithPolygon answer false without an
    // error, and a missing properties file gives nil.
    expectTable({
        {"local i = cc.AutoPolygon:generatePolygon('a.png') return tolua.type(i), i.filename, p(i.rect)",
         "cc.PolygonInfo, a.png, 0 0"},
        {"local i = cc.AutoPolygon:generatePolygon('a.png', {x = 1, y = 2, width = 3, height = 4}, 1, 0.5) "
         "return i.rect.width",
         "3"},
        {"return err(cc.AutoPolygon.generatePolygon, cc.AutoPolygon, 'a.png', 5)",
         "invalid arguments in function 'lua_veng_AutoPolygon_generatePolygon'"},
        {"return err(cc.AutoPolygon.generatePolygon, cc.AutoPolygon)",
         "cc.AutoPolygon:generatePolygon has wrong number of arguments: 0, was expecting 1\n "},
        {"local s = cc.Sprite:create() "
         "local i = cc.AutoPolygon:generatePolygon('a.png', {x = 0, y = 0, width = 32, height = 16}) "
         "return s:initWithPolygon(i), s:getContentSize().width, rawequal(s:setPolygonInfo(i), s)",
         "true, 32, true"},
        {"return cc.Sprite:create():initWithPolygon(cc.PolygonInfo:new())", "false"},
        {"return err(cc.Sprite.setPolygonInfo, cc.Sprite:create(), nil)",
         "invalid arguments in function 'lua_veng_Sprite_setPolygonInfo'"},
        {"return err(cc.Sprite.initWithPolygon, cc.Sprite:create(), cc.Node:create())",
         "invalid arguments in function 'lua_veng_Sprite_initWithPolygon'"},
        {"local o = cc.Properties:createNonRefCounted('a.png') return tolua.type(o), "
         "cc.Properties:createNonRefCounted('missing.material')",
         "cc.Properties, nil"},
        {"return err(cc.Properties.createNonRefCounted, cc.Properties, {})",
         "invalid arguments in function 'lua_veng_Properties_createNonRefCounted'"},
        {"return err(cc.Properties.createNonRefCounted, cc.Properties)",
         "cc.Properties:createNonRefCounted has wrong number of arguments: 0, was expecting 1\n "},
    });
    // The defaults reach the engine; the objects go with their Lua values
    // (the fixture's full collection, checked by the sanitizer build).
    EXPECT_EQ("AutoPolygon::generatePolygon(\"a.png\", 0, 0, 0, 0, 2, 0.05)",
              veng::CallRecorder::calls().front());
}

// The running application, as the client's delegate makes it.
class AnApplication : public veng::Application {};

TEST_F(CoreMethodsTest, OtherClassesMethods) {
    // It must exist before the table runs, because the cc.Application row calls methods on what
    // getInstance() returns and no script here creates an application. As a local it also outlives
    // every script of this test.
    AnApplication application;
    // The node at (0, 3, 4) gives sphericalRadius its numbers: the radius is the root of 9 + 16,
    // so 5, the zenith is acos(4 / 5) = 0.6435, and the azimuth is a quarter turn, 1.5708, as x is
    // 0. The angles are cut to four decimals to keep float noise out of the comparison. Without a
    // target, the arguments 1, 2, 3 come back unchanged. In the batch node row the count is taken
    // after the first getDescendants, so a difference of 0 shows that a second call adds no
    // lasting reference.
    expectTable({
        {"local m = cc.Menu:create(cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b'), "
         "cc.MenuItemFont:create('c')) return select('#', m:alignItemsInColumns(2, 1)), "
         "select('#', m:alignItemsInRows(1, 'x', 2))",
         "0, 0"},
        {"return err(cc.Menu.alignItemsInColumns, cc.Menu:create())",
         "'alignItemsInColumns' has wrong number of arguments in tolua_veng_Menu_alignItemsInColumns: 0, was "
         "expecting 1\n"},
        {"return err(cc.Menu.alignItemsInRows, cc.Menu:create())",
         "'alignItemsInRows' has wrong number of arguments in tolua_veng_Menu_alignItemsInRows: 0, was "
         "expecting 1\n"},
        {"local t = cc.Director:getInstance():getTextureCache():addImage('a.png') "
         "return select('#', t:setTexParameters(9729, 9728, 33071, 10497))",
         "0"},
        {"local t = cc.Director:getInstance():getTextureCache():addImage('a.png') "
         "return err(t.setTexParameters, t, {})",
         "'setTexParameters' function of Texture2D wrong number of arguments: 1, was expecting 4\n"},
        {"local b = cc.SpriteBatchNode:create('a.png') b:appendChild(cc.Sprite:create('a.png')) "
         "local d = b:getDescendants() local n = d[1]:getReferenceCount() local e = b:getDescendants() "
         "return #d, tolua.type(d[1]), e[1]:getReferenceCount() - n",
         "1, cc.Sprite, 0"},
        {"return tolua.type(cc.OrbitCamera:create(1, 2, 0, 0, 90, 0, 0):reverse()), "
         "err(cc.ActionCamera.reverse, cc.OrbitCamera:create(1, 2, 0, 0, 90, 0, 0), 1)",
         "cc.OrbitCamera, cc.ActionCamera:reverse has wrong number of arguments: 1, was expecting 0 \n"},
        {"local a = cc.Waves:create(1, {width = 2, height = 2}, 1, 1, true, true) "
         "return select('#', a:reverse()), err(a.reverse, a, 1)",
         "1, cc.GridAction:reverse has wrong number of arguments: 1, was expecting 0 \n"},
        {"local o = cc.OrbitCamera:create(1, 2, 0, 0, 90, 0, 0) local n = cc.Node:create() "
         "n:setPosition3D({x = 0, y = 3, z = 4}) "
         "o:startWithTarget(n) local r, z, a = o:sphericalRadius(0, 0, 0) return r, string.format('%.4f', "
         "z), "
         "string.format('%.4f', a)",
         "5, 0.6435, 1.5708"},
        {"return cc.OrbitCamera:create(1, 2, 0, 0, 90, 0, 0):sphericalRadius(1, 2, 3)", "1, 2, 3"},
        {"local a = cc.Application:getInstance() return a:isIOS64bit(), a:is64BitIOSDevice(), "
         "err(a.isIOS64bit, a, 1)",
         "false, false, cc.Application:isIOS64bit has wrong number of arguments: 1, was expecting 0 \n"},
        {"local f = cc.FileUtils:getInstance() return #f:getStringFromFile('p.plist') > 0, "
         "f:getStringFromFile('missing.txt'), err(f.getStringFromFile, f, {}), err(f.getStringFromFile, f)",
         "true, nil, cc.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\n, "
         "cc.FileUtils:getStringFromFile has wrong number of arguments: 0, was expecting 1\n"},
        {"local u = cc.UserDefault:getInstance() return tolua.type(u), rawequal(u, "
         "cc.UserDefault:getInstance()), "
         "err(cc.UserDefault.getInstance, cc.UserDefault, 1)",
         "cc.UserDefault, true, cc.UserDefault:getInstance has wrong number of arguments: 1, was expecting "
         "0\n"},
        {"local c = cc.Camera:createOrthographic(960, 540, 1, 100) "
         "return select('#', c:unproject({width = 960, height = 540}, 5, {})), err(c.unproject, c, 5), "
         "err(c.unproject, c, 1, 2)",
         "0, invalid arguments in function 'lua_veng_Camera_unproject', "
         "cc.Camera:unproject has wrong number of arguments: 2, was expecting 3 \n"},
    });
    // unproject turns a projected point back into itself, in a window of
    // the viewport's size.
    setenv("VELTRINE_HEADLESS", "1", 1);
    veng::GLViewImpl* view = veng::GLViewImpl::createWithRect("unproject", veng::Rect(0, 0, 960, 540), 1.0f);
    ASSERT_NE(nullptr, view);
    // The script passes getWinSize() to unproject as the viewport, so the design size has to match
    // the window and the 960 / 540 aspect of the camera.
    view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
    veng::Director::getInstance()->setOpenGLView(view);
    // One screen point is unprojected at depths 0 and 1, which gives two points on the same ray,
    // and t is where that ray crosses z = 0. With the camera at z = 10 and planes at 1 and 1000,
    // they are near (0.1, 0.2, 9) and far (100, 200, -990). Then t = 9 / 999, about 0.009, and x =
    // 0.1 + 0.009 * 99.9, about 1, the x that was projected; y comes back to 2 in the same way.
    EXPECT_EQ(
        "true, true",
        run("local c = cc.Camera:createPerspective(60, 960 / 540, 1, 1000) c:setPosition3D({x = 0, y = 0, z "
            "= 10}) "
            "c:lookAt({x = 0, y = 0, z = 0}) local v = cc.Director:getInstance():getWinSize() local w = "
            "c:project({x = 1, y = 2, z = 0}) "
            "local near = c:unproject(v, {x = w.x, y = w.y, z = 0}, {}) "
            "local far = c:unproject(v, {x = w.x, y = w.y, z = 1}, {}) "
            "local t = (0 - near.z) / (far.z - near.z) local x = near.x + t * (far.x - near.x) "
            "local y = near.y + t * (far.y - near.y) return math.abs(x - 1) < 1e-3, math.abs(y - 2) < 1e-3"));
    // Takes the view away from the shared director again, so that later tests don't run with it.
    // The check above is an EXPECT, so this line is reached even when it fails.
    veng::Director::getInstance()->setOpenGLView(nullptr);
}

// Until the physics and navigation modules register their classes, only nil
// passes their class tests; a scene made with physics still has its world.
TEST_F(CoreMethodsTest, PhysicsAndNavigationTakeNil) {
    // A nil body or mesh is accepted and the setter still returns its object, while a cc.Node in
    // the same place is refused. The camera setters differ in what they return:
    // setNavMeshDebugCamera gives the scene back, setPhysics3DDebugCamera gives no value at all. A
    // physics scene has a userdata world, but its 3D world and its mesh are nil.
    expectTable({
        {"local n = cc.Node:create() return rawequal(n:setPhysicsBody(nil), n), n:getPhysicsBody(), "
         "rawequal(n:removeFromPhysicsWorld(), n)",
         "true, nil, true"},
        {"return err(cc.Node.setPhysicsBody, cc.Node:create(), cc.Node:create())",
         "invalid arguments in function 'lua_veng_Node_setPhysicsBody'"},
        {"return err(cc.Node.getPhysicsBody, cc.Node:create(), 1)",
         "cc.Node:getPhysicsBody has wrong number of arguments: 1, was expecting 0 \n"},
        {"local s = cc.Scene:createWithPhysics() return tolua.type(s), type(s:getPhysicsWorld()), "
         "s:getPhysics3DWorld(), "
         "s:getNavMesh(), rawequal(s:setNavMesh(nil), s), "
         "rawequal(s:setNavMeshDebugCamera(cc.Camera:create()), s), "
         "select('#', s:setPhysics3DDebugCamera(nil))",
         "cc.Scene, userdata, nil, nil, true, true, 0"},
        {"local s = cc.Scene:create() return err(s.setPhysics3DDebugCamera, s, cc.Node:create())",
         "invalid arguments in function 'lua_veng_Scene_setPhysics3DDebugCamera'"},
        {"local s = cc.Scene:create() return err(s.setPhysics3DDebugCamera, s)",
         "cc.Scene:setPhysics3DDebugCamera has wrong number of arguments: 0, was expecting 1 \n"},
        {"local s = cc.Scene:create() return err(s.setNavMesh, s, cc.Node:create()), "
         "err(s.setNavMeshDebugCamera, s, 5)",
         "invalid arguments in function 'lua_veng_Scene_setNavMesh', "
         "invalid arguments in function 'lua_veng_Scene_setNavMeshDebugCamera'"},
        {"return err(cc.Scene.createWithPhysics, cc.Scene, 1)",
         "cc.Scene:createWithPhysics has wrong number of arguments: 1, was expecting 0\n "},
        {"return err(cc.Scene.getNavMesh, cc.Node:create())",
         "invalid 'self' in function 'lua_veng_Scene_getNavMesh'"},
    });
}

// A file with a zero byte comes back whole.
TEST(CoreMethodsFileTest, GetStringFromFileKeepsZeroBytes) {
    const test_support::TempDir dir;
    // The length of 5 is needed because a string built from the bare literal would end at the zero
    // byte and hold only "ab".
    const std::string path = dir.write("zeros.bin", std::string("ab\0cd", 5));
    lua_State* L = bindings_test::openState();
    // Byte 4 is the c after the zero, 99, so the content is checked past the zero as well as the
    // length. The path is pasted between single quotes, so it must hold no quote or backslash.
    EXPECT_EQ("5, 99", bindings_test::run(L, "local s = cc.FileUtils:getInstance():getStringFromFile('" +
                                                 path + "') return #s, s:byte(4)"));
}

}  // namespace
