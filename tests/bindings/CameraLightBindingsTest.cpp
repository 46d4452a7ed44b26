// cc.Camera, cc.BaseLight, cc.AmbientLight, cc.DirectionLight, cc.PointLight
// and cc.SpotLight from Lua, and the default camera of every scene.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/cameras_lights.h"
#include "bindings/auto/core/point_spot_lights.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Runs short Lua snippets against the camera and light bindings and compares their results, joined
// by commas, with expected text. Snippets see the locals declared here, so this prelude has to
// share a chunk with them, and each row starts from its own perspective camera and plain node,
// whatever earlier rows did. State that must outlive a snippet goes into Lua globals instead, as
// the scene tests do. Those tests also depend on the shared director and the autorelease pool,
// which they reset or drain themselves. The helper same compares matrices exactly and also checks
// for 16 entries, because two short tables would match nil against nil.
const char* kCameraLightPrelude =
    "local cam = cc.Camera:createPerspective(60, 1.5, 1, 1000)\n"
    "local node = cc.Node:create()\n"
    "local function same(a, b)\n"
    "  for i = 1, 16 do if a[i] ~= b[i] then return false end end\n"
    "  return #a == 16 and #b == 16\n"
    "end\n"
    "local identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n";

class CameraLightBindingsTest : public bindings_test::LuaCallTest {
protected:
    CameraLightBindingsTest() : LuaCallTest(kCameraLightPrelude) {}
};

// Reads go through the Lua getters, so a row covers both the stored value and its conversion back.
// Type 1 is what the perspective constructors and create() give, 2 what the orthographic ones
// give. A wrong argument count and a wrong argument type raise different messages, and the count
// message ends in a space and newline for instance methods but newline and space for static ones.
// The expected strings must keep that difference.
TEST_F(CameraLightBindingsTest, CamerasKeepTheirProjection) {
    // Lua evaluates a return list from left to right, so the row calling both init functions sees
    // the type change from 1 to 2 within one statement. In the depth row the camera stands at z =
    // 10 facing the origin and the matrix t carries its translation in entries 13 to 15, here z =
    // 4, so the depth is 10 - 4 = 6. The factor applied through setAdditionalProjection scales the
    // projection: doubling the identity doubles entry 1.
    expectTable({
        {"return tolua.type(cam), cam:getType(), cam:getNearPlane(), cam:getFarPlane()",
         "cc.Camera, 1, 1, 1000"},
        {"local o = cc.Camera:createOrthographic(960, 540, -1, 1) "
         "return tolua.type(o), o:getType(), o:getNearPlane(), o:getFarPlane()",
         "cc.Camera, 2, -1, 1"},
        // Degenerate planes make no camera.
        {"return cc.Camera:createPerspective(60, 1.5, 5, 5), cc.Camera:createOrthographic(0, 1, 0, 1)",
         "nil, nil"},
        {"local c = cc.Camera:new() return tolua.type(c), c:initPerspective(45, 2, 0.5, 50), "
         "c:getNearPlane(), "
         "c:getType(), c:initOrthographic(10, 10, 0, 5), c:getType(), c:getFarPlane()",
         "cc.Camera, true, 0.5, 1, true, 2, 5"},
        {"local c = cc.Camera:create() return tolua.type(c), c:getType(), c:initDefault()",
         "cc.Camera, 1, true"},
        {"return err(cam.initPerspective, cam, 60, 1.5, 1)",
         "cc.Camera:initPerspective has wrong number of arguments: 3, was expecting 4 \n"},
        {"return err(cam.initPerspective, cam, 60, 1.5, 1, 'far')",
         "invalid arguments in function 'lua_veng_Camera_initPerspective'"},
        {"return err(cc.Camera.createPerspective, cc.Camera, 60)",
         "cc.Camera:createPerspective has wrong number of arguments: 1, was expecting 4\n "},
        // The perspective divides by the distance: a point on the axis projects to the centre.
        {"local m = cam:getProjectionMatrix() return #m, m[12], m[16]", "16, -1, 0"},
        {"cam:setAdditionalProjection(identity) local m = cam:getProjectionMatrix() return m[12]", "-1"},
        {"local before = cam:getProjectionMatrix() local twice = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, "
         "0, 2} "
         "cam:setAdditionalProjection(twice) return cam:getProjectionMatrix()[1] == 2 * before[1]",
         "true"},
        {"return err(cam.setAdditionalProjection, cam, {1, 2, 3})",
         "invalid arguments in function 'lua_veng_Camera_setAdditionalProjection'"},
        {"return err(cam.getDepthInView, cam, {1, 2, 3})",
         "invalid arguments in function 'lua_veng_Camera_getDepthInView'"},
        {"cam:setPosition3D({x = 0, y = 0, z = 10}) cam:lookAt({x = 0, y = 0, z = 0}) "
         "local t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1} "
         "return cam:getDepthInView(t), same(cam:getViewProjectionMatrix(), cam:getViewProjectionMatrix())",
         "6, true"},
        {"return rawequal(cam:clearBackground(1), cam), rawequal(cam:apply(), cam), "
         "rawequal(cam:applyViewport(), cam), rawequal(cam:applyFrameBufferObject(), cam)",
         "true, true, true, true"},
    });
}

TEST_F(CameraLightBindingsTest, LookAtTakesTheUpVectorOrUnitY) {
    // The first row turns the camera to another target between the two equal views. Without that
    // step, a lookAt that ignored its up vector argument and did nothing would still leave the
    // matrix unchanged and pass. The second row keeps eye and target and changes only the up
    // vector to x, which must give a different matrix. Zero and three arguments are both refused
    // with the same "expecting 1", although two are accepted. The middle of the window is height /
    // 2 whether y is counted from the top or the bottom, so project and projectGL agree there.
    expectTable({
        {"cam:setPosition3D({x = 1, y = 2, z = 10}) cam:lookAt({x = 0, y = 0, z = 0}) local a = "
         "cam:getViewMatrix() "
         "cam:lookAt({x = 5, y = 5, z = 5}) local moved = same(a, cam:getViewMatrix()) "
         "local r = cam:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0}) "
         "return rawequal(r, cam), moved, same(a, cam:getViewMatrix())",
         "true, false, true"},
        {"cam:setPosition3D({x = 1, y = 2, z = 10}) cam:lookAt({x = 0, y = 0, z = 0}) local a = "
         "cam:getViewMatrix() "
         "cam:lookAt({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}) return same(a, cam:getViewMatrix())",
         "false"},
        {"return err(cam.lookAt, cam)",
         "cc.Camera:lookAt has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cam.lookAt, cam, {}, {}, {})",
         "cc.Camera:lookAt has wrong number of arguments: 3, was expecting 1 \n"},
        {"return err(cam.lookAt, cam, {}, 5)", "invalid arguments in function 'lua_veng_Camera_lookAt'"},
        // Looking down -z from (0, 0, 10): the origin is in the middle of the window.
        {"cam:setPosition3D({x = 0, y = 0, z = 10}) cam:lookAt({x = 0, y = 0, z = 0}) "
         "local size = cc.Director:getInstance():getWinSize() "
         "local p, q = cam:projectGL({x = 0, y = 0, z = 0}), cam:project({x = 0, y = 0, z = 0}) "
         "return p.x == size.width / 2, p.y == size.height / 2, q.y == size.height / 2",
         "true, true, true"},
    });
}

TEST_F(CameraLightBindingsTest, NarrowIntegersAndForeignClasses) {
    // Integers wrap to the width of the C++ type instead of raising an error. Depth is a signed
    // byte: 200 - 256 = -56 and 300 - 256 = 44, while -1 fits. The camera flag is an unsigned
    // 16-bit value: 65537 - 65536 = 1, and -1 becomes 65535. Nil is accepted for a frame buffer
    // object and for the frustum test but refused for a viewport, and a plain node is refused
    // wherever an object of another class is wanted.
    expectTable({
        {"cam:setDepth(200) local a = cam:getDepth() cam:setDepth(300) local b = cam:getDepth() "
         "cam:setDepth(-1) "
         "return a, b, cam:getDepth(), cam:getRenderOrder()",
         "-56, 44, -1, -1"},
        {"local r = cam:setCameraFlag(65537) local a = cam:getCameraFlag() cam:setCameraFlag(-1) "
         "return rawequal(r, cam), a, cam:getCameraFlag()",
         "true, 1, 65535"},
        {"return err(cam.setViewport, cam, nil)",
         "invalid arguments in function 'lua_veng_Camera_setViewport'"},
        {"return err(cam.setViewport, cam, {})",
         "invalid arguments in function 'lua_veng_Camera_setViewport'"},
        {"return err(cam.setViewport, cam)",
         "cc.Camera:setViewport has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.Camera.setDefaultViewport, cc.Camera, nil)",
         "invalid arguments in function 'lua_veng_Camera_setDefaultViewport'"},
        {"return rawequal(cc.Camera:getDefaultViewport(), cc.Camera)", "true"},
        {"return err(cc.Camera.getDefaultViewport, cc.Camera, 1)",
         "cc.Camera:getDefaultViewport has wrong number of arguments: 1, was expecting 0\n "},
        {"return rawequal(cam:setFrameBufferObject(nil), cam)", "true"},
        {"return err(cam.setFrameBufferObject, cam, node)",
         "invalid arguments in function 'lua_veng_Camera_setFrameBufferObject'"},
        {"return cam:isVisibleInFrustum(nil)", "false"},
        {"return err(cam.isVisibleInFrustum, cam, node)",
         "invalid arguments in function 'lua_veng_Camera_isVisibleInFrustum'"},
        {"return cc.Camera:getVisitingCamera()", "nil"},
        {"return err(cam.getDepth, cam, 1)",
         "cc.Camera:getDepth has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(CameraLightBindingsTest, EverySceneHasADefaultCamera) {
    veng::Director::destroyInstance();  // a director of its own, running no scene
    // The default camera belongs to its scene without counting as a child, hence the 0 from
    // getChildrenCount. The row expecting nil from cc.Camera:getDefaultCamera depends on the fresh
    // director above and has to come before any scene is run.
    expectTable({
        {"local s = cc.Scene:create() local c = s:getDefaultCamera() "
         "return tolua.type(c), rawequal(c, s:getDefaultCamera()), rawequal(c:getScene(), s), "
         "s:getChildrenCount(), "
         "c:getType()",
         "cc.Camera, true, true, 0, 1"},
        {"local s = cc.Scene:new() return tolua.type(s:getDefaultCamera())", "cc.Camera"},
        {"local s = cc.Scene:create() local r = cam:setScene(s) "
         "return rawequal(r, cam), rawequal(cam:getScene(), s), cam:setScene(nil):getScene()",
         "true, true, nil"},
        {"return err(cam.setScene, cam, node)", "invalid arguments in function 'lua_veng_Camera_setScene'"},
        // Without a running scene there is no default camera to answer.
        {"return cc.Camera:getDefaultCamera()", "nil"},
    });
    // The scene is stored in a global because the check below runs in a separate chunk, where a
    // local would be gone. The assertion ends the test if the script raises an error, since the
    // steps after it need this scene.
    ASSERT_EQ("", run("running = cc.Scene:create() cc.Director:getInstance():runWithScene(running)"));
    veng::Director::getInstance()->mainLoop();  // the scene starts running
    EXPECT_EQ("true, cc.Camera", run("local c = cc.Camera:getDefaultCamera() "
                                     "return rawequal(c, running:getDefaultCamera()), tolua.type(c)"));
    // The next tests get a director of their own.
    veng::Director::destroyInstance();
}

// A scene that goes first leaves the cameras naming it without one.
TEST_F(CameraLightBindingsTest, ASceneGoingFirstIsForgotten) {
    // The camera is retained so that it survives the drain below, while the scene is owned by the
    // autorelease pool alone. This only works because setScene does not retain the scene.
    run("kept = cc.Camera:create() kept:retain() kept:setScene(cc.Scene:create())");
    // Confirms that the link exists before the drain; otherwise the nil expected at the end would
    // prove nothing.
    ASSERT_EQ("true", run("return kept:getScene() ~= nil"));
    bindings_test::drainPool();  // the scene and its default camera go
    // The scene is read before release, which gives up the reference that kept the camera alive.
    // The answer has to be a plain nil, not a userdata for a destroyed scene.
    EXPECT_EQ("nil", run("local s = kept:getScene() kept:release() return s"));
}

TEST_F(CameraLightBindingsTest, LightsKeepColourIntensityAndShape) {
    // Fields left out of a vector or colour table read as 0, so {r = 255} is pure red. Ranges are
    // stored as floats: 0.1 comes back about 1.5e-9 too large, so it differs from Lua's double yet
    // lies within 1e-8, whereas 0.5, 0.25 and 30 are exact and can be compared as text. Spot
    // angles are in radians, as the cosine of pi / 3 being 0.5 shows. Directions are not
    // normalised: z = 2 stays 2. BaseLight has no constructor of its own and finds the one of
    // Node.
    expectTable({
        {"local l = cc.DirectionLight:create({x = 0, y = -1, z = 0}, {r = 255, g = 255, b = 255}) "
         "local d, c = l:getDirection(), l:getColor() "
         "return tolua.type(l), d.x, d.y, d.z, c.r, c.g, c.b, l:getLightType()",
         "cc.DirectionLight, 0, -1, 0, 255, 255, 255, 0"},
        {"return err(cc.DirectionLight.create, cc.DirectionLight, {x = 0, y = -1, z = 0})",
         "cc.DirectionLight:create has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(cc.DirectionLight.create, cc.DirectionLight, {}, 5)",
         "invalid arguments in function 'lua_veng_DirectionLight_create'"},
        {"local l = cc.DirectionLight:new() l:setDirection({x = 1}) l:setRotation(90) "
         "local d, w = l:getDirection(), l:getDirectionInWorld() "
         "return d.x, math.floor(w.y * 1000 + 0.5) / 1000 ~= 0",
         "1, true"},
        {"local a = cc.AmbientLight:create({r = 10, g = 20, b = 30}) local c = a:getColor() "
         "return tolua.type(a), c.r, c.g, c.b, a:getLightType(), tolua.type(cc.AmbientLight:new())",
         "cc.AmbientLight, 10, 20, 30, 3, cc.AmbientLight"},
        {"return cc.BaseLight.new == cc.Node.new, rawget(cc.BaseLight, 'new')", "true, nil"},
        {"local p = cc.PointLight:create({x = 1, y = 2, z = 3}, {r = 255}, 100) local c, pos = p:getColor(), "
         "p:getPosition3D() return tolua.type(p), c.r, c.g, c.b, p:getRange(), pos.z, p:getLightType()",
         "cc.PointLight, 255, 0, 0, 100, 3, 1"},
        {"return err(cc.PointLight.create, cc.PointLight, {}, {}, 'far')",
         "invalid arguments in function 'lua_veng_PointLight_create'"},
        {"local p = cc.PointLight:new() p:setRange(0.1) return p:getRange() == 0.1, p:getRange() - 0.1 < "
         "1e-8",
         "false, true"},
        {"local s = cc.SpotLight:create({x = 0, y = 5, z = 0}, {x = 0, y = -1, z = 0}, {g = 255}, 0.5, 1, "
         "30) "
         "local d, pos, c = s:getDirection(), s:getPosition3D(), s:getColor() "
         "return tolua.type(s), pos.y, d.y, c.g, s:getInnerAngle(), s:getOuterAngle(), s:getRange(), "
         "s:getLightType()",
         "cc.SpotLight, 5, -1, 255, 0.5, 1, 30, 2"},
        {"return err(cc.SpotLight.create, cc.SpotLight, {}, {}, {}, 0.5, 1)",
         "cc.SpotLight:create has wrong number of arguments: 5, was expecting 6\n "},
        {"return err(cc.SpotLight.create, cc.SpotLight, {}, 1, {}, 0.5, 1, 2)",
         "invalid arguments in function 'lua_veng_SpotLight_create'"},
        {"local s = cc.SpotLight:new() s:setInnerAngle(0.25) s:setOuterAngle(math.pi / 3) s:setRange(0.1) "
         "return math.abs(s:getCosInnerAngle() - math.cos(0.25)) < 1e-6, "
         "math.abs(s:getCosOuterAngle() - 0.5) < 1e-6, s:getRange() == 0.1",
         "true, true, false"},
        {"local s = cc.SpotLight:new() s:setDirection({z = 2}) local d = s:getDirectionInWorld() return d.z",
         "2"},
        {"return err(cc.SpotLight.new, cc.SpotLight, 1)",
         "cc.SpotLight:SpotLight has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(CameraLightBindingsTest, EveryLightAnswersTheBaseLight) {
    // Empty tables are enough here, because only state shared by every kind of light is examined.
    for (const char* make : {"cc.AmbientLight:create({})", "cc.DirectionLight:create({}, {})",
                             "cc.PointLight:create({}, {}, 1)", "cc.SpotLight:create({}, {}, {}, 0, 0, 1)"}) {
        // Each value is saved in a local before the next setter overwrites it; reading them all in
        // the return list would show only the final state. The setters return the light itself,
        // which rawequal checks, and the streamed constructor text tells which light failed.
        EXPECT_EQ(
            "true, true, 0.5, true, false, 4, 1",
            run(std::string("local l = ") + make +
                " local r = l:setIntensity(0.5) local enabled = l:isEnabled() "
                "local intensity = l:getIntensity() local e = l:setEnabled(false) local off = l:isEnabled() "
                "l:setLightFlag(4) local flag = l:getLightFlag() l:setLightFlag(1) "
                "return rawequal(r, l), enabled, intensity, rawequal(e, l), off, flag, l:getLightFlag()"))
            << make;
    }
    // The messages name BaseLight even when the call is made on a point or ambient light, since
    // the derived classes inherit these functions and do not bind their own.
    expectTable({
        {"local l = cc.PointLight:new() return err(l.setIntensity, l, 'bright')",
         "invalid arguments in function 'lua_veng_BaseLight_setIntensity'"},
        {"local l = cc.AmbientLight:new() return err(l.setEnabled, l)",
         "cc.BaseLight:setEnabled has wrong number of arguments: 0, was expecting 1 \n"},
        // The base's methods test self: a plain node is not a light.
        {"return err(cc.BaseLight.isEnabled, node)",
         "invalid 'self' in function 'lua_veng_BaseLight_isEnabled'"},
    });
}

TEST_F(CameraLightBindingsTest, ClassesRegisterUnderTheirBases) {
    // Each row pairs a C++ type with its Lua class name and the name of its direct base. The four
    // concrete lights must sit under BaseLight, not directly under Node, or the inherited calls of
    // the previous test would not be found.
    bindings_test::expectRegistered(L, {
                                           {typeid(veng::Camera), "Camera", "Node"},
                                           {typeid(veng::BaseLight), "BaseLight", "Node"},
                                           {typeid(veng::AmbientLight), "AmbientLight", "BaseLight"},
                                           {typeid(veng::DirectionLight), "DirectionLight", "BaseLight"},
                                           {typeid(veng::PointLight), "PointLight", "BaseLight"},
                                           {typeid(veng::SpotLight), "SpotLight", "BaseLight"},
                                       });
}

}  // namespace
