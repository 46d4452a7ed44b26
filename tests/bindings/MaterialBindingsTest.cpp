// cc.RenderState, cc.Pass, cc.Technique and cc.Material from Lua: the lists
// of techniques and passes, the pushes of the classes no registration
// declares, the pass's two binds and the creators.
#include <gtest/gtest.h>

#include "bindings/auto/core/material.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/render_states.h"
#include "engine/renderer/Material.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Runs short Lua snippets against the render state, pass, technique and material bindings and
// compares their joined results with expected text. The prelude is compiled with each snippet, so
// every row starts with a new material, a technique made for it, a pass made for that technique
// and a node of an unrelated class. Creation names only the parent: nothing is in a parent's list
// until a row calls addPass or addTechnique. The prelude's first line calls newMaterial, so SetUp
// must register it before any snippet runs. The last test leaves Lua out and checks the parent
// links on the engine objects.
const char* kMaterialPrelude =
    "local material = newMaterial()\n"
    "local technique = cc.Technique:create(material)\n"
    "local pass = cc.Pass:create(technique)\n"
    "local node = cc.Node:create()\n"
    "local function matrix() local m = {} for i = 1, 16 do m[i] = i end return m end\n";

class MaterialBindingsTest : public bindings_test::LuaCallTest {
protected:
    MaterialBindingsTest() : LuaCallTest(kMaterialPrelude) {}
    // Scripts cannot make a material without a program state: each case
    // gets a fresh empty one from newMaterial().
    void SetUp() override {
        // The base set-up goes first, so that L is ready to take the global registered next.
        LuaCallTest::SetUp();
        // A lambda without captures converts to the plain function pointer Lua wants, so it can
        // use only the state it is handed. The returned 1 is the number of values left on the
        // stack for the script.
        lua_register(L, "newMaterial", [](lua_State* state) {
            binding::push_result(state, veng::Material::create());
            return 1;
        });
    }
};

// Arguments are refused in two ways. Where one signature is tried, a wrong type gives "invalid
// arguments"; bind has two, and when neither fits it reports the count, even for a right one: {1,
// 2, 3} is one argument but no matrix, hence "1, was expecting 1". getTopmost climbs the parents
// and stops just below its argument: nil gives the material, the material gives the technique, and
// the pass itself gives nil.
TEST_F(MaterialBindingsTest, RenderStatesAndPasses) {
    expectTable({
        // The state block has no Lua class: the push leaves the state itself.
        {"return rawequal(technique:getStateBlock(), technique), rawequal(material:getStateBlock(), "
         "material)",
         "true, true"},
        {"return pass:getVertexAttributeBinding(), rawequal(pass:setVertexAttribBinding(nil), pass)",
         "nil, true"},
        {"return err(pass.setVertexAttribBinding, pass, node)",
         "invalid arguments in function 'lua_veng_Pass_setVertexAttribBinding'"},
        {"return err(pass.bind, pass, {1, 2, 3})",
         "cc.Pass:bind has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(pass.bind, pass, matrix(), 'yes')",
         "cc.Pass:bind has wrong number of arguments: 2, was expecting 1 \n"},
        {"return rawequal(cc.RenderState:initialize(), cc.RenderState)", "true"},
        {"return err(cc.RenderState.initialize, cc.RenderState, 1)",
         "cc.RenderState:initialize has wrong number of arguments: 1, was expecting 0\n "},
        {"return tolua.type(pass), tolua.type(pass:clone()), rawequal(pass:clone(), pass)",
         "cc.Pass, cc.Pass, false"},
        {"return pass:getGLProgramState(), cc.Pass:createWithGLProgramState(technique, nil), "
         "type(pass:getHash())",
         "nil, nil, number"},
        {"return err(cc.Pass.create, cc.Pass, node)", "invalid arguments in function 'lua_veng_Pass_create'"},
        // The topmost state is pushed under its own class.
        {"technique:addPass(pass) material:addTechnique(technique) "
         "return tolua.type(pass:getTopmost(nil)), rawequal(pass:getTopmost(material), technique), "
         "pass:getTopmost(pass)",
         "cc.Material, true, nil"},
        {"return err(pass.getTopmost, pass, node)",
         "invalid arguments in function 'lua_veng_RenderState_getTopmost'"},
        {"local texture = cc.Texture2D:new() technique:setTexture(texture) "
         "return rawequal(technique:getTexture(), texture), technique:getName()",
         "true, "},
    });
}

// Return values alone cannot show which engine function ran, since bind hands back its own object
// either way. The recorded calls settle it.
TEST_F(MaterialBindingsTest, PassBindsReachTheirEngineFunctions) {
    expectTable({
        {"return rawequal(pass:bind(matrix()), pass), rawequal(pass:bind(matrix(), false), pass)",
         "true, true"},
        {"return rawequal(technique:bind(pass), technique), pass:unbind() ~= nil", "true, true"},
    });
    // The whole list is compared, so a missing, extra or reordered call fails. matrix() holds 1 to
    // 16, which agrees with the 1 and 16 recorded. An omitted flag and an explicit false stay two
    // different calls, and the technique's bind is the one it has from RenderState.
    EXPECT_EQ((std::vector<std::string>{"Pass::bind(1, 16)", "Pass::bind(1, 16, false)",
                                        "RenderState::bind(<Pass>)", "Pass::unbind()"}),
              veng::CallRecorder::calls());
}

// getPasses builds a new Lua table at each call, though the passes in it are the same objects, so
// changing the table does not change the technique. The table counts from 1 while getPassByIndex
// counts from 0, and an index past either end gives nil. A clone holds clones of the passes, not
// the passes themselves.
TEST_F(MaterialBindingsTest, TechniquesHoldPasses) {
    expectTable({
        {"local before = #technique:getPasses() technique:addPass(pass) "
         "local passes = technique:getPasses() "
         "return before, #passes, rawequal(passes[1], pass), technique:getPassCount(), "
         "rawequal(technique:getPasses(), passes)",
         "0, 1, true, 1, false"},
        {"technique:addPass(pass) return rawequal(technique:getPassByIndex(0), pass), "
         "technique:getPassByIndex(1), technique:getPassByIndex(-1)",
         "true, nil, nil"},
        {"technique:addPass(pass) local copy = technique:clone() "
         "return tolua.type(copy), copy:getPassCount(), rawequal(copy:getPassByIndex(0), pass)",
         "cc.Technique, 1, false"},
        {"return err(cc.Technique.create, cc.Technique, material, 1)",
         "cc.Technique:create has wrong number of arguments: 2, was expecting 1\n "},
        {"return cc.Technique:createWithGLProgramState(material, nil)", "nil"},
        {"return err(cc.Technique.createWithGLProgramState, cc.Technique, material, node)",
         "invalid arguments in function 'lua_veng_Technique_createWithGLProgramState'"},
        {"return err(technique.getPassByIndex, technique)",
         "cc.Technique:getPassByIndex has wrong number of arguments: 0, was expecting 1 \n"},
    });
}

// A material has no current technique until one is added, and the first one added becomes current.
// Lookups and creators that find nothing return nil and raise no error. In a clone the current
// technique must be the clone's own first one; pointing at the source's technique would tie the
// two materials together.
TEST_F(MaterialBindingsTest, MaterialsHoldTechniques) {
    expectTable({
        {"return cc.Material:createWithFilename('none.material'), cc.Material:createWithGLStateProgram(nil), "
         "cc.Material:createWithProperties(nil)",
         "nil, nil, nil"},
        {"return err(cc.Material.createWithProperties, cc.Material, node)",
         "invalid arguments in function 'lua_veng_Material_createWithProperties'"},
        {"return material:getTechniqueByName('x'), rawequal(material:setTechnique('x'), material)",
         "nil, true"},
        {"local before = material:getTechnique() material:addTechnique(technique) "
         "local list = material:getTechniques() "
         "return before, #list, material:getTechniqueCount(), rawequal(list[1], technique), "
         "rawequal(material:getTechniques(), list), rawequal(material:getTechnique(), technique)",
         "nil, 1, 1, true, false, true"},
        {"material:addTechnique(technique) return rawequal(material:getTechniqueByIndex(0), technique), "
         "material:getTechniqueByIndex(1), material:getTechniqueByName('')  ~= nil",
         "true, nil, true"},
        // The material's own getName hides the render state's.
        {"return material:setName('stone'):getName(), technique:getName()", "stone, "},
        {"material:addTechnique(technique) local copy = material:clone() "
         "return tolua.type(copy), rawequal(copy, material), copy:getTechniqueCount(), "
         "rawequal(copy:getTechnique(), technique), rawequal(copy:getTechnique(), "
         "copy:getTechniqueByIndex(0))",
         "cc.Material, false, 1, false, true"},
        {"return err(material.addTechnique, material, pass)",
         "invalid arguments in function 'lua_veng_Material_addTechnique'"},
        {"return err(material.setTechnique, material)",
         "cc.Material:setTechnique has wrong number of arguments: 0, was expecting 1 \n"},
    });
}

// A parent that goes is forgotten by the states naming it.
TEST(RenderStateTest, ParentsThatGoAreForgotten) {
    veng::Material* material = veng::Material::create();
    // Each object is retained right after its creation, because draining the pool below gives up
    // the references that creation left there.
    material->retain();
    veng::Technique* technique = veng::Technique::create(material);
    technique->retain();
    veng::Pass* lone = veng::Pass::create(technique);  // names the technique, not in its list
    lone->retain();
    material->addTechnique(technique);
    // From here the test's own references decide when each object goes; the technique is also held
    // by the material's list. The releases below therefore destroy the objects at known points,
    // parents first.
    bindings_test::drainPool();
    EXPECT_EQ(material, technique->getTopmost(nullptr));
    // The material goes while its technique lives on through the test's reference. The technique's
    // link must be cleared, or getParent would return a dangling pointer.
    material->release();
    EXPECT_EQ(nullptr, technique->getParent());
    // With the link above it cut, the technique is now the top of the pass's chain.
    EXPECT_EQ(technique, lone->getTopmost(nullptr));
    // The pass was never added to the technique, so clearing its link cannot depend on walking the
    // list of passes.
    technique->release();
    EXPECT_EQ(nullptr, lone->getParent());
    lone->release();
}

}  // namespace
