// The generated classes of the 3D module ("cc") from Lua: their
// registration, the overloads and defaults that pick an engine function,
// the methods that can never reach the engine, and who owns the plain
// bundles and sprite caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/BillBoard.h"
#include "engine/3d/Bundle3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Skeleton3D.h"
#include "engine/3d/Skybox.h"
#include "engine/3d/Sprite3D.h"
#include "engine/3d/Terrain.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using veng::CallRecorder;

// "last()" in a snippet: the engine call noted last.
int lastCall(lua_State* L) {
    // Lua makes its own copy of the string, so the recorder's text may change afterwards.
    lua_pushstring(L, CallRecorder::last().c_str());
    return 1;
}

// "destroyed()": how many bundles were destroyed so far.
int bundlesDestroyed(lua_State* L) {
    const auto& calls = CallRecorder::calls();
    // The recorder's notes add up over the whole test, so a snippet takes the number before and
    // after and compares the two.
    lua_pushnumber(L,
                   static_cast<lua_Number>(std::count(calls.begin(), calls.end(), "Bundle3D::~Bundle3D()")));
    return 1;
}

class Sprite3DBindingsTest : public bindings_test::LuaCallTest {
protected:
    // There is no prelude here, so err, which the rows call, comes with the base. The fixture
    // directory lets the rows name a.png without a path. Names such as missing.c3b stand for files
    // that are not there.
    Sprite3DBindingsTest() : LuaCallTest("", bindings_test::kFixtures) {}

    void SetUp() override {
        // L has to exist before the module is opened and the two functions are added to it.
        LuaCallTest::SetUp();
        lua_veng_3d_open(L);
        // Both become Lua globals, so a snippet that wants to keep an earlier answer stores it
        // under another name, such as a or first.
        lua_register(L, "last", lastCall);
        lua_register(L, "destroyed", bundlesDestroyed);
    }
};

TEST_F(Sprite3DBindingsTest, TheTwelveClassesAreRegisteredAfterTheirBases) {
    // Each row ties a C++ type to its Lua name and to the base it must be registered under. Ten of
    // the twelve classes have such a base; Bundle3D and Sprite3DCache have none to check and are
    // looked up on their own below.
    bindings_test::expectRegistered(L, {
                                           {typeid(veng::Animate3D), "Animate3D", "ActionInterval"},
                                           {typeid(veng::Sprite3D), "Sprite3D", "Node"},
                                           {typeid(veng::AttachNode), "AttachNode", "Node"},
                                           {typeid(veng::TextureCube), "TextureCube", "Texture2D"},
                                           {typeid(veng::Terrain), "Terrain", "Node"},
                                           {typeid(veng::Skybox), "Skybox", "Node"},
                                           {typeid(veng::Skeleton3D), "Skeleton3D", "Ref"},
                                           {typeid(veng::BillBoard), "BillBoard", "Sprite"},
                                           {typeid(veng::Animation3D), "Animation3D", "Ref"},
                                           {typeid(veng::Mesh), "Mesh", "Ref"},
                                       });
    EXPECT_EQ("cc.Bundle3D", luaTypeByRttiName(L)[typeid(veng::Bundle3D).name()]);
    // The count after this walks each class table with pairs, which visits its own keys and not
    // inherited ones. Keys that begin with an underscore or a dot are left out, as they are
    // metamethods and the binding's own tables. The twelve numbers stand in the order of the names
    // in the loop, so a method added to a class changes its number and the total of 126.
    EXPECT_EQ("cc.Sprite3DCache", luaTypeByClassName(L)["Sprite3DCache"]);
    // The methods of each class ("new" included): the 121 its registration
    // adds, and the five hand-written additions (Sprite3D's getAABB and
    // createAsync, Terrain's create and getHeight, Bundle3D's
    // getTrianglesList; its setBlendFunc replaces the generated one).
    EXPECT_EQ(
        "16 23 2 4 5 21 5 10 10 5 5 20 = 126",
        run("local total, out = 0, {} "
            "for _, name in ipairs({'Animate3D', 'Sprite3D', 'AttachNode', 'TextureCube', 'Sprite3DCache', "
            "'Terrain', 'Skybox', 'Bundle3D', 'Skeleton3D', 'BillBoard', 'Animation3D', 'Mesh'}) do "
            "  local n = 0 for k, v in pairs(cc[name]) do "
            "    if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end "
            "  out[#out + 1] = n total = total + n end "
            "return table.concat(out, ' ') .. ' = ' .. total"));
}

TEST_F(Sprite3DBindingsTest, SpritesAndBillboardsPickTheirCreators) {
    // last() gives only the newest engine call, so a row that makes two calls stores the first
    // answer before the second call. A text shown in quotes means that the file name form was
    // chosen, and null without quotes the object form. Lua numbers pass as strings: setTexture(7)
    // looks for a file "7", and BillBoard:create(2) takes 2 as a file and not as a mode, which
    // stays 0. The rectangle form notes width and height and then the mode. A light mask of -1
    // comes back as 4294967295, that is 2 to the 32nd less 1, because the engine keeps it
    // unsigned.
    expectTable({
        {"local s = cc.Sprite3D:create() return tolua.type(s), s:getMeshCount(), s:getSkeleton()",
         "cc.Sprite3D, 0, nil"},
        {"return err(cc.Sprite3D.create, cc.Sprite3D, 'a', 'b', 'c')",
         "cc.Sprite3D:create has wrong number of arguments: 3, was expecting 2"},
        // A model loads from a file that exists; nothing is parsed.
        {"local s = cc.Sprite3D:create('a.png') return tolua.type(s), tolua.type(s:getSkeleton()), "
         "cc.Sprite3D:create('missing.c3b')",
         "cc.Sprite3D, cc.Skeleton3D, nil"},
        {"local s = cc.Sprite3D:create('a.png', 't.png') return last()", "Sprite3D::setTexture(\"t.png\")"},
        {"local s = cc.Sprite3D:create() s:setTexture(nil) return last()", "Sprite3D::setTexture(null)"},
        {"local s = cc.Sprite3D:create() s:setTexture(7) return last()", "Sprite3D::setTexture(\"7\")"},
        {"local s = cc.Sprite3D:create() s:setMaterial(nil, 2) local a = last() s:setMaterial(nil) "
         "return a, last(), err(s.setMaterial, s, {})",
         "Sprite3D::setMaterial(null, 2), Sprite3D::setMaterial(null), "
         "cc.Sprite3D:setMaterial has wrong number of arguments: 1, was expecting 1 \n"},
        {"local s = cc.Sprite3D:create() s:setLightMask(-1) s:setForceDepthWrite(true) "
         "s:setBlendFunc({src = 1, dst = 771}) local b = s:getBlendFunc() "
         "return s:getLightMask(), s:isForceDepthWrite(), b.src, b.dst",
         "4294967295, true, 1, 771"},
        {"local s = cc.Sprite3D:create() return s:getAttachNode('hand'), s:getMeshByName('m'), "
         "s:getMaterial(0)",
         "nil, nil, nil"},
        // The bone is a class no module registers: only nil passes.
        {"return tolua.type(cc.AttachNode:create(nil)), err(cc.AttachNode.create, cc.AttachNode, "
         "cc.Node:create())",
         "cc.AttachNode, invalid arguments in function 'lua_veng_3d_AttachNode_create'"},
        // BillBoard:create picks its creator by count, a file before a mode.
        {"cc.BillBoard:create() return last()", "BillBoard::create(0)"},
        {"cc.BillBoard:create(2) return last()", "BillBoard::create(\"2\", 0)"},
        {"return tolua.type(cc.BillBoard:create('a.png', 1)), last()",
         "cc.BillBoard, BillBoard::create(\"a.png\", 1)"},
        {"cc.BillBoard:create('f', {x = 0, y = 0, width = 1, height = 1}) return last()",
         "BillBoard::create(\"f\", 1, 1, 0)"},
        {"cc.BillBoard:create('f', {x = 0, y = 0, width = 2, height = 3}, 1) return last()",
         "BillBoard::create(\"f\", 2, 3, 1)"},
        {"return err(cc.BillBoard.create, cc.BillBoard, {})",
         "cc.BillBoard:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.BillBoard.create, cc.BillBoard, 'f', {}, 1, 2)",
         "cc.BillBoard:create has wrong number of arguments: 4, was expecting 2"},
        {"cc.BillBoard:createWithTexture(nil) return last()", "BillBoard::createWithTexture(null, 0)"},
        {"local b = cc.BillBoard:create() b:setMode(1) return b:getMode(), "
         "err(cc.BillBoard.createWithTexture, cc.BillBoard)",
         "1, cc.BillBoard:createWithTexture has wrong number of arguments: 0, was expecting 1\n "},
    });
}

TEST_F(Sprite3DBindingsTest, AnimationsKeepTheirSettingsAndFrameRate) {
    // createWithFrames fills in a frame rate of 30 when none is given, but a rate that is no
    // number is an error and not the default. The count in a message is the stack height less one
    // for the class, so calling getTransitionTime with a dot and no argument at all gives 0 less
    // 1, or -1. Animate3D:create(nil, 1) fits none of its forms and so ends in the count message.
    // The setters answer the object, which lets the row chain four of them.
    expectTable({
        {"local a = cc.Animation3D:create('a.png') return tolua.type(a), a:getDuration(), last()",
         "cc.Animation3D, 0, Animation3D::initWithFile(\"a.png\", \"\")"},
        {"return cc.Animation3D:create('missing.c3b', 'walk'), err(cc.Animation3D.create, cc.Animation3D)",
         "nil, cc.Animation3D:create has wrong number of arguments: 0, was expecting 1\n "},
        {"local a = cc.Animation3D:create('a.png') cc.Animate3D:createWithFrames(a, 0, 10) return last()",
         "Animate3D::createWithFrames(<Animation3D>, 0, 10, 30)"},
        {"local a = cc.Animation3D:create('a.png') return err(cc.Animate3D.createWithFrames, cc.Animate3D, "
         "a, 0, "
         "'x')",
         "invalid arguments in function 'lua_veng_3d_Animate3D_createWithFrames'"},
        {"local a = cc.Animation3D:create('a.png') cc.Animate3D:create(a, 1, 2) local first = last() "
         "cc.Animate3D:create(a) return first, last()",
         "Animate3D::create(<Animation3D>, 1, 2), Animate3D::create(<Animation3D>)"},
        {"return err(cc.Animate3D.create, cc.Animate3D, 1), err(cc.Animate3D.create, cc.Animate3D, nil, 1)",
         "cc.Animate3D:create has wrong number of arguments: 1, was expecting 1, "
         "cc.Animate3D:create has wrong number of arguments: 2, was expecting 1"},
        {"local m = cc.Animate3D:new() return m:init(nil), m:init(nil, 0, 1), err(m.init, m, nil, 0)",
         "false, false, cc.Animate3D:init has wrong number of arguments: 2, was expecting 1 \n"},
        {"local m = cc.Animate3D:new() m:setSpeed(2):setWeight(0.5):setQuality(1):setOriginInterval(3) "
         "return m:getSpeed(), m:getWeight(), m:getQuality(), m:getOriginInterval()",
         "2, 0.5, 1, 3"},
        {"return err(cc.Animate3D.getTransitionTime)",
         "cc.Animate3D:getTransitionTime has wrong number of arguments: -1, was expecting 0\n "},
        {"return rawequal(cc.Animate3D:setTransitionTime(2), cc.Animate3D), cc.Animate3D:getTransitionTime()",
         "true, 2"},
        {"local a = cc.Animation3D:new() return err(a.init, a, {}), err(a.init, a)",
         "invalid arguments in function 'lua_veng_3d_Animation3D_init', "
         "cc.Animation3D:init has wrong number of arguments: 0, was expecting 1 \n"},
    });
    // The transition time belongs to the class and not to an object, so the 2 set from Lua above
    // would stay for the tests that run later in this process.
    veng::Animate3D::setTransitionTime(0.1f);
}

TEST_F(Sprite3DBindingsTest, MeshesAndSkeletonsKeepWhatTheyHold) {
    // setTexture has two forms: nil and a texture object go to one, a string to the other, and the
    // object comes back as the same userdata. A new mesh has no vertex data, so attribute 0 reads
    // as a record of zeros and the count is 0. draw takes its matrix as a flat table of 16 numbers
    // and needs all seven arguments; the note of the call shows neither the matrix nor the vector.
    // Methods for a material or a skin accept nil and refuse a mesh. getBoneIndex answers -1 when
    // there is no such bone.
    expectTable({
        {"local m = cc.Mesh:new() m:setName('body'):setVisible(false):setBlendFunc({src = 1, dst = 0}) "
         "local b = m:getBlendFunc() return m:getName(), m:isVisible(), b.src, b.dst",
         "body, false, 1, 0"},
        {"local m = cc.Mesh:new() m:setTexture(nil) return last(), m:getTexture()",
         "Mesh::setTexture(null), nil"},
        {"local m = cc.Mesh:new() m:setTexture('t.png') return last()", "Mesh::setTexture(\"t.png\")"},
        {"local m = cc.Mesh:new() local t = cc.Texture2D:new() m:setTexture(t) return "
         "rawequal(m:getTexture(), t)",
         "true"},
        {"local m = cc.Mesh:new() m:setMaterial(nil) return m:getMaterial(), err(m.setMaterial, m, m)",
         "nil, invalid arguments in function 'lua_veng_3d_Mesh_setMaterial'"},
        {"local m = cc.Mesh:new() local a = m:getMeshVertexAttribute(0) "
         "return a.size, a.type, a.vertexAttrib, a.attribSizeBytes, m:getMeshVertexAttribCount()",
         "0, 0, 0, 0, 0"},
        // The renderer is a class no module registers: only nil reaches the
        // engine, which draws nothing.
        {"local m = cc.Mesh:new() m:draw(nil, 1, {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}, 2, 3, "
         "{x = 0, y = 0, z = 0, w = 1}, true) return last()",
         "Mesh::draw(null, 1, 2, 3, true)"},
        {"local m = cc.Mesh:new() return err(m.draw, m, nil, 1)",
         "cc.Mesh:draw has wrong number of arguments: 2, was expecting 7 \n"},
        {"local m = cc.Mesh:new() return err(m.draw, m, cc.Node:create(), 1, {}, 0, 0, {}, false)",
         "invalid arguments in function 'lua_veng_3d_Mesh_draw'"},
        {"local m = cc.Mesh:new() m:setSkin(nil) m:setMeshIndexData(nil) return last(), err(m.setSkin, m, m)",
         "Mesh::setMeshIndexData(null), invalid arguments in function 'lua_veng_3d_Mesh_setSkin'"},
        // No bones: the getters give nil, counts 0.
        {"local k = cc.Skeleton3D:new() k:addBone(nil) return k:getBoneByName('x'), k:getRootBone(0), "
         "k:getBoneByIndex(0), k:getBoneIndex(nil), k:getBoneCount(), k:getRootCount()",
         "nil, nil, nil, -1, 0, 0"},
    });
}

TEST_F(Sprite3DBindingsTest, TerrainSkyboxAndCubeTextures) {
    // A skybox is made from no files or from six, and any other number is a count error. Six names
    // that do not exist give nil from create and false from init, not an error. The same existing
    // picture serves for all six sides. reloadTexture works from the names a cube texture was
    // created with, so the one made with new, which has none, answers false.
    expectTable({
        {"return tolua.type(cc.Skybox:create()), cc.Skybox:create('a', 'b', 'c', 'd', 'e', 'f')",
         "cc.Skybox, nil"},
        {"local s = cc.Skybox:create('a.png', 'a.png', 'a.png', 'a.png', 'a.png', 'a.png') "
         "return tolua.type(s), last()",
         "cc.Skybox, TextureCube::create(\"a.png\", \"a.png\", \"a.png\", \"a.png\", \"a.png\", \"a.png\")"},
        {"return err(cc.Skybox.create, cc.Skybox, 'a', 'b')",
         "cc.Skybox:create has wrong number of arguments: 2, was expecting 0"},
        {"local s = cc.Skybox:new() return s:init(), s:init('a', 'b', 'c', 'd', 'e', 'f'), err(s.init, s, 1)",
         "true, false, cc.Skybox:init has wrong number of arguments: 1, was expecting 0 \n"},
        {"local c = cc.TextureCube:create('a.png', 'a.png', 'a.png', 'a.png', 'a.png', 'a.png') "
         "c:setTexParameters({minFilter = 1, magFilter = 2, wrapS = 3, wrapT = 4}) "
         "local s = cc.Skybox:new() s:setTexture(c) return tolua.type(c), c:reloadTexture(), "
         "cc.TextureCube:new():reloadTexture()",
         "cc.TextureCube, true, false"},
    });
    // A terrain only comes from the hand-written create; the engine one here.
    veng::Terrain::TerrainData data;
    // A global, so that every row below can reach the same terrain. Nothing is filled into its
    // data, which explains the flat answers: a normal of 0, 1, 0, an empty height table and an
    // image height of 0.
    pushGlobal(veng::Terrain::create(data), "terrain");
    // setDetailMap has one form, so a wrong value for its second argument is reported as invalid
    // and a missing one as a wrong count. convertToTerrainSpace hands 3, 4 back unchanged.
    // initHeightMap answers false for a missing picture and raises no error.
    expectTable({
        {"return err(terrain.setDetailMap, terrain, 0, {})",
         "invalid arguments in function 'lua_veng_3d_Terrain_setDetailMap'"},
        {"return err(terrain.setDetailMap, terrain, 0)",
         "cc.Terrain:setDetailMap has wrong number of arguments: 1, was expecting 2 \n"},
        {"local n = terrain:getNormal(1, 2) local p = terrain:convertToTerrainSpace({x = 3, y = 4}) "
         "return n.x, n.y, n.z, p.x, p.y, #terrain:getHeightData(), terrain:getImageHeight(0, 0)",
         "0, 1, 0, 3, 4, 0, 0"},
        {"return terrain:initHeightMap('a.png'), terrain:initHeightMap('missing.png'), "
         "terrain:initTextures()",
         "true, false, true"},
    });
}

TEST_F(Sprite3DBindingsTest, BundlesAndCachesBelongToWhoeverMadeThem) {
    // A bundle made with new belongs to Lua. That row collects twice before it starts, so bundles
    // left by earlier rows are not counted in its difference, and b:load still works after
    // destroyBundle because the object is alive. A bundle from createBundle is the engine's:
    // destroyed() stays the same over the collection and rises by 1 with destroyBundle. The cache
    // comes back as the same userdata while it exists. After destroyInstance the old userdata is
    // cut off, its methods can still be looked up but refuse it as self, and getInstance answers
    // with another.
    expectTable({
        {"local b = cc.Bundle3D:new() return b:load('a.png'), b:load('missing.c3b')", "true, false"},
        // The loaders' records have no table form: they never reach the engine.
        {"local b = cc.Bundle3D:new() return err(b.loadNodes, b, {})",
         "invalid arguments in function 'lua_veng_3d_Bundle3D_loadNodes'"},
        {"local b = cc.Bundle3D:new() return err(b.loadMaterials, b, {}), err(b.loadSkinData, b, 'id', {}), "
         "err(b.loadAnimationData, b, 'id', nil), err(b.loadSkinData, b, 'id')",
         "invalid arguments in function 'lua_veng_3d_Bundle3D_loadMaterials', "
         "invalid arguments in function 'lua_veng_3d_Bundle3D_loadSkinData', "
         "invalid arguments in function 'lua_veng_3d_Bundle3D_loadAnimationData', "
         "cc.Bundle3D:loadSkinData has wrong number of arguments: 1, was expecting 2 \n"},
        // Lua's bundle: destroyBundle leaves it to the collector, which
        // destroys it once.
        {"collectgarbage() collectgarbage() local b = cc.Bundle3D:new() cc.Bundle3D:destroyBundle(b) "
         "local before = destroyed() "
         "b:load('a.png') b = nil collectgarbage() collectgarbage() return destroyed() - before",
         "1"},
        // The engine's bundle: never collected; destroyBundle deletes it and
        // cuts its userdata loose.
        {"local b = cc.Bundle3D:createBundle() local before = destroyed() collectgarbage() collectgarbage() "
         "local kept = destroyed() cc.Bundle3D:destroyBundle(b) "
         "return kept - before, destroyed() - before, err(b.load, b, 'a.png')",
         "0, 1, invalid 'self' in function 'lua_veng_3d_Bundle3D_load'"},
        {"local c = cc.Sprite3DCache:getInstance() c:removeSprite3DData('k') local a = last() "
         "c:removeAllSprite3DData() return rawequal(c, cc.Sprite3DCache:getInstance()), a, last()",
         "true, Sprite3DCache::removeSprite3DData(\"k\"), Sprite3DCache::removeAllSprite3DData()"},
        {"local c = cc.Sprite3DCache:getInstance() cc.Sprite3DCache:destroyInstance() "
         "return err(c.removeAllSprite3DData, c), rawequal(c, cc.Sprite3DCache:getInstance())",
         "invalid 'self' in function 'lua_veng_3d_Sprite3DCache_removeAllSprite3DData', false"},
        {"local c = cc.Sprite3DCache:new() c:removeAllSprite3DData() return tolua.type(c)",
         "cc.Sprite3DCache"},
    });
}

}  // namespace
