// The extension module's entry, its control family, asset managers and 3D
// particle systems from Lua: the classes land in "cc" after their bases, the
// signatures shared by one method reach their forms (call recorder), the
// stand-ins keep their values at their declared types, and a control's
// events reach the handlers filed per bit.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bindings/auto/extension/controls.h"
#include "bindings/auto/extension/particles3d.h"
#include "bindings/lua_module_entries.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/extension/AssetsManager.h"
#include "engine/extension/TableView.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Both are Lua locals, so they must be compiled in one chunk with the calls that use them. point
// turns a point table into one string such as 0.5,0, and sp is a fresh sprite for rows that need
// some valid node of that class.
const char* kExtensionPrelude =
    "local function point(p) return p.x .. ',' .. p.y end\n"
    "local sp = cc.Sprite:new()\n";

// Adds the ui and extension modules to the Lua state of the base fixture. A test that needs no
// Lua, such as the one on the managers' reports, does not use this fixture.
class ExtensionBindingsTest : public bindings_test::LuaCallTest {
protected:
    ExtensionBindingsTest() : LuaCallTest(kExtensionPrelude) {}

    // The base comes first because it provides L. The ui module is opened before the extension,
    // and the rows below also use ccui classes such as Scale9Sprite and EditBox as arguments.
    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        // The entry is called directly and not through lua_call, so nothing cleans up after it. It
        // has to return 1 and still leave the stack as deep as it found it.
        const int top = lua_gettop(L);
        EXPECT_EQ(1, lua_veng_extension_open(L));
        EXPECT_EQ(top, lua_gettop(L));
    }
};

// For each class the test checks both name lookups, the base recorded in tolua_super and the
// number of methods in the class's own table. A wrong base would cut a class off from inherited
// methods; a wrong count shows a method lost or added.
TEST_F(ExtensionBindingsTest, ClassesAreRegisteredInTheCoreTableAfterTheirBases) {
    struct Case {
        // A reference is enough, since type_info objects returned by typeid live until the program
        // ends.
        const std::type_info& type;
        const char* name;
        // The Lua name of the base. Some bases belong to the core, such as cc.Layer and cc.Ref,
        // while cc.Control, cc.ScrollView and cc.ParticleSystem3D come from this table and have to
        // be registered before the classes built on them.
        const char* base;
        // Methods apart from those in added. The Lua count is compared with the sum of both
        // fields, so Control expects 14 + 2 = 16, but only this field goes into the total.
        int methods;
        // Rows that leave it out get 0 from the initializer. A hand-written method that replaces
        // one of the same name does not belong here, because it adds no new key to the table.
        int added = 0;  // hand-written methods of new names
    };
    const Case cases[] = {
        {typeid(veng::extension::Control), "Control", "cc.Layer", 14, 2},
        {typeid(veng::extension::ControlHuePicker), "ControlHuePicker", "cc.Control", 12},
        {typeid(veng::extension::ControlStepper), "ControlStepper", "cc.Control", 22},
        {typeid(veng::extension::ControlColourPicker), "ControlColourPicker", "cc.Control", 10},
        {typeid(veng::extension::ControlButton), "ControlButton", "cc.Control", 40},
        {typeid(veng::extension::ControlSlider), "ControlSlider", "cc.Control", 22},
        {typeid(veng::extension::ControlSaturationBrightnessPicker), "ControlSaturationBrightnessPicker",
         "cc.Control", 10},
        {typeid(veng::extension::ControlPotentiometer), "ControlPotentiometer", "cc.Control", 20},
        {typeid(veng::extension::ControlSwitch), "ControlSwitch", "cc.Control", 7},
        {typeid(veng::extension::AssetsManagerEx), "AssetsManagerEx", "cc.Ref", 9},
        {typeid(veng::extension::AssetsManager), "AssetsManager", "cc.Node", 14, 1},
        {typeid(veng::extension::Manifest), "Manifest", "cc.Ref", 7},
        {typeid(veng::extension::EventAssetsManagerEx), "EventAssetsManagerEx", "cc.EventCustom", 9},
        {typeid(veng::extension::EventListenerAssetsManagerEx), "EventListenerAssetsManagerEx",
         "cc.EventListenerCustom", 2, 1},
        {typeid(veng::ParticleSystem3D), "ParticleSystem3D", "cc.Node", 20, 1},
        {typeid(veng::PUParticleSystem3D), "PUParticleSystem3D", "cc.ParticleSystem3D", 43},
        {typeid(veng::extension::ScrollView), "ScrollView", "cc.Layer", 33, 3},
        {typeid(veng::extension::TableViewCell), "TableViewCell", "cc.Node", 5},
        {typeid(veng::extension::TableView), "TableView", "cc.ScrollView", 13, 5},
    };
    int total = 0;
    for (const Case& c : cases) {
        const std::string lua = std::string("cc.") + c.name;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.type.name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        // The filter skips keys starting with a dot or two underscores, so metamethods and
        // internal entries are not counted. The 0 in the middle is the length of the class's
        // registry table, which must hold nothing under index 1 and up.
        EXPECT_EQ(
            "true, 0, " + std::to_string(c.methods + c.added),
            run("local reg = debug.getregistry() local class = " + lua +
                " local n = 0 for k, v in pairs(class) do "
                "if type(v) == 'function' and not k:find('^%.') and not k:find('^__') then n = n + 1 end end "
                "return reg.tolua_super[reg['" +
                lua + "']]['" + c.base + "'], " + "#debug.getregistry()['" + lua + "'] , n"))
            << lua;
        total += c.methods;
    }
    // The sum of the first counts over the 19 rows, 14 + 12 + 22 and so on. The loop cannot notice
    // a row missing from the table; this total does.
    EXPECT_EQ(312, total);
    // A button reaches the methods of its bases; a slider pushed as a node
    // arrives under its own class.
    EXPECT_EQ("cc.ControlButton, true, 5, 2",
              run("_G.b = cc.ControlButton:create()\n"
                  "return tolua.type(b), b:setEnabled(false):isEnabled() == false, b:setTag(5):getTag(), "
                  "b:retain():getReferenceCount()"));
    // Undoes the retain made in the chunk above, which brought the count to 2. The button was kept
    // in a global because a local would have been gone by this second chunk.
    run("b:release() _G.b = nil");
    // The pointer is passed as a Node, so the binding has to find the class from the object
    // itself. The creator's reference is given up only after the push; releasing first would
    // destroy the slider before Lua got it.
    auto* slider = new veng::extension::ControlSlider();
    pushGlobal(static_cast<veng::Node*>(slider), "slider");
    slider->release();
    EXPECT_EQ("cc.ControlSlider", run("return tolua.type(slider)"));
}

// Each row holds a chunk, its result and the first engine call recorded, which shows the form that
// was chosen. The slider takes three or four strings or three or four sprites, and nil passes for
// a sprite. The rows that raise an error expect no recorded call, because the arguments are
// checked before the engine is reached.
TEST_F(ExtensionBindingsTest, SignaturesReachTheirFormsOrRaiseTheirCounts) {
    // With several forms, arguments that fit none raise the count message even when the count is
    // right, hence "4, was expecting 4" for a table as the fourth sprite. A method with one form
    // names the function as having invalid arguments instead. Conversions follow Lua: the number 5
    // is accepted as the title "5", and setOn takes nil as false but refuses 1.
    expectFirstCalls({
        {{"return tolua.type(cc.ControlSlider:create('a', 'b', 'c'))", "cc.ControlSlider"},
         "ControlSlider::create(\"a\", \"b\", \"c\")"},
        {{"return tolua.type(cc.ControlSlider:create(sp, nil, sp))", "cc.ControlSlider"},
         "ControlSlider::create(<Sprite>, null, <Sprite>)"},
        {{"return tolua.type(cc.ControlSlider:create('a', 'b', 'c', 'd'))", "cc.ControlSlider"},
         "ControlSlider::create(\"a\", \"b\", \"c\", \"d\")"},
        {{"return err(cc.ControlSlider.create, cc.ControlSlider, sp, sp, sp, {})",
          "cc.ControlSlider:create has wrong number of arguments: 4, was expecting 4"},
         ""},
        {{"return err(cc.ControlSlider.create, cc.ControlSlider, 1, 2, 3, 4, 5)",
          "cc.ControlSlider:create has wrong number of arguments: 5, was expecting 4"},
         ""},
        {{"return tolua.type(cc.ControlButton:create())", "cc.ControlButton"}, "ControlButton::create()"},
        {{"return tolua.type(cc.ControlButton:create(nil))", "cc.ControlButton"},
         "ControlButton::create(null)"},
        {{"return tolua.type(cc.ControlButton:create(cc.Node:create(), ccui.Scale9Sprite:new()))",
          "cc.ControlButton"},
         "ControlButton::create(<Node>, <Scale9Sprite>)"},
        {{"return tolua.type(cc.ControlButton:create('t', 'Arial', 12.5))", "cc.ControlButton"},
         "ControlButton::create(\"t\", \"Arial\", 12.5)"},
        {{"return err(cc.ControlButton.create, cc.ControlButton, 5)",
          "cc.ControlButton:create has wrong number of arguments: 1, was expecting 3"},
         ""},
        {{"return err(cc.ControlButton.new, cc.ControlButton, 1)",
          "cc.ControlButton:ControlButton has wrong number of arguments: 1, was expecting 0 \n"},
         ""},
        {{"return err(cc.Control.create, cc.Control, 1)",
          "cc.Control:create has wrong number of arguments: 1, was expecting 0\n "},
         ""},
        {{"local b = cc.ControlButton:new() return err(b.setTitleForState, b, 't')",
          "cc.ControlButton:setTitleForState has wrong number of arguments: 1, was expecting 2 \n"},
         ""},
        {{"local b = cc.ControlButton:new() return err(b.setTitleForState, b, {}, 1)",
          "invalid arguments in function 'lua_veng_extension_ControlButton_setTitleForState'"},
         ""},
        {{"local b = cc.ControlButton:new() return rawequal(b:setTitleForState(5, 2), b)", "true"},
         "ControlButton::setTitleForState(\"5\", 2)"},
        {{"local s = cc.ControlSwitch:create(sp, sp, sp, sp) return tolua.type(s)", "cc.ControlSwitch"},
         "ControlSwitch::create(<Sprite>, <Sprite>, <Sprite>, <Sprite>)"},
        {{"return err(cc.ControlSwitch.create, cc.ControlSwitch, sp)",
          "cc.ControlSwitch:create has wrong number of arguments: 1, was expecting 6"},
         ""},
        {{"local s = cc.ControlSwitch:new() return s:initWithMaskSprite(sp, sp, sp, sp, nil, nil)", "true"},
         "ControlSwitch::initWithMaskSprite(<Sprite>, <Sprite>, <Sprite>, <Sprite>, null, null)"},
        {{"local s = cc.ControlSwitch:new() return err(s.initWithMaskSprite, s, sp, sp, sp, 1)",
          "cc.ControlSwitch:initWithMaskSprite has wrong number of arguments: 4, was expecting 4 \n"},
         ""},
        {{"local s = cc.ControlSwitch:new() return s:setOn(true):isOn(), s:setOn(nil):isOn()", "true, false"},
         ""},
        {{"local s = cc.ControlSwitch:new() return s:setOn(true, false):isOn()", "true"},
         "ControlSwitch::setOn(true, false)"},
        {{"local s = cc.ControlSwitch:new() return err(s.setOn, s, true, true, true)",
          "cc.ControlSwitch:setOn has wrong number of arguments: 3, was expecting 2 \n"},
         ""},
        {{"local s = cc.ControlSwitch:new() return err(s.setOn, s, 1)",
          "cc.ControlSwitch:setOn has wrong number of arguments: 1, was expecting 2 \n"},
         ""},
        {{"local p = cc.ControlPotentiometer:create('t', 'p', 'h') return tolua.type(p)",
          "cc.ControlPotentiometer"},
         "ControlPotentiometer::create(\"t\", \"p\", \"h\")"},
        {{"local h = cc.ControlHuePicker:create(nil, {x = 1}) return tolua.type(h)", "cc.ControlHuePicker"},
         "ControlHuePicker::create(null, {...})"},
        {{"return err(cc.ControlHuePicker.create, cc.ControlHuePicker, nil, 5)",
          "invalid arguments in function 'lua_veng_extension_ControlHuePicker_create'"},
         ""},
    });
}

// Getters are read after their setters, often within one return list. This relies on the list
// being evaluated from left to right: the state is 1 at first, 2 once highlighted and 4 once
// disabled.
TEST_F(ExtensionBindingsTest, StandInsKeepTheirValuesAtTheirTypes) {
    // The two 0.1 rows tell the types apart. The stepper gives 0.1 back exactly, as a double does;
    // the slider stores a float, so its value is not equal to Lua's 0.1 but lies within 1e-6 of
    // it. A coordinate missing from a point table is read as 0, so {x = 0.5} comes back as 0.5,0.
    expectTable({
        {"local c = cc.Control:create() return c:getState(), c:setHighlighted(true):getState(), "
         "c:setEnabled(false):getState(), type(c:getState())",
         "1, 2, 4, number"},
        {"local c = cc.Control:create() return c:setSelected(true):isSelected(), c:getState(), "
         "c:isHighlighted(), "
         "c:hasVisibleParents(), c:isTouchInside(nil), point(c:getTouchLocation(nil))",
         "true, 8, false, true, false, 0,0"},
        {"local s = cc.ControlStepper:new() s:setValue(0.1):setMinimumValue(-2^40):setWraps(true)\n"
         "return s:getValue(), s:setMaximumValue(3):isContinuous(), "
         "tolua.type(s:setPlusSprite(sp):getPlusSprite())",
         "0.1, false, cc.Sprite"},
        {"local s = cc.ControlSlider:new() s:setValue(0.1):setMaximumValue(2)\n"
         "return s:getValue() == 0.1, math.abs(s:getValue() - 0.1) < 1e-6, s:getMaximumValue()",
         "false, true, 2"},
        {"local b = cc.ControlButton:new() b:setPreferredSize({width = 3, height = "
         "4}):setLabelAnchorPoint({x = "
         "0.5})\n"
         "b:setZoomOnTouchDown(true):setScaleRatio(1.5):setBackgroundSprite(ccui.Scale9Sprite:new())\n"
         "return b:getPreferredSize().width, point(b:getLabelAnchorPoint()), b:getZoomOnTouchDown(), "
         "b:getScaleRatio(), tolua.type(b:getBackgroundSprite()), b:getTitleForState(1), "
         "b:getTitleLabelForState(1)",
         "3, 0.5,0, true, 1.5, ccui.Scale9Sprite, , nil"},
        {"local p = cc.ControlColourPicker:create() local h = cc.ControlHuePicker:new()\n"
         "p:setHuePicker(h):setcolourPicker(cc.ControlSaturationBrightnessPicker:new())\n"
         "return rawequal(p:getHuePicker(), h), tolua.type(p:getcolourPicker())",
         "true, cc.ControlSaturationBrightnessPicker"},
        {"local p = cc.ControlPotentiometer:new() return "
         "p:angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint({}, {}, {}, {}), "
         "point(p:setPreviousLocation({x = 2, y = 3}):getPreviousLocation())",
         "0, 2,3"},
    });
}

// The mask reaches the script engine once; the handler of each set bit is
// called with the control and the whole mask.
TEST_F(ExtensionBindingsTest, ControlEventsReachTheHandlersOfTheirBits) {
    // 0x41 is 65, with bits 0 and 6 set. A handler type here is the bit number plus 7, so types 7
    // and 13 are called, each with the whole mask 65, while type 8 belongs to bit 1, which is
    // clear. note uses the variable got and not a fixed table, so after got = {} later calls would
    // fill the new table; a mask of 0 has no bits to serve and leaves it empty.
    EXPECT_EQ("65, 65, true, 0",
              run("local got = {}\n"
                  "local b = cc.ControlButton:create()\n"
                  "local function note(c, m) got[#got + 1] = m got.self = rawequal(c, b) end\n"
                  "local mgr = ScriptHandlerMgr:getInstance()\n"
                  "mgr:registerScriptHandler(b, note, 7) mgr:registerScriptHandler(b, note, 13)\n"
                  "mgr:registerScriptHandler(b, note, 8)\n"
                  "b:sendActionsForControlEvents(0x41)\n"
                  "local first, second, self = got[1], got[2], got.self\n"
                  "got = {} b:sendActionsForControlEvents(0) mgr:removeObjectAllHandlers(b)\n"
                  "return first, second, self, #got"));
}

// Covers the older AssetsManager, AssetsManagerEx with its manifests, and the event and listener
// classes. The rows follow how omitted, nil and wrong arguments arrive in the engine, then read
// the stored values back.
TEST_F(ExtensionBindingsTest, AssetManagersKeepTheirSettingsAndCountTheirArguments) {
    // Manifest can be used from Lua but not created there: it has no new, so the way to one is
    // through a manager, which already has a local manifest right after create.
    EXPECT_EQ(
        "cc.Manifest, nil, cc.EventListenerAssetsManagerEx",
        run("return tolua.type(cc.AssetsManagerEx:create('m', 's'):getLocalManifest()), cc.Manifest.new, "
            "tolua.type(cc.EventListenerAssetsManagerEx:new())"));
    EXPECT_EQ("cc.Manifest", luaTypeByClassName(L)["Manifest"]);
    // An omitted constructor argument is recorded as null, while a nil given for a string becomes
    // "", as new() and new('p', nil) show. Trailing nils count as arguments, which is how create
    // reaches its six. The three-argument event fills the rest with zeros and empty strings. A
    // timeout of -1 is stored unsigned and reads back as 2^32 - 1 = 4294967295.
    expectFirstCalls({
        {{"return tolua.type(cc.AssetsManager:new())", "cc.AssetsManager"},
         "AssetsManager::AssetsManager(null, null, null)"},
        {{"local m = cc.AssetsManager:new('p', nil) return m:getPackageUrl(), m:getVersionFileUrl() == ''",
          "p, true"},
         "AssetsManager::AssetsManager(\"p\", \"\", null)"},
        {{"return err(cc.AssetsManager.new, cc.AssetsManager, 'a', 'b', 'c', 'd')",
          "cc.AssetsManager:AssetsManager has wrong number of arguments: 4, was expecting 0 \n"},
         ""},
        {{"return err(cc.AssetsManager.new, cc.AssetsManager, {})",
          "invalid arguments in function 'lua_veng_extension_AssetsManager_constructor'"},
         ""},
        {{"return err(cc.AssetsManager.create, cc.AssetsManager, 'a', 'b', 'c')",
          "cc.AssetsManager:create has wrong number of arguments: 3, was expecting 6\n "},
         ""},
        {{"local m = cc.AssetsManager:create('p', 'v', 's', nil, nil, nil) return tolua.type(m), "
          "m:getStoragePath()",
          "cc.AssetsManager, s"},
         "AssetsManager::AssetsManager(\"p\", \"v\", \"s\")"},
        {{"local m = cc.AssetsManager:new() return m:setConnectionTimeout(-1):getConnectionTimeout(), "
          "m:checkUpdate(), m:getVersion()",
          "4294967295, false, "},
         "AssetsManager::AssetsManager(null, null, null)"},
        {{"return err(cc.AssetsManager.setPackageUrl, cc.AssetsManager:new(), {})",
          "invalid arguments in function 'lua_veng_extension_AssetsManager_setPackageUrl'"},
         "AssetsManager::AssetsManager(null, null, null)"},
        {{"local e = cc.EventAssetsManagerEx:new('n', nil, 3)\n"
          "return e:getEventCode(), e:getPercent(), e:getPercentByFile(), e:getAssetId(), e:getMessage(), "
          "e:getCURLECode(), e:getCURLMCode(), e:getAssetsManagerEx(), e:getEventName()",
          "3, 0, 0, , , 0, 0, nil, n"},
         "EventAssetsManagerEx::EventAssetsManagerEx(\"n\", null, 3, 0, 0, \"\", \"\", 0, 0)"},
        {{"local m = cc.AssetsManagerEx:create('m.json', 'store/')\n"
          "local e = cc.EventAssetsManagerEx:new('n', m, 5, 50.5, 2, 'id', 'msg', 7, 8)\n"
          "return rawequal(e:getAssetsManagerEx(), m), e:getPercent(), e:getAssetId(), e:getCURLMCode()",
          "true, 50.5, id, 8"},
         "EventAssetsManagerEx::EventAssetsManagerEx(\"n\", <AssetsManagerEx>, 5, 50.5, 2, \"id\", \"msg\", "
         "7, 8)"},
        {{"return err(cc.EventAssetsManagerEx.new, cc.EventAssetsManagerEx, 'n', nil)",
          "cc.EventAssetsManagerEx:EventAssetsManagerEx has wrong number of arguments: 2, was expecting 3 "
          "\n"},
         ""},
        {{"local l = cc.EventListenerAssetsManagerEx:new() return err(l.init, l, "
          "cc.AssetsManagerEx:create('m', 's'))",
          "cc.EventListenerAssetsManagerEx:init has wrong number of arguments: 1, was expecting 2 \n"},
         ""},
        {{"local l = cc.EventListenerAssetsManagerEx:new()\n"
          "return l:init(cc.AssetsManagerEx:create('m', 's'), function() end), l:init(nil, 5)",
          "true, false"},
         "EventListenerAssetsManagerEx::init(<AssetsManagerEx>, empty)"},
        {{"local m = cc.AssetsManagerEx:new('m.json', 'store/') m:checkUpdate()\n"
          "local local_ = m:getLocalManifest()\n"
          "return m:getState(), m:getStoragePath(), tolua.type(local_), local_:getManifestFileUrl(), "
          "#local_:getSearchPaths(), type(m:getRemoteManifest():getSearchPaths()), local_:isLoaded()",
          "0, store/, cc.Manifest, m.json, 0, table, false"},
         "AssetsManagerEx::checkUpdate()"},
        {{"return err(cc.AssetsManagerEx.create, cc.AssetsManagerEx, 'm')",
          "cc.AssetsManagerEx:create has wrong number of arguments: 1, was expecting 2\n "},
         ""},
    });
}

// Both classes are covered: the general system and the derived PU one. The calls come first, then
// the values that survive a setter, a clone or a change of state.
TEST_F(ExtensionBindingsTest, ParticleSystemsKeepTheirSettingsAndRefuseUndeclaredParts) {
    // Parts such as emitters and affectors accept nil, which reaches the engine as null, but an
    // object of another class is refused before the call. rotationOffset gives back the system
    // itself and no second value. A count of -1 passed to forceEmission arrives as the unsigned
    // 4294967295.
    expectFirstCalls({
        {{"return tolua.type(cc.PUParticleSystem3D:create())", "cc.PUParticleSystem3D"},
         "PUParticleSystem3D::create()"},
        {{"return tolua.type(cc.PUParticleSystem3D:create('a.pu'))", "cc.PUParticleSystem3D"},
         "PUParticleSystem3D::create(\"a.pu\")"},
        {{"return tolua.type(cc.PUParticleSystem3D:create('a.pu', 'm.material'))", "cc.PUParticleSystem3D"},
         "PUParticleSystem3D::create(\"a.pu\", \"m.material\")"},
        {{"return err(cc.PUParticleSystem3D.create, cc.PUParticleSystem3D, {})",
          "cc.PUParticleSystem3D:create has wrong number of arguments: 1, was expecting 2"},
         ""},
        {{"local p = cc.PUParticleSystem3D:new() return err(p.addEmitter, p, cc.Node:create())",
          "invalid arguments in function 'lua_veng_extension_PUParticleSystem3D_addEmitter'"},
         ""},
        {{"local p = cc.PUParticleSystem3D:new() return rawequal(p:addEmitter(nil), p)", "true"},
         "PUParticleSystem3D::addEmitter(null)"},
        {{"local p = cc.ParticleSystem3D:new() return err(p.addAffector, p, p)",
          "invalid arguments in function 'lua_veng_extension_ParticleSystem3D_addAffector'"},
         ""},
        {{"local p = cc.PUParticleSystem3D:new() local a, b = p:rotationOffset({x = 1}) "
          "return rawequal(a, p), b",
          "true, nil"},
         "PUParticleSystem3D::rotationOffset({...})"},
        {{"local p = cc.PUParticleSystem3D:new() return err(p.makeParticleLocal, p, {})",
          "invalid arguments in function 'lua_veng_extension_PUParticleSystem3D_makeParticleLocal'"},
         ""},
        {{"local p = cc.PUParticleSystem3D:new() return err(p.makeParticleLocal, p)",
          "cc.PUParticleSystem3D:makeParticleLocal has wrong number of arguments: 0, was expecting 1 \n"},
         ""},
        {{"local p = cc.PUParticleSystem3D:new() p:forceEmission(nil, -1)", ""},
         "PUParticleSystem3D::forceEmission(null, 4294967295)"},
        {{"return err(cc.ParticleSystem3D.new, cc.ParticleSystem3D, 1)",
          "cc.ParticleSystem3D:ParticleSystem3D has wrong number of arguments: 1, was expecting 0 \n"},
         ""},
    });
    // The clone has to carry over each setting made before it, while its parent system stays nil.
    // The states run 0, 1 after start, 2 after pause and 1 after resume; after stop the state is
    // 0, and a further resume leaves it there, since only a paused system goes on. The last row
    // returns the base class's count first, 20 + 1 = 21, then 43 for the derived one.
    expectTable({
        {"local p = cc.PUParticleSystem3D:new() p:setParticleQuota(-1):setKeepLocal(true):setEnabled(false)\n"
         "p:setBlendFunc({src = 1, dst = "
         "771}):setMaterialName('mat'):setDefaultWidth(2.5):setEmittedSystemQuota(3)\n"
         "local c = p:clone()\n"
         "return tolua.type(c), c:getParticleQuota(), c:isKeepLocal(), c:isEnabled(), c:getBlendFunc().dst, "
         "c:getMaterialName(), c:getDefaultWidth(), c:getEmittedSystemQuota(), c:getParentParticleSystem()",
         "cc.PUParticleSystem3D, 4294967295, true, false, 771, mat, 2.5, 3, nil"},
        {"local p = cc.ParticleSystem3D:new() local s = {p:getState()}\n"
         "p:startParticleSystem() s[#s + 1] = p:getState() p:pauseParticleSystem() s[#s + 1] = p:getState()\n"
         "p:resumeParticleSystem() s[#s + 1] = p:getState() p:stopParticleSystem() s[#s + 1] = p:getState()\n"
         "p:resumeParticleSystem() s[#s + 1] = p:getState()\n"
         "return table.concat(s, ' '), p:getAliveParticleCount()",
         "0 1 2 1 0 0, 0"},
        {"local n = 0 for k, v in pairs(cc.PUParticleSystem3D) do if type(v) == 'function' and not "
         "k:find('^[_.]') "
         "then n = n + 1 end end\n"
         "local m = 0 for k, v in pairs(cc.ParticleSystem3D) do if type(v) == 'function' and not "
         "k:find('^[_.]') "
         "then m = m + 1 end end return m, n",
         "21, 43"},  // getParticlePool is added by hand
    });
}

// The managers' report entries reach their delegate, callbacks and listeners
// only when the main thread drains the scheduler's queue.
TEST(AssetManagerReports, ReachDelegatesAndListenersOnTheMainThread) {
    using namespace veng::extension;
    // Writes what it hears into one string, so a single comparison checks the reports, their
    // values and their order.
    struct Delegate : AssetsManagerDelegateProtocol {
        std::string heard;
        void reportError(int code) override { heard += "error " + std::to_string(code) + ";"; }
        void reportProgress(int percent) override { heard += "progress " + std::to_string(percent) + ";"; }
        void reportSuccess() override { heard += "success;"; }
    } delegate;
    // The queue belongs to the Director's scheduler. Nothing runs it in this test but the explicit
    // update calls, so the state before and after delivery can be checked separately.
    auto* scheduler = veng::Director::getInstance()->getScheduler();
    // Captured by reference in the progress callback, so it has to outlive the update that
    // delivers the report.
    int progressed = 0;
    // Only the progress callback is given; the two null ones show that success and error reports
    // do without a callback and still reach the delegate.
    auto* manager = AssetsManager::create(
        "p", "v", "s", nullptr, [&](int p) { progressed = p; }, nullptr);
    // Keeps the manager alive until its queued reports have been delivered; the release below
    // gives this reference back.
    manager->retain();
    manager->setDelegate(&delegate);
    manager->reportProgress(40);
    manager->reportSuccess();
    manager->reportError(AssetsManager::ErrorCode::UNCOMPRESS);
    // All three reports have been made by now, yet nothing may have been heard, because they only
    // wait in the queue.
    EXPECT_EQ("", delegate.heard);
    // A time step of 0 is enough: the queued functions run on the next update however much time
    // has passed.
    scheduler->update(0);
    // Delivery keeps the order of the reports, and 3 is the numeric value of UNCOMPRESS. Progress
    // goes to the delegate and to the callback alike, so progressed has to be 40 as well.
    EXPECT_EQ("progress 40;success;error 3;", delegate.heard);
    EXPECT_EQ(40, progressed);
    manager->release();

    auto* updater = AssetsManagerEx::create("m.json", "store/");
    // Created with new, so this test owns one reference until the release below.
    auto* listener = new EventListenerAssetsManagerEx();
    std::vector<std::string> seen;
    // The callback notes the event code, the asset and whether the event names this updater as its
    // source. The check is an assertion because a listener that failed to initialise must not be
    // given to the dispatcher.
    ASSERT_TRUE(listener->init(updater, [&](EventAssetsManagerEx* e) {
        seen.push_back(std::to_string(static_cast<int>(e->getEventCode())) + " " + e->getAssetId() + " " +
                       (e->getAssetsManagerEx() == updater ? "own" : "other"));
    }));
    auto* dispatcher = veng::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Given up only after the dispatcher has taken the listener. The pointer is used once more for
    // the removal, so until then it depends on the reference held by the dispatcher.
    listener->release();
    updater->dispatchUpdateEvent(EventAssetsManagerEx::EventCode::ASSET_UPDATED, 50, 100, "a.png");
    // Dispatching an update event also only queues it, so the listener has heard nothing before
    // the scheduler runs.
    EXPECT_TRUE(seen.empty());
    scheduler->update(0);
    // ASSET_UPDATED has the value 6. One entry also means that the event was delivered once.
    EXPECT_EQ(std::vector<std::string>{"6 a.png own"}, seen);
    // The dispatcher is shared through the Director and a fixed-priority listener stays until it
    // is removed. Its callback refers to the locals seen and updater, so it must be gone before
    // they are.
    dispatcher->removeEventListener(listener);
    bindings_test::drainPool();
}

// Covers ScrollView, TableViewCell and TableView through Lua alone, without a data source. The
// table view therefore has no cells to show, and both cellAtIndex and dequeueCell give nil.
TEST_F(ExtensionBindingsTest, ScrollAndTableViewsKeepOffsetsZoomAndCells) {
    // In the clamping row a 30-wide container sits in a 10-wide view, so x may go down to 10 - 30
    // = -20 and -50 stops there. The heights are equal, so y stays 0 whatever is asked. Zoom is
    // limited too: the string '9' is read as a number and held at the maximum of 3, while 'big' is
    // no number and raises the count message. A cell index of 2.9 is cut to 2, and reset puts it
    // back to -1.
    expectFirstCalls({
        {{"local v = cc.ScrollView:create() return tolua.type(v), tolua.type(v:getContainer())",
          "cc.ScrollView, cc.Layer"},
         ""},
        {{"local v = cc.ScrollView:create({width = 100, height = 50})\n"
          "return v:getViewSize().width, v:getContainer():getContentSize().height",
          "100, 50"},
         ""},
        {{"return err(cc.ScrollView.create, cc.ScrollView, 'a')",
          "cc.ScrollView:create has wrong number of arguments: 1, was expecting 1"},
         ""},
        {{"local c = cc.Layer:create() local v = cc.ScrollView:create({width = 10, height = 10}, c)\n"
          "return rawequal(v:getContainer(), c), tolua.type(v:getContainer())",
          "true, cc.Layer"},
         ""},
        // The offset stays between the minimum and maximum container offsets.
        {{"local c = ccui.EditBox:create({width = 30, height = 10}, nil)\n"
          "local v = cc.ScrollView:create({width = 10, height = 10}, c)\n"
          "local p = v:setContentOffset({x = -5}):getContentOffset() local a = p.x .. ',' .. p.y\n"
          "local q = v:setContentOffset({x = -50, y = 3}, true):getContentOffset()\n"
          "local m = v:minContainerOffset() return a, q.x .. ',' .. q.y, m.x .. ',' .. m.y",
          "-5,0, -20,0, -20,0"},
         "EditBox::create({...}, \"\", 0)"},
        {{"local v = cc.ScrollView:create() v:setContentOffset({x = 5})", ""},
         "ScrollView::setContentOffset(5, 0, false)"},
        {{"local v = cc.ScrollView:create() return err(v.setContentOffset, v, {}, true, 1)",
          "cc.ScrollView:setContentOffset has wrong number of arguments: 3, was expecting 1 \n"},
         ""},
        {{"local v = cc.ScrollView:create() return err(v.setContentOffset, v, {}, {})",
          "invalid arguments in function 'lua_veng_extension_ScrollView_setContentOffset'"},
         ""},
        {{"local v = cc.ScrollView:create() v:setMaxScale(3):setMinScale(0.5)\n"
          "return v:setZoomScale(2, true):getZoomScale(), v:setZoomScale('9'):getZoomScale(), "
          "err(v.setZoomScale, v, 'big')",
          "2, 3, cc.ScrollView:setZoomScale has wrong number of arguments: 1, was expecting 1 \n"},
         ""},
        {{"local v = cc.ScrollView:create() return err(v.pause, v)",
          "cc.ScrollView:pause has wrong number of arguments: 0, was expecting 1 \n"},
         ""},
        {{"local v = cc.ScrollView:create() v:pause(nil)", ""}, "ScrollView::pause(null)"},
        {{"local c = cc.TableViewCell:new() return c:getIdx(), c:setIdx(2.9):getIdx(), c:reset():getIdx()",
          "-1, 2, -1"},
         ""},
        {{"return err(cc.TableViewCell.create, cc.TableViewCell, 1)",
          "cc.TableViewCell:create has wrong number of arguments: 1, was expecting 0\n "},
         ""},
        {{"local t = cc.TableView:new() return t:initWithViewSize({width = 5, height = 5}, nil), "
          "t:cellAtIndex(0), "
          "t:dequeueCell(), t:reloadData():getVerticalFillOrder()",
          "true, nil, nil, 1"},
         ""},
        {{"return err(cc.TableView.new, cc.TableView, 1)",
          "cc.TableView:TableView has wrong number of arguments: 1, was expecting 0 \n"},
         ""},
        {{"local t = cc.TableView:new() return err(t.cellAtIndex, t, {})",
          "invalid arguments in function 'lua_veng_extension_TableView_cellAtIndex'"},
         ""},
    });
}

// A table of five 10-high cells in a 25-high view: only the visible ones are
// asked for, and cells that leave the view are recycled and handed back.
TEST_F(ExtensionBindingsTest, ATableViewAsksOnlyForVisibleCellsAndRecyclesThem) {
    using namespace veng::extension;
    // One object plays both roles: as data source it supplies sizes and cells, as delegate it
    // hears about recycling. The two strings collect the indices as single digits, which works
    // because there are only five cells.
    struct Source : TableViewDataSource, TableViewDelegate {
        std::string asked;
        std::string recycled;
        veng::Size sizeForCellAt(TableView*, ssize_t) override { return veng::Size(40, 10); }
        ssize_t cellCount(TableView*) override { return 5; }
        // Notes the index, then tries to reuse a cell before creating one. It does not set the
        // index itself; the table does that, as the values read in onCellRecycle show.
        TableViewCell* cellAt(TableView* table, ssize_t idx) override {
            asked += std::to_string(idx);
            TableViewCell* cell = table->dequeueCell();
            return cell ? cell : TableViewCell::create();
        }
        // Called while the cell still has its old index. After a reset it would read -1.
        void onCellRecycle(TableView*, TableViewCell* cell) override {
            recycled += std::to_string(cell->getIdx());
        }
    } source;
    auto* table = TableView::create(&source, veng::Size(40, 25));
    // An assertion, since the lines below use the pointer at once.
    ASSERT_NE(nullptr, table);
    // Holds the table through the test; matched by the release near the end.
    table->retain();
    table->setDelegate(&source);
    table->reloadData();
    // At offset 0 the view covers heights 0 to 25, so cells 0, 1 and the lower half of 2 are
    // visible. As the string holds one round of indices, create must not have asked for cells
    // before reloadData did.
    EXPECT_EQ("012", source.asked);
    EXPECT_EQ(3, static_cast<int>(table->getContainer()->getChildren().size()));
    // Cell 2 starts at 2 * 10 = 20, so cells are stacked upwards from the bottom of the container
    // in order of index.
    EXPECT_FLOAT_EQ(20.0f, table->cellAtIndex(2)->getPositionY());
    // Emptied so that the next comparison shows only what the scrolling asks for.
    source.asked.clear();
    // The content is 50 high, so -25 is the lowest offset, 25 - 50, and the view now covers 25 to
    // 50. Cell 2 reaches from 20 to 30 and stays; cells 0 and 1 end at 10 and 20 and leave.
    table->setContentOffset(veng::Vec2(0, -25));  // cells 2 to 4 show
    EXPECT_EQ("01", source.recycled);
    EXPECT_EQ("34", source.asked);
    // A recycled cell can no longer be found under its old index, although the object itself is in
    // use again for another row.
    EXPECT_EQ(nullptr, table->cellAtIndex(0));
    EXPECT_EQ(nullptr, table->dequeueCell());  // both reused for 3 and 4
    // Detached before the table is let go, so its teardown has no delegate to report to. source is
    // a local declared before the table was created and is still there when the pool is drained
    // below.
    table->setDelegate(nullptr);
    table->release();
    bindings_test::drainPool();
}

}  // namespace
