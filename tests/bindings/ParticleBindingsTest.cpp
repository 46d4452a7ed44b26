// cc.ParticleSystem, cc.ParticleSystemQuad, cc.ParticleBatchNode and the
// eleven presets from Lua, against the stand-in's state-keeping systems, the
// fixture particle file p.plist and the fixture image a.png (32 x 16).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/particle_systems.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using bindings_test::kFixtures;

// Exercises the particle bindings from Lua: how systems and batch nodes are created, how each
// property converts and reads back, who refers to whom, and which class each binding belongs to.
// Snippets run behind this text and answer a line of text that is compared exactly. Since ps,
// batch, tex and node are locals, every snippet works on new ones; a test that needs an object in
// a later run stores it in a global. show() turns colours, points and blend functions into text in
// a fixed key order, because pairs() promises none, and leaves out keys that are absent.
const char* kParticlePrelude =
    "local ps = cc.ParticleSystemQuad:create()\n"
    "local batch = cc.ParticleBatchNode:create('a.png')\n"
    "local tex = cc.Director:getInstance():getTextureCache():addImage('a.png')\n"
    "local node = cc.Node:create()\n"
    "local function show(v)\n"
    "  if type(v) ~= 'table' then return tostring(v) end\n"
    "  local out = {}\n"
    "  for _, k in ipairs({'x', 'y', 'r', 'g', 'b', 'a', 'src', 'dst'}) do\n"
    "    if v[k] ~= nil then out[#out + 1] = tostring(v[k]) end\n"
    "  end\n"
    "  return table.concat(out, ' ')\n"
    "end\n";

// Each case runs with the fixture folder as the work directory.
class ParticleBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The second argument is the work directory, which lets the snippets name p.plist and a.png
    // without a path.
    ParticleBindingsTest() : LuaCallTest(kParticlePrelude, kFixtures) {}
};

// Each row also names the last engine call recorded, with an empty string where none is expected.
// That shows which form of create was picked: text, numbers and nil go to the file form, a table
// to the dictionary form, and no argument to neither.
TEST_F(ParticleBindingsTest, SystemsComeFromFilesDictionariesOrNothing) {
    // A boolean fits no form of create, which gives the odd looking "1, was expecting 1": the
    // number of arguments was right, but their type wasn't. In the last row Lua evaluates from
    // left to right, so the 42 is read before the second load fails, and the failed load is the
    // call recorded last. An empty dictionary is accepted and leaves a system of 0 particles.
    expectLastCalls({
        {{"local p = cc.ParticleSystemQuad:create('p.plist') "
          "return tolua.type(p), p:getTotalParticles(), p:getAngle(), p:getDuration(), p:getEmitterMode(), "
          "p:getStartRadius(), show(p:getGravity()), show(p:getStartColor()), show(p:getBlendFunc()), "
          "p:isBlendAdditive(), p:getEmissionRate(), p:getTexture():getPixelsWide()",
          "cc.ParticleSystemQuad, 42, 90, -1, 1, 30, 5 -10, 1 0 0 0.5, 770 1, true, 21, 32"},
         "ParticleSystem::initWithFile(\"p.plist\")"},
        // A number or nil is a file name too: no file "5" or "" exists.
        {{"return cc.ParticleSystemQuad:create(5)", "nil"}, "ParticleSystem::initWithFile(\"5\")"},
        {{"return cc.ParticleSystemQuad:create(nil)", "nil"}, "ParticleSystem::initWithFile(\"\")"},
        {{"return cc.ParticleSystemQuad:create('missing.plist')", "nil"},
         "ParticleSystem::initWithFile(\"missing.plist\")"},
        {{"local p = cc.ParticleSystemQuad:create({maxParticles = 7, angle = 45}) "
          "return tolua.type(p), p:getTotalParticles(), p:getAngle(), p:getTexture()",
          "cc.ParticleSystemQuad, 7, 45, nil"},
         "ParticleSystem::initWithDictionary({...})"},
        {{"local p = cc.ParticleSystemQuad:create() return tolua.type(p), p:getTotalParticles(), "
          "p:isActive()",
          "cc.ParticleSystemQuad, 150, true"},
         ""},
        {{"return err(cc.ParticleSystemQuad.create, cc.ParticleSystemQuad, true)",
          "cc.ParticleSystemQuad:create has wrong number of arguments: 1, was expecting 1"},
         ""},
        {{"return err(cc.ParticleSystemQuad.create, cc.ParticleSystemQuad, 'a', 'b')",
          "cc.ParticleSystemQuad:create has wrong number of arguments: 2, was expecting 1"},
         ""},
        {{"local p = cc.ParticleSystem:create('p.plist') return tolua.type(p), p:getTotalParticles()",
          "cc.ParticleSystem, 42"},
         "ParticleSystem::initWithFile(\"p.plist\")"},
        {{"return cc.ParticleSystem:create('missing.plist'), cc.ParticleSystem:createWithTotalParticles(-1)",
          "nil, nil"},
         "ParticleSystem::initWithFile(\"missing.plist\")"},
        {{"local p = cc.ParticleSystemQuad:createWithTotalParticles(3) return tolua.type(p), "
          "p:getTotalParticles()",
          "cc.ParticleSystemQuad, 3"},
         ""},
        {{"return ps:initWithDictionary({maxParticles = 9}, 'd'), ps:getTotalParticles()", "true, 9"},
         "ParticleSystem::initWithDictionary({...}, \"d\")"},
        {{"return ps:initWithDictionary({}), ps:getTotalParticles()", "true, 0"},
         "ParticleSystem::initWithDictionary({...})"},
        // Neither list fits: the count error, never "invalid arguments".
        {{"return err(ps.initWithDictionary, ps, 'x')",
          "cc.ParticleSystem:initWithDictionary has wrong number of arguments: 1, was expecting 1 \n"},
         ""},
        {{"return err(ps.initWithDictionary, ps, 1, 2)",
          "cc.ParticleSystem:initWithDictionary has wrong number of arguments: 2, was expecting 1 \n"},
         ""},
        {{"return err(ps.initWithDictionary, ps, {}, {})",
          "cc.ParticleSystem:initWithDictionary has wrong number of arguments: 2, was expecting 1 \n"},
         ""},
        {{"return ps:initWithFile('p.plist'), ps:getTotalParticles(), ps:initWithFile('none.plist')",
          "true, 42, false"},
         "ParticleSystem::initWithFile(\"none.plist\")"},
    });
}

// Every property pair reads back what was set, at its declared type.
TEST_F(ParticleBindingsTest, PropertyPairsKeepTheirValues) {
    // The value is Lua source that is pasted into the setter call, and expected is the text show()
    // makes of what the getter returns.
    struct Pair {
        const char* getter;
        const char* setter;
        const char* value;
        const char* expected;
    };
    // Besides plain round trips, some rows pin a conversion. A numeric string is taken as a
    // number, 2.9 particles become 2, nil counts as false for a boolean, and missing table fields
    // read as 0. The speed 0.1 comes back as 0.10000000149012 because it was stored as a float and
    // is printed by Lua with 14 significant digits.
    const std::vector<Pair> pairs = {
        {"getStartSize", "setStartSize", "2.5", "2.5"},
        {"getStartSizeVar", "setStartSizeVar", "'3'", "3"},
        {"getEndSize", "setEndSize", "-1.5", "-1.5"},
        {"getEndSizeVar", "setEndSizeVar", "4", "4"},
        {"getStartSpin", "setStartSpin", "5", "5"},
        {"getStartSpinVar", "setStartSpinVar", "6", "6"},
        {"getEndSpin", "setEndSpin", "7", "7"},
        {"getEndSpinVar", "setEndSpinVar", "8", "8"},
        {"getAngle", "setAngle", "90", "90"},
        {"getAngleVar", "setAngleVar", "10", "10"},
        {"getLife", "setLife", "1.25", "1.25"},
        {"getLifeVar", "setLifeVar", "0.5", "0.5"},
        {"getDuration", "setDuration", "-1", "-1"},
        {"getEmissionRate", "setEmissionRate", "30", "30"},
        {"getSpeed", "setSpeed", "11", "11"},
        {"getSpeedVar", "setSpeedVar", "12", "12"},
        {"getTangentialAccel", "setTangentialAccel", "13", "13"},
        {"getTangentialAccelVar", "setTangentialAccelVar", "14", "14"},
        {"getRadialAccel", "setRadialAccel", "15", "15"},
        {"getRadialAccelVar", "setRadialAccelVar", "16", "16"},
        {"getStartRadius", "setStartRadius", "17", "17"},
        {"getStartRadiusVar", "setStartRadiusVar", "18", "18"},
        {"getEndRadius", "setEndRadius", "19", "19"},
        {"getEndRadiusVar", "setEndRadiusVar", "20", "20"},
        {"getRotatePerSecond", "setRotatePerSecond", "21", "21"},
        {"getRotatePerSecondVar", "setRotatePerSecondVar", "22", "22"},
        // Single precision shows.
        {"getSpeed", "setSpeed", "0.1", "0.10000000149012"},
        {"getGravity", "setGravity", "{x = 1, y = -2}", "1 -2"},
        {"getPosVar", "setPosVar", "{x = 3}", "3 0"},
        {"getSourcePosition", "setSourcePosition", "{x = 4, y = 5}", "4 5"},
        {"getStartColor", "setStartColor", "{r = 1, g = 0.5, b = 0.25, a = 0.75}", "1 0.5 0.25 0.75"},
        {"getStartColorVar", "setStartColorVar", "{r = 1}", "1 0 0 0"},
        {"getEndColor", "setEndColor", "{g = 1, a = 1}", "0 1 0 1"},
        {"getEndColorVar", "setEndColorVar", "{b = 0.5}", "0 0 0.5 0"},
        {"isAutoRemoveOnFinish", "setAutoRemoveOnFinish", "true", "true"},
        {"isBlendAdditive", "setBlendAdditive", "true", "true"},
        {"isBlendAdditive", "setBlendAdditive", "nil", "false"},
        {"getRotationIsDir", "setRotationIsDir", "true", "true"},
        {"getAtlasIndex", "setAtlasIndex", "-3", "-3"},
        {"getTotalParticles", "setTotalParticles", "2.9", "2"},
        {"getPositionType", "setPositionType", "2", "2"},
        {"getEmitterMode", "setEmitterMode", "1", "1"},
        {"getBlendFunc", "setBlendFunc", "{src = 1, dst = 771}", "1 771"},
        {"getTexture", "setTexture", "nil", "nil"},
        {"getBatchNode", "setBatchNode", "nil", "nil"},
    };
    // Every pair gets its own chunk and so its own ps, which keeps one setter from hiding a fault
    // in another. getSpeed and isBlendAdditive can therefore appear more than once with different
    // values.
    for (const Pair& p : pairs) {
        const std::string code = std::string("local r = ps:") + p.setter + "(" + p.value +
                                 ") return rawequal(r, ps), show(ps:" + p.getter + "())";
        // The leading true comes from the rawequal in the snippet: each setter must return the
        // very system it was called on, so that calls can be chained.
        EXPECT_EQ(std::string("true, ") + p.expected, run(code)) << "for: " << code;
    }
    // What the pairs can't express: a texture or batch node must come back as the same Lua object
    // and not merely an equal one, and switching additive blending on changes the blend function
    // to 770 1. The refusals show the two kinds of error, "invalid arguments" for a wrong type and
    // the count message for a missing argument.
    expectTable({
        {"ps:setTexture(tex) return rawequal(ps:getTexture(), tex)", "true"},
        {"ps:setBatchNode(batch) return rawequal(ps:getBatchNode(), batch)", "true"},
        {"ps:setBlendAdditive(true) return show(ps:getBlendFunc())", "770 1"},
        {"return err(ps.setGravity, ps, 5)",
         "invalid arguments in function 'lua_veng_ParticleSystem_setGravity'"},
        {"return err(ps.setStartColor, ps, 'red')",
         "invalid arguments in function 'lua_veng_ParticleSystem_setStartColor'"},
        {"return err(ps.setTexture, ps, node)",
         "invalid arguments in function 'lua_veng_ParticleSystem_setTexture'"},
        {"return err(ps.setAngle, ps)",
         "cc.ParticleSystem:setAngle has wrong number of arguments: 0, was expecting 1 \n"},
    });
}

// No frame is run here, so the particle count changes only through the calls themselves. With room
// for 2, the third addParticle answers false and the count stays at 2. stopSystem makes the system
// inactive; resetSystem makes it active again and empties it. A negative total makes the
// initialiser answer false, and nil is accepted where a frame or event is expected.
TEST_F(ParticleBindingsTest, LifeCycleCountsWithoutSimulating) {
    expectTable({
        {"local p = cc.ParticleSystemQuad:createWithTotalParticles(2) "
         "return p:addParticle(), p:addParticle(), p:addParticle(), p:getParticleCount(), p:isFull()",
         "true, true, false, 2, true"},
        {"ps:addParticle() local r = ps:stopSystem() local stopped = ps:isActive() ps:resetSystem() "
         "return rawequal(r, ps), stopped, ps:isActive(), ps:getParticleCount()",
         "true, false, true, 0"},
        {"return rawequal(ps:updateWithNoTime(), ps), rawequal(ps:postStep(), ps)", "true, true"},
        {"return ps:initWithTotalParticles(4), ps:getTotalParticles(), ps:initWithTotalParticles(-1)",
         "true, 4, false"},
        {"return err(ps.initWithTotalParticles, ps, 'x')",
         "invalid arguments in function 'lua_veng_ParticleSystem_initWithTotalParticles'"},
        {"return tolua.type(cc.ParticleSystem:new()), tolua.type(cc.ParticleSystemQuad:new())",
         "cc.ParticleSystem, cc.ParticleSystemQuad"},
        {"return err(cc.ParticleSystem.new, cc.ParticleSystem, 1)",
         "cc.ParticleSystem:ParticleSystem has wrong number of arguments: 1, was expecting 0 \n"},
        {"ps:setTextureWithRect(tex, {x = 0, y = 0, width = 4, height = 4}) return rawequal(ps:getTexture(), "
         "tex)",
         "true"},
        {"return err(ps.setTextureWithRect, ps, tex, 5)",
         "invalid arguments in function 'lua_veng_ParticleSystemQuad_setTextureWithRect'"},
        {"return rawequal(ps:setDisplayFrame(nil), ps), rawequal(ps:listenRendererRecreated(nil), ps)",
         "true, true"},
        {"return err(ps.setDisplayFrame, ps, tex)",
         "invalid arguments in function 'lua_veng_ParticleSystemQuad_setDisplayFrame'"},
    });
}

TEST_F(ParticleBindingsTest, BatchNodesKeepTextureCapacityAndSystems) {
    // These four are globals so that the C++ lines below can fetch them and a later run can use
    // them again; the locals of the prelude end with their chunk.
    EXPECT_EQ(
        "cc.ParticleBatchNode, cc.ParticleBatchNode, cc.ParticleBatchNode, cc.ParticleBatchNode",
        run("b500 = cc.ParticleBatchNode:create('a.png') b20 = cc.ParticleBatchNode:create('a.png', 20) "
            "t500 = cc.ParticleBatchNode:createWithTexture(tex) t3 = "
            "cc.ParticleBatchNode:createWithTexture(tex, 3) "
            "return tolua.type(b500), tolua.type(b20), tolua.type(t500), tolua.type(t3)"));
    // Without a number the capacity is 500, from a file as well as from a texture. A given number,
    // such as 20 or 3, is used as it is.
    EXPECT_EQ(500, global<veng::ParticleBatchNode>("b500")->getTextureAtlas()->getCapacity());
    EXPECT_EQ(20, global<veng::ParticleBatchNode>("b20")->getTextureAtlas()->getCapacity());
    EXPECT_EQ(500, global<veng::ParticleBatchNode>("t500")->getTextureAtlas()->getCapacity());
    EXPECT_EQ(3, global<veng::ParticleBatchNode>("t3")->getTextureAtlas()->getCapacity());
    // Remembered before the script passes nil, so that the comparison afterwards shows the same
    // atlas is still in place.
    veng::TextureAtlas* atlas = global<veng::ParticleBatchNode>("b20")->getTextureAtlas();
    EXPECT_EQ("true, true",
              run("return rawequal(b20:setTextureAtlas(nil), b20), rawequal(t3:getTexture(), tex)"));
    EXPECT_EQ(atlas, global<veng::ParticleBatchNode>("b20")->getTextureAtlas());  // never left without one
    // An argument of the wrong type raises an error, but a missing image or a negative capacity
    // gives nil. A node made with new() has no texture until initWithTexture gives it one. Its
    // initialisers can be called again and answer false for a missing file. A texture can be taken
    // away with nil, unlike the atlas.
    expectTable({
        {"return err(cc.ParticleBatchNode.create, cc.ParticleBatchNode)",
         "cc.ParticleBatchNode:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(cc.ParticleBatchNode.createWithTexture, cc.ParticleBatchNode, tex, 1, 2)",
         "cc.ParticleBatchNode:createWithTexture has wrong number of arguments: 3, was expecting 1\n "},
        {"return err(cc.ParticleBatchNode.createWithTexture, cc.ParticleBatchNode, node)",
         "invalid arguments in function 'lua_veng_ParticleBatchNode_createWithTexture'"},
        {"return err(cc.ParticleBatchNode.create, cc.ParticleBatchNode, 'a.png', 'many')",
         "invalid arguments in function 'lua_veng_ParticleBatchNode_create'"},
        {"return cc.ParticleBatchNode:create('missing.png'), cc.ParticleBatchNode:create('a.png', -1)",
         "nil, nil"},
        // The atlas class is never registered: nothing is pushed, the node answers.
        {"return rawequal(batch:getTextureAtlas(), batch)", "true"},
        {"return err(batch.setTextureAtlas, batch, tex)",
         "invalid arguments in function 'lua_veng_ParticleBatchNode_setTextureAtlas'"},
        {"return err(batch.setTextureAtlas, batch, batch)",
         "invalid arguments in function 'lua_veng_ParticleBatchNode_setTextureAtlas'"},
        {"local b = cc.ParticleBatchNode:new() return rawequal(b:getTextureAtlas(), b), b:getTexture(), "
         "b:initWithTexture(tex, 2), rawequal(b:getTexture(), tex), b:initWithFile('missing.png', 1), "
         "b:initWithFile('a.png', 1)",
         "true, nil, true, true, false, true"},
        {"batch:setBlendFunc({src = 770, dst = 1}) return show(batch:getBlendFunc())", "770 1"},
        {"return err(batch.setBlendFunc, batch)",
         "cc.ParticleBatchNode:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n"},
        {"return rawequal(batch:setTexture(nil), batch), batch:getTexture()", "true, nil"},
        {"return rawequal(batch:disableParticle(3), batch)", "true"},
    });
}

// The system's batch node must follow its place in the tree. It is set by addChild and
// insertChild, and cleared by each way out tried here: the system removing itself, removal by
// index and removal of all children. insertChild also gives the system the index passed, here 4.
// Removing at index 5, where there is no child, does nothing and raises no error.
TEST_F(ParticleBindingsTest, SystemsNameTheBatchNodeHoldingThem) {
    expectTable({
        {"return ps:getBatchNode()", "nil"},
        {"return err(ps.setBatchNode, ps, node)",
         "invalid arguments in function 'lua_veng_ParticleSystem_setBatchNode'"},
        {"batch:addChild(ps) local inside = rawequal(ps:getBatchNode(), batch) ps:removeFromParent() "
         "return inside, ps:getBatchNode()",
         "true, nil"},
        {"local r = batch:insertChild(ps, 4) "
         "return rawequal(r, batch), rawequal(ps:getParent(), batch), rawequal(ps:getBatchNode(), batch), "
         "ps:getAtlasIndex()",
         "true, true, true, 4"},
        {"batch:addChild(ps) batch:removeChildAtIndex(0, true) batch:removeChildAtIndex(5, true) "
         "return ps:getParent(), ps:getBatchNode(), batch:getChildrenCount()",
         "nil, nil, 0"},
        {"batch:addChild(ps) batch:removeAllChildrenWithCleanup(false) return ps:getBatchNode()", "nil"},
        {"return err(batch.insertChild, batch, node, 1)",
         "invalid arguments in function 'lua_veng_ParticleBatchNode_insertChild'"},
        {"return err(batch.removeChildAtIndex, batch, 0)",
         "cc.ParticleBatchNode:removeChildAtIndex has wrong number of arguments: 1, was expecting 2 \n"},
    });
}

// A batch node that goes first leaves its systems without one.
TEST_F(ParticleBindingsTest, ABatchNodeGoingFirstIsForgotten) {
    // Only the system is retained. The Lua local b doesn't keep its batch node alive, so that node
    // lasts only until the pool is drained.
    run("kept = cc.ParticleSystemQuad:create() kept:retain() "
        "local b = cc.ParticleBatchNode:create('a.png') kept:setBatchNode(b)");
    veng::ParticleSystem* kept = global<veng::ParticleSystem>("kept");
    // Checked before the drain, since a null pointer afterwards would prove nothing if the link
    // had never been made.
    ASSERT_NE(nullptr, kept->getBatchNode());
    bindings_test::drainPool();  // the batch node goes
    EXPECT_EQ(nullptr, kept->getBatchNode());
    // The batch node is read before release() gives back the reference taken at the start, so the
    // system is still alive when asked.
    EXPECT_EQ("nil", run("local r = kept:getBatchNode() kept:release() return r"));
}

// Runs the same checks over all eleven classes, building class and function names from the
// preset's short name. A new preset can be covered by adding its name to the list, provided its
// bindings follow the same naming.
TEST_F(ParticleBindingsTest, PresetsAreTheirOwnClasses) {
    const std::vector<std::string> presets = {"Explosion", "Fire",  "Fireworks", "Flower", "Galaxy", "Meteor",
                                              "Rain",      "Smoke", "Snow",      "Spiral", "Sun"};
    for (const std::string& name : presets) {
        const std::string cls = "cc.Particle" + name;
        // tolua.type must name the preset itself and not its base, whether the object came from
        // create, createWithTotalParticles or new. A plain create must start with room for some
        // particles, and a total of -1 gives nil.
        const std::string code = "local p = " + cls + ":create() local q = " + cls +
                                 ":createWithTotalParticles(10) "
                                 "return tolua.type(p), p:getTotalParticles() > 0, tolua.type(q), "
                                 "q:getTotalParticles(), tolua.type(" +
                                 cls + ":new()), " + cls + ":createWithTotalParticles(-1)";
        EXPECT_EQ(cls + ", true, " + cls + ", 10, " + cls + ", nil", run(code)) << code;
        // The constructor's count message uses the class name twice, as in
        // "cc.ParticleSun:ParticleSun", and not the name new.
        EXPECT_EQ(cls + ":Particle" + name + " has wrong number of arguments: 1, was expecting 0 \n",
                  run("return err(" + cls + ".new, " + cls + ", 1)"));
        if (name == "Fire") continue;  // no initialisers of its own
        // After the total is set to 7, init() must bring back the preset's own larger number. The
        // total is kept in n before that, because the values in the return list are evaluated in
        // order and init() would already have changed it.
        EXPECT_EQ("true, 7, true, true", run("local p = " + cls +
                                             ":create() local a = p:initWithTotalParticles(7) "
                                             "local n = p:getTotalParticles() return a, n, p:init(), "
                                             "p:getTotalParticles() > 7"))
            << cls;
        // The function name in the message shows that the preset's own binding answered; an
        // inherited one would name ParticleSystem.
        EXPECT_EQ("invalid arguments in function 'lua_veng_Particle" + name + "_initWithTotalParticles'",
                  run("local p = " + cls + ":create() return err(p.initWithTotalParticles, p, 'x')"));
    }
    // rawget looks only in the class's own table, so nil shows that ParticleFire defines neither
    // initialiser. The call still works through the base class, and its error message accordingly
    // names ParticleSystem.
    expectTable({
        {"return rawget(cc.ParticleFire, 'init'), rawget(cc.ParticleFire, 'initWithTotalParticles')",
         "nil, nil"},
        {"local f = cc.ParticleFire:create() return f:initWithTotalParticles(3), f:getTotalParticles()",
         "true, 3"},
        {"local f = cc.ParticleFire:create() return err(f.initWithTotalParticles, f, 'x')",
         "invalid arguments in function 'lua_veng_ParticleSystem_initWithTotalParticles'"},
        {"return err(cc.ParticleSun.createWithTotalParticles, cc.ParticleSun)",
         "cc.ParticleSun:createWithTotalParticles has wrong number of arguments: 0, was expecting 1\n "},
    });
}

// The two-number replacements of setBlendFunc hand every other call to
// these bindings by name.
TEST_F(ParticleBindingsTest, SetBlendFuncBindingsAreCallableByName) {
    // Pairs a binding with a short label for its object. The label's first letter also decides
    // which object is created below, so a further entry would need that choice extended.
    struct Target {
        lua_CFunction binding;
        const char* object;
    };
    for (const Target& t : {Target{lua_veng_ParticleSystem_setBlendFunc, "ps"},
                            Target{lua_veng_ParticleBatchNode_setBlendFunc, "batch"}}) {
        // Stored in a global because three separate steps use the same object: the two direct
        // calls and the run that reads the blend function back.
        run(std::string("target = ") +
            (t.object[0] == 'p' ? "cc.ParticleSystemQuad:create()" : "cc.ParticleBatchNode:create('a.png')"));
        const int top = lua_gettop(L);
        // The C function is pushed directly and not looked up in the class table, so the call
        // reaches this binding whatever the table holds under setBlendFunc.
        lua_pushcfunction(L, t.binding);
        lua_getglobal(L, "target");
        // Builds {src = 770, dst = 1} as the second argument. Once a number is pushed the table
        // lies at -2, and lua_setfield takes the number off again, so the table is back on top for
        // the next field.
        lua_newtable(L);
        lua_pushnumber(L, 770);
        lua_setfield(L, -2, "src");
        lua_pushnumber(L, 1);
        lua_setfield(L, -2, "dst");
        // Two arguments, the object and the table, and one result, which is popped below. On
        // failure the top of the stack holds the error message that is printed.
        ASSERT_EQ(0, lua_pcall(L, 2, 1, 0)) << lua_tostring(L, -1);
        lua_pop(L, 1);
        EXPECT_EQ("770 1", run("local b = target:getBlendFunc() return b.src .. ' ' .. b.dst")) << t.object;
        // The same binding with the object alone. The object itself isn't counted as an argument,
        // so the message speaks of 0.
        lua_pushcfunction(L, t.binding);
        lua_getglobal(L, "target");
        ASSERT_NE(0, lua_pcall(L, 1, 1, 0));
        // Searched for as a part of the message, because the class name in front of it differs
        // between the two bindings.
        EXPECT_NE(nullptr,
                  std::strstr(lua_tostring(L, -1), "has wrong number of arguments: 0, was expecting 1 \n"));
        lua_pop(L, 1);
        // The result and the error message have both been popped, so each round must leave the
        // stack at the height it began with.
        EXPECT_EQ(top, lua_gettop(L));
    }
}

TEST_F(ParticleBindingsTest, ClassesRegisterUnderTheirBases) {
    // Each row gives the C++ type, the name it is registered under and the name of its base. The
    // presets sit under ParticleSystemQuad, which sits under ParticleSystem, and inherited methods
    // are found along that chain.
    bindings_test::expectRegistered(
        L, {
               {typeid(veng::ParticleSystem), "ParticleSystem", "Node"},
               {typeid(veng::ParticleSystemQuad), "ParticleSystemQuad", "ParticleSystem"},
               {typeid(veng::ParticleBatchNode), "ParticleBatchNode", "Node"},
               {typeid(veng::ParticleExplosion), "ParticleExplosion", "ParticleSystemQuad"},
               {typeid(veng::ParticleFire), "ParticleFire", "ParticleSystemQuad"},
               {typeid(veng::ParticleFireworks), "ParticleFireworks", "ParticleSystemQuad"},
               {typeid(veng::ParticleFlower), "ParticleFlower", "ParticleSystemQuad"},
               {typeid(veng::ParticleGalaxy), "ParticleGalaxy", "ParticleSystemQuad"},
               {typeid(veng::ParticleMeteor), "ParticleMeteor", "ParticleSystemQuad"},
               {typeid(veng::ParticleRain), "ParticleRain", "ParticleSystemQuad"},
               {typeid(veng::ParticleSmoke), "ParticleSmoke", "ParticleSystemQuad"},
               {typeid(veng::ParticleSnow), "ParticleSnow", "ParticleSystemQuad"},
               {typeid(veng::ParticleSpiral), "ParticleSpiral", "ParticleSystemQuad"},
               {typeid(veng::ParticleSun), "ParticleSun", "ParticleSystemQuad"},
           });
    // Counts the functions in each class's own table, since pairs() doesn't follow inheritance,
    // and skips names starting with "_" or ".", such as ".collector". ParticleSun has 5: new,
    // create, createWithTotalParticles, init and initWithTotalParticles. ParticleFire lacks the
    // last two, which leaves 3. Adding or removing a binding in one of these classes means
    // changing its number here.
    EXPECT_EQ(
        "100, 6, 15, 5, 3",
        run("local function count(t) local n = 0 for k, v in pairs(t) do "
            "if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end return n end "
            "return count(cc.ParticleSystem), count(cc.ParticleSystemQuad), count(cc.ParticleBatchNode), "
            "count(cc.ParticleSun), count(cc.ParticleFire)"));
}

}  // namespace
