// The builder module from Lua: the generated reader and animation manager,
// and the hand-written cc.CCBProxy, "load" and
// "setCallFuncForLuaCallbackNamed", with graph files in a temporary work
// directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/auto/extension/controls.h"
#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/CCBProxy.h"
#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/builder/CCBAnimationManager.h"
#include "engine/builder/CCBReader.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/CallRecorder.h"
#include "engine/ui/Scale9Sprite.h"
#include "runtime/LuaTypeNames.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// An autoreleased object made by its default constructor.
template <class T>
T* made() {
    T* object = new T();
    // Hands the reference that new gave to the pool, so callers must not delete the object, and
    // the pointer lasts only until the pool is drained unless something else retains the object.
    object->autorelease();
    return object;
}

// Puts the prelude's three locals in front of the snippets, so a table row works on a fresh proxy,
// reader and manager, and what one row sets on them does not reach the next. Values that must
// outlast a snippet have to be globals, as the tests below do with pushGlobal.
class BuilderBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The closing engineCalls() throws away what making the three objects recorded, so asked()
    // starts from an empty list. Since asked() also empties the list, a second call in the same
    // snippet would report only what came after the first.
    BuilderBindingsTest()
        : LuaCallTest(BINDINGS_TEST_STORED_FUNCTIONS
                      "local proxy = cc.CCBProxy:create() "
                      "local reader = cc.CCBReader:new() "
                      "local manager = cc.CCBAnimationManager:new() "
                      // What the engine was asked since the snippet began.
                      "local function asked() return engineCalls() end engineCalls() ") {}

    void SetUp() override {
        // The content is no real graph. The tests rely only on this name existing and on
        // missing.ccbi not existing.
        work.write("scene.ccbi", "graph");
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        // Joins the recorded calls with "; " and then forgets them; with none recorded the result
        // is an empty string, which shows up as a trailing ", " in the expected texts. The lambda
        // captures nothing, which is what lets it convert to a lua_CFunction.
        lua_pushcfunction(L, [](lua_State* state) -> int {
            std::string joined;
            for (const std::string& call : veng::CallRecorder::calls())
                joined += (joined.empty() ? "" : "; ") + call;
            veng::CallRecorder::clear();
            // Lua copies the text, so the local string may go away when the function returns.
            lua_pushstring(state, joined.c_str());
            return 1;
        });
        lua_setglobal(L, "engineCalls");
        // Taken after lua_setglobal has popped the function, so the two checks below compare like
        // with like: the open function must return 1 and yet leave the stack at the height it
        // found.
        const int top = lua_gettop(L);
        EXPECT_EQ(1, lua_veng_builder_open(L));
        EXPECT_EQ(top, lua_gettop(L));
        // The snippets also use classes from outside the builder module, such as cc.ControlButton,
        // so the ui and extension modules are opened as well, before a test runs its first
        // snippet.
        lua_veng_ui_open(L);
        lua_veng_extension_open(L);
    }

    // A new fixture is built for each test, so each one gets a directory of its own.
    test_support::TempDir work;
};

TEST_F(BuilderBindingsTest, ClassesAreRegisteredAndTheProxyOnlyByItsRunTimeType) {
    bindings_test::expectRegistered(L, {{typeid(veng::CCBAnimationManager), "CCBAnimationManager", "Ref"},
                                        {typeid(veng::CCBReader), "CCBReader", "Ref"}});
    // The proxy must be absent from the table keyed by class name but present in the one keyed by
    // run-time type name. The next line looks it up with [], where a missing entry reads as an
    // empty string and fails the comparison.
    EXPECT_EQ(0u, luaTypeByClassName(L).count("CCBProxy"));
    EXPECT_EQ("cc.CCBProxy", luaTypeByRttiName(L)[typeid(CCBProxy).name()]);
    // A proxy made in C++ has to reach Lua with its full type: the same setCallback function as
    // one made by cc.CCBProxy:create(), and node methods such as getChildrenCount, which gives 0
    // for a proxy without children.
    pushGlobal(CCBProxy::create(), "made");
    EXPECT_EQ("cc.CCBProxy, true, 0",
              run("return tolua.type(made), made.setCallback == proxy.setCallback, made:getChildrenCount()"));
}

// The generated methods' messages and overloads, and the hand-written
// bindings' count messages, each in its own shape.
TEST_F(BuilderBindingsTest, MessagesAndOverloadsCallTable) {
    // Each row pairs a snippet with the exact text of its results, joined by ", ". The texts are
    // compared whole, so leading blanks, double blanks and closing newlines all count. The counts
    // leave out self: reader.load called with the reader alone reports 0. Where a method takes a
    // range, the message names only the smallest count: readCCBFromFile refuses 1 and 4 arguments
    // and says 2, though the graph tests below also call it with 3. The names in messages can
    // differ from the Lua ones, as setActionManager reports setAnimationManager.
    expectTable({
        {"return err(cc.CCBProxy.create, cc.CCBProxy, 1)",
         "cc.CCBProxy:create function of CCBProxy has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(proxy.createCCBReader, proxy, 1)",
         "cc.CCBProxy:createCCBReader function of CCBProxy  has wrong number of arguments: 1, was expecting "
         "0\n"},
        {"return err(proxy.readCCBFromFile, proxy, 'a')",
         "cc.CCBReader:readCCBFromFile function of CCBProxy  has wrong number of arguments: 1, was expecting "
         "2\n"},
        {"return err(proxy.readCCBFromFile, proxy, 'a', reader, true, 4)",
         "cc.CCBReader:readCCBFromFile function of CCBProxy  has wrong number of arguments: 4, was expecting "
         "2\n"},
        {"return err(proxy.getNodeTypeName, proxy)",
         " cc.CCBProxy:getNodeTypeName has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(proxy.setCallback, proxy, cc.Node:create())",
         " cc.CCBProxy:setCallback has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(reader.load, reader)",
         "cc.CCBReader:load has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(reader.load, reader, 'a', nil, {width = 1, height = 2}, 4)",
         "cc.CCBReader:load has wrong number of arguments: 4, was expecting 1\n"},
        {"return err(manager.setCallFuncForLuaCallbackNamed, manager, cc.CallFunc:create(print))",
         "cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed has wrong number of arguments: 1, was "
         "expecting 2\n"},
        // Members whose proxy or reader is handed to the engine test it.
        {"return err(proxy.readCCBFromFile, cc.Node:create(), 'a', reader)",
         "invalid 'self' in function 'lua_veng_builder_CCBProxy_readCCBFromFile'"},
        {"return err(reader.load, manager, 'scene.ccbi')",
         "invalid 'self' in function 'lua_veng_builder_CCBReader_load'"},
        {"return err(manager.setCallFuncForLuaCallbackNamed, reader, nil, 'a')",
         "invalid 'self' in function 'lua_veng_builder_CCBAnimationManager_setCallFuncForLuaCallbackNamed'"},
        // The reader's constructor lists: copy, library (only nil passes:
        // the class has no Lua class), library and the owner interfaces, none.
        {"return err(cc.CCBReader.new, cc.CCBReader, 1, 2, 3, 4, 5)",
         "cc.CCBReader:CCBReader has wrong number of arguments: 5, was expecting 0 \n"},
        {"return err(cc.CCBReader.new, cc.CCBReader, cc.Node:create())",
         "cc.CCBReader:CCBReader has wrong number of arguments: 1, was expecting 0 \n"},
        {"reader:setCCBRootPath('ui/') local copy = cc.CCBReader:new(reader) "
         "return tolua.type(copy), rawequal(copy, reader), copy:getCCBRootPath()",
         "cc.CCBReader, false, ui/"},
        {"return tolua.type(cc.CCBReader:new(nil)), tolua.type(cc.CCBReader:new(nil, nil, nil, nil)), "
         "cc.CCBReader:new(nil):getCCBRootPath()",
         "cc.CCBReader, cc.CCBReader, "},
        {"return err(reader.setActionManager, reader, manager, manager)",
         "cc.CCBReader:setAnimationManager has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(reader.getActionManager, reader, 1)",
         "cc.CCBReader:getAnimationManager has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(reader.setActionManager, reader, cc.Node:create())",
         "invalid arguments in function 'lua_veng_builder_CCBReader_setAnimationManager'"},
        {"return err(manager.setBaseValue, manager, 1, cc.Node:create(), {})",
         "invalid arguments in function 'lua_veng_builder_CCBAnimationManager_setBaseValue'"},
        {"return rawequal(cc.CCBReader:setResolutionScale(2), cc.CCBReader), asked()",
         "true, CCBReader::setResolutionScale(2)"},
        {"return err(cc.CCBReader.setResolutionScale, cc.CCBReader)",
         "cc.CCBReader:setResolutionScale has wrong number of arguments: 0, was expecting 1\n "},
    });
}

// What the stand-ins keep comes back; sequences and channels, which have no
// Lua class, pass only as nil and come back as nothing.
TEST_F(BuilderBindingsTest, ReaderAndManagerStateCallTable) {
    // The size getter builds a new table at each call, so setting a.width to 1 leaves the stored
    // 30 alone. A list element of the wrong class is dropped without an error: setSequences with a
    // node leaves 0 sequences. A single wrong object is treated differently by method:
    // actionForSoundChannel raises an error for a node, while setCallFuncForLuaCallbackNamed turns
    // a manager into a null action and a nil name into "", and still calls the engine.
    expectTable({
        {"manager:setRootContainerSize({width = 30, height = 40}) local a = manager:getRootContainerSize() "
         "a.width = 1 local b = manager:getRootContainerSize() return b.width, b.height, rawequal(a, b)",
         "30, 40, false"},
        {"local n = cc.Node:create() manager:setRootNode(n) manager:addDocumentOutletNode(n) "
         "manager:addDocumentCallbackNode(cc.Sprite:create()) manager:addDocumentOutletName('hero') "
         "manager:addDocumentCallbackName('onTap') manager:addDocumentCallbackControlEvents(32) "
         "manager:setDocumentControllerName('Main') "
         "return rawequal(manager:getRootNode(), n), rawequal(manager:getDocumentOutletNodes()[1], n), "
         "tolua.type(manager:getDocumentCallbackNodes()[1]), manager:getDocumentOutletNames()[1], "
         "manager:getDocumentCallbackNames()[1], manager:getDocumentCallbackControlEvents()[1], "
         "manager:getDocumentControllerName()",
         "true, true, cc.Sprite, hero, onTap, 32, Main"},
        {"manager:setAutoPlaySequenceId(3) manager:setSequences({cc.Node:create()}) "
         "return manager:getAutoPlaySequenceId(), #manager:getSequences(), manager:getRunningSequenceName(), "
         "manager:init(), manager:actionForSoundChannel(nil), #manager:getKeyframeCallbacks()",
         "3, 0, nil, true, nil, 0"},
        {"manager:runAnimationsForSequenceNamedTweenDuration('walk', 0.5) "
         "manager:actionForCallbackChannel(nil) "
         "return asked()",
         "CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(\"walk\", 0.5); "
         "CCBAnimationManager::actionForCallbackChannel(null)"},
        {"return err(manager.actionForSoundChannel, manager, cc.Node:create())",
         "invalid arguments in function 'lua_veng_builder_CCBAnimationManager_actionForSoundChannel'"},
        {"reader:addOwnerOutletName('a') reader:addOwnerOutletNode(cc.Layer:create()) "
         "reader:addOwnerCallbackControlEvents(64) reader:setActionManager(manager) "
         "return reader:getOwnerOutletNames()[1], tolua.type(reader:getOwnerOutletNodes()[1]), "
         "reader:getOwnerCallbackControlEvents()[1], rawequal(reader:getActionManager(), manager), "
         "#reader:getOwnerCallbackNames(), #reader:getAnimationManagersForNodes(), "
         "reader:readSoundKeyframesForSeq(nil)",
         "a, cc.Layer, 64, true, 0, 0, false"},
        {"local m = cc.CCBAnimationManager:new() local a = cc.CallFunc:create(print) "
         "manager:setCallFuncForLuaCallbackNamed(a, 'done') manager:setCallFuncForLuaCallbackNamed(m, nil) "
         "return asked()",
         "CCBAnimationManager::setCallFunc(<LuaCallFunc>, \"done\"); CCBAnimationManager::setCallFunc(null, "
         "\"\")"},
    });
}

// Graphs are read from files of the work directory: a missing file or an
// unreadable argument gives nil or no value, never an error.
TEST_F(BuilderBindingsTest, ReadingGraphsCallTable) {
    // The third argument of readCCBFromFile decides whether the proxy goes along as owner: left
    // out or true passes it, false or an explicit nil does not. An empty or unreadable name ends
    // before the reader is asked, so only missing.ccbi appears in that row's calls. For load, an
    // owner that is no object arrives as null when a size follows. An unreadable name or size
    // gives no value at all, and select('#') is needed to see that, because in the middle of a
    // return list no value would also read as nil. asked() stands last so that it reports the
    // reads before it.
    expectTable({
        {"local r = proxy:createCCBReader() local n = proxy:readCCBFromFile('scene.ccbi', r) "
         "return tolua.type(r), tolua.type(n), asked()",
         "cc.CCBReader, cc.Node, CCBReader::readNodeGraphFromFile(\"scene.ccbi\", <CCBProxy>)"},
        {"return tolua.type(proxy:readCCBFromFile('scene.ccbi', reader, false)), "
         "proxy:readCCBFromFile('scene.ccbi', reader, nil) ~= nil, asked()",
         "cc.Node, true, CCBReader::readNodeGraphFromFile(\"scene.ccbi\"); "
         "CCBReader::readNodeGraphFromFile(\"scene.ccbi\")"},
        {"return proxy:readCCBFromFile('', reader), proxy:readCCBFromFile({}, reader), "
         "proxy:readCCBFromFile('missing.ccbi', reader, true), asked()",
         "nil, nil, nil, CCBReader::readNodeGraphFromFile(\"missing.ccbi\", <CCBProxy>)"},
        // Something else in the reader's place counts as no reader.
        {"return proxy:readCCBFromFile('scene.ccbi', cc.Node:create()), "
         "proxy:readCCBFromFile('scene.ccbi', manager), asked()",
         "nil, nil, "},
        {"local owner = cc.Node:create() "
         "return tolua.type(reader:load('scene.ccbi')), tolua.type(reader:load('scene.ccbi', owner)), "
         "tolua.type(reader:load('scene.ccbi', 5, {width = 3, height = 4})), reader:load('missing.ccbi'), "
         "asked()",
         "cc.Node, cc.Node, cc.Node, nil, CCBReader::readNodeGraphFromFile(\"scene.ccbi\"); "
         "CCBReader::readNodeGraphFromFile(\"scene.ccbi\", <Node>); "
         "CCBReader::readNodeGraphFromFile(\"scene.ccbi\", null, 3, 4); "
         "CCBReader::readNodeGraphFromFile(\"missing.ccbi\")"},
        {"return select('#', reader:load('a', proxy, 5)), select('#', reader:load({}, proxy)), asked()",
         "0, 0, "},
    });
}

// A node must get the name of its closest listed class, so a LayerGradient is not reported as
// cc.LayerColor or cc.Layer. Code that tests a base class before a class derived from it would
// fail here. Classes without a name of their own fall back to a listed base, as the proxy and the
// slider do with cc.Layer; a plain node has none and gives "No Support".
TEST_F(BuilderBindingsTest, NodeTypeNamesFollowTheMostSpecificClass) {
    auto* toggle = made<veng::MenuItemToggle>();
    struct Case {
        veng::Node* node;
        const char* name;
    };
    // The table holds plain pointers and takes no references, so the pool must not be drained
    // before the loop below has finished.
    const std::vector<Case> cases = {
        {veng::Label::create(), "cc.Label"},
        {veng::Sprite::create(), "cc.Sprite"},
        {made<veng::extension::ControlButton>(), "cc.ControlButton"},
        {veng::LayerGradient::create(), "cc.LayerGradient"},
        {veng::LayerColor::create(), "cc.LayerColor"},
        {veng::ui::Scale9Sprite::create(), "ccui.Scale9Sprite"},
        {veng::Menu::create(), "cc.Menu"},
        {made<veng::MenuItemAtlasFont>(), "cc.MenuItemAtlasFont"},
        {veng::MenuItemFont::create("a"), "cc.MenuItemFont"},
        {veng::MenuItemLabel::create(veng::Label::create()), "cc.MenuItemLabel"},
        {veng::MenuItemImage::create(), "cc.MenuItemImage"},
        {toggle, "cc.MenuItemToggle"},
        {veng::MenuItemSprite::create(veng::Sprite::create(), veng::Sprite::create()), "cc.MenuItemSprite"},
        {veng::MenuItem::create(), "cc.MenuItem"},
        {veng::Layer::create(), "cc.Layer"},
        {CCBProxy::create(), "cc.Layer"},
        {veng::ParticleSystemQuad::create(), "cc.ParticleSystemQuad"},
        {veng::Node::create(), "No Support"},
        {made<veng::extension::ControlSlider>(), "cc.Layer"},  // a control, but no button
    };
    for (const Case& c : cases) {
        // Ends the test on a node that could not be made, since the failure message on the next
        // line dereferences the pointer.
        ASSERT_NE(nullptr, c.node) << c.name;
        // Compares the characters, not the pointers. On failure typeid prints the object's actual
        // class, not veng::Node.
        EXPECT_STREQ(c.name, CCBProxy::getNodeTypeName(c.node)) << typeid(*c.node).name();
    }
    // Null is told apart from an unsupported node: it gives no name, which Lua sees as nil, while
    // the plain node gives a string.
    EXPECT_EQ(nullptr, CCBProxy::getNodeTypeName(nullptr));

    pushGlobal(veng::MenuItemImage::create(), "image");
    pushGlobal(veng::ui::Scale9Sprite::create(), "nine");
    // The method answers on the class table as well as on an instance, unlike setCallback and
    // readCCBFromFile, which reject a self that is no proxy.
    expectTable({
        {"return proxy:getNodeTypeName(cc.LayerGradient:create()), cc.CCBProxy:getNodeTypeName(image), "
         "proxy:getNodeTypeName(nine), proxy:getNodeTypeName(cc.Node:create()), proxy:getNodeTypeName(nil)",
         "cc.LayerGradient, cc.MenuItemImage, ccui.Scale9Sprite, No Support, nil"},
        // Only nodes are named: another object counts as nil.
        {"return proxy:getNodeTypeName(reader), proxy:getNodeTypeName('cc.Node'), "
         "proxy:getNodeTypeName(cc.ControlButton:create())",
         "nil, nil, cc.ControlButton"},
    });
}

// Which control kinds a mask files: the calls a control's nine events make,
// and the function ids kept.
TEST_F(BuilderBindingsTest, ControlMasksFileOneFunctionIdPerKind) {
    struct Case {
        // Lua source pasted in right after the function argument, so it brings its own comma; an
        // empty string leaves the argument out.
        const char* mask;
        const char* expected;  // kinds called for all nine events, ids kept
    };
    // Bits 0 to 8 stand for the nine kinds. 1537 is 1024 + 512 + 1, so only bit 0 is left; 36 is
    // 32 + 4, which files two. 2^32 + 1 must not wrap round to 1, which would file one kind. -1
    // has all bits set and files nine. Leaving the mask out differs from passing nil: the first
    // files touch down, the second files nothing.
    const std::vector<Case> cases = {
        {"", "1, 1"},  // no mask: touch down
        {", 0", "0, 0"},        {", 1024", "0, 0"},
        {", 511", "9, 9"},      {", 1537", "1, 1"},  // bits above 8 are ignored
        {", 36.9", "2, 2"},                          // truncated to 36: drag outside and touch up inside
        {", 'x'", "0, 0"},      {", nil", "0, 0"},
        {", 2^32 + 1", "0, 0"},  // outside 32 bits: no bit of the nine
        {", -1", "9, 9"},
    };
    // For the mask ", 36.9" the snippet calls proxy:setCallback(control, function() n = n + 1 end,
    // 36.9). Sending 511 fires all nine events at once, so n counts the kinds that were filed. The
    // ids are counted while the control is still alive, and only then is it dropped and collected.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, run(std::string("local control = cc.ControlButton:create() local n = 0 "
                                              "local before = ids() "
                                              "proxy:setCallback(control, function() n = n + 1 end") +
                                  c.mask +
                                  ") control:sendActionsForControlEvents(511) "
                                  "local kept = ids() - before control = nil collectgarbage() "
                                  "return n, kept"))
            << "mask" << c.mask;
        // Gives up the pool's hold on this case's control before the next case counts its ids. A
        // control that went away in the middle of the next snippet could take its functions along
        // and spoil the difference.
        bindings_test::drainPool();
    }
    // In the first row 2 ^ bit sends 1, 2, 4 and so on up to 256, and the function receives the
    // event that was sent, not the 511 it was filed under. In the second row mask 2 replaces bit 1
    // only: the first function is called 8 times and the second once, and the ids stay at 9
    // because the replaced one is released as the new one is added. One function filed under nine
    // kinds therefore holds nine ids.
    expectTable({
        // Each bit's event reaches the function with the control and the mask.
        {"local control = cc.ControlButton:create() local seen = {} "
         "proxy:setCallback(control, function(c, mask) "
         "seen[#seen + 1] = tolua.type(c) .. ' ' .. tostring(rawequal(c, control)) .. ' ' .. mask end, 511) "
         "for bit = 0, 8 do control:sendActionsForControlEvents(2 ^ bit) end "
         "return table.concat(seen, ', ')",
         "cc.ControlButton true 1, cc.ControlButton true 2, cc.ControlButton true 4, cc.ControlButton true "
         "8, "
         "cc.ControlButton true 16, cc.ControlButton true 32, cc.ControlButton true 64, "
         "cc.ControlButton true 128, cc.ControlButton true 256"},
        // Replacing one kind leaves the other eight calling the first function.
        {"local control = cc.ControlButton:create() local first, second = 0, 0 local before = ids() "
         "proxy:setCallback(control, function() first = first + 1 end, 511) "
         "proxy:setCallback(control, function() second = second + 1 end, 2) "
         "control:sendActionsForControlEvents(511) "
         "return first, second, ids() - before",
         "8, 1, 9"},
        // Nodes that take no callback keep no function.
        {"local before = ids() proxy:setCallback(cc.Node:create(), print, 511) "
         "proxy:setCallback(reader, print) proxy:setCallback(nil, print) return ids() - before",
         "0"},
        {"return err(proxy.setCallback, cc.Node:create(), cc.ControlButton:create(), print)",
         "invalid 'self' in function 'lua_veng_builder_CCBProxy_setCallback'"},
    });
}

// A menu item files its taps under the one menu-tap kind whatever the mask.
TEST_F(BuilderBindingsTest, MenuItemsFileTheTapKind) {
    // The item is a global because two snippets and the C++ checks share it. The mask 0 would file
    // nothing on a control but still files the tap here. The function gets the tag first and the
    // item second, hence "cc.MenuItemImage 7".
    pushGlobal(veng::MenuItemImage::create(), "item");
    EXPECT_EQ("1, 1, cc.MenuItemImage 7", run("local before, taps = ids(), {} item:setTag(7) "
                                              "proxy:setCallback(item, function(tag, i) "
                                              "taps[#taps + 1] = tolua.type(i) .. ' ' .. tag end, 0) "
                                              "item:activate() return #taps, ids() - before, taps[1]"));
    auto* item = global<veng::MenuItemImage>("item");
    // This pointer is read again after the second filing without a new lookup, so the test needs
    // the item's list to stay in place when its function is replaced.
    const auto* handlers = ScriptHandlerMgr::ofEngine()->handlersOf(item);
    ASSERT_NE(nullptr, handlers);
    // Must hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(1u, handlers->size());
    EXPECT_EQ(1, handlers->front().kind);
    // Filed again: the kind's earlier function is released.
    EXPECT_EQ("0",
              run("local before = ids() proxy:setCallback(item, function() end, 511) return ids() - before"));
    // Mask 511 would file nine kinds on a control; the item still has its single entry, of the
    // same kind. The id count is unchanged because one function came and one went.
    ASSERT_EQ(1u, handlers->size());
    EXPECT_EQ(1, handlers->front().kind);
}

}  // namespace
