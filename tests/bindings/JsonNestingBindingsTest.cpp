// Every JSON reader that scripts reach, given files nested far deeper than
// any real file: the editor node loader (from a file and from text), the
// timeline loader, the UI reader with a custom class, the skeleton loader
// and the attribute component. Each answers its own "not loaded" without
// overflowing the stack; the node and UI readers load exactly up to their
// nesting bound of 256 arrays and objects and refuse one level more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
}

#include "bindings/lua_module_entries.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/CSLoader.h"
#include "engine/studio/reader/EditorReaders.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// nest(n): n arrays, one inside the other; deep: 300,000 of them (600 KB).
// write(name, text): a file of the work directory. skins(file): the class of
// the skeleton made from the file and whether it knows the skin "red" (not
// when its file did not load). chain(n, leaf): the leaf entry under n nodes,
// each the only child of the one before; height(node): how many levels of
// first children lie below it.
#define JSON_NESTING_PRELUDE                                                              \
    BINDINGS_TEST_STORED_FUNCTIONS                                                        \
    "local function nest(n) return string.rep('[', n) .. string.rep(']', n) end\n"        \
    "local deep = nest(300000)\n"                                                         \
    "local loader = cc.CSLoader:getInstance()\n"                                          \
    "local gui = ccs.GUIReader:getInstance()\n"                                           \
    "local function skins(file)\n"                                                        \
    "  local s = sp.SkeletonAnimation:create(file, 'hero.atlas')\n"                       \
    "  return tolua.type(s) .. ' ' .. tostring(s:setSkin('red'))\n"                       \
    "end\n"                                                                               \
    "local function chain(n, leaf)\n"                                                     \
    "  return string.rep('{\"children\": [', n) .. leaf .. string.rep(']}', n)\n"         \
    "end\n"                                                                               \
    "local function height(node)\n"                                                       \
    "  local h = 0\n"                                                                     \
    "  while node:getChildrenCount() > 0 do node = node:getChildren()[1] h = h + 1 end\n" \
    "  return h\n"                                                                        \
    "end\n"

class JsonNestingBindingsTest : public bindings_test::LuaCallTest {
protected:
    JsonNestingBindingsTest() : LuaCallTest(JSON_NESTING_PRELUDE) {}

    void SetUp() override {
        work.write("hero.atlas", "hero.png\nsize: 64,64\n");
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        lua_veng_ui_open(L);
        lua_veng_spine_open(L);
        lua_pushcfunction(L, [](lua_State* state) -> int {
            size_t length = 0;
            const char* text = luaL_checklstring(state, 2, &length);
            veng::FileUtils* files = veng::FileUtils::getInstance();
            files->writeStringToFile(std::string(text, length),
                                     files->getWorkDirectory() + luaL_checkstring(state, 1));
            return 0;
        });
        lua_setglobal(L, "write");
        veng::setLogHook([this](const std::string& line) { _log.push_back(line); });
    }

    void TearDown() override {
        veng::setLogHook({});
        LuaCallTest::TearDown();
    }

    test_support::TempDir work;
    std::vector<std::string> _log;
};

TEST_F(JsonNestingBindingsTest, DeepFilesAreRefusedWithoutACrash) {
    expectTable({
        // 300,000 nested arrays, closed or left open, at each entry point.
        {"write('deep.json', deep) write('open.json', string.rep('[', 300000)) "
         "return cc.CSLoader:createNode('deep.json'), cc.CSLoader:createNode('open.json'), "
         "loader:loadNodeWithContent(deep), loader:loadNodeWithContent(string.rep('[', 300000))",
         "nil, nil, nil, nil"},
        // Refused before any node is made: the function hears of none.
        {"write('member.json', '{\"x\": ' .. deep .. '}') local made = 0 local before = ids() "
         "local n = cc.CSLoader:createNode('member.json', function() made = made + 1 end) "
         "return n, made, ids() - before",
         "nil, 0, 0"},
        {"write('deep.json', deep) return cc.CSLoader:createTimeline('deep.json'), "
         "gui:widgetFromJsonFile('deep.json'), skins('deep.json'), "
         "ccs.ComAttribute:create():parse('deep.json')",
         "nil, nil, sp.SkeletonAnimation false, false"},
        // A custom class's options are refused with the rest: its functions
        // are not called.
        {"local calls = 0 ccs.CustomGUIReader:create('DeepOptions', function() calls = calls + 1 "
         "return ccui.Widget:create() end, function() calls = calls + 1 end) "
         "write('options.json', '{\"classname\": \"DeepOptions\", \"options\": ' .. deep .. '}') "
         "return gui:widgetFromJsonFile('options.json'), calls",
         "nil, 0"},
        // The readers with no bound read what they need beside deep nesting.
        {"write('wide.json', '{\"duration\": 4, \"skins\": [\"red\"], \"k\": 3, \"x\": ' .. deep .. '}') "
         "local a = ccs.ComAttribute:create() local parsed = a:parse('wide.json') "
         "return cc.CSLoader:createTimeline('wide.json'):getDuration(), skins('wide.json'), parsed, "
         "a:getInt('k')",
         "4, sp.SkeletonAnimation true, true, 3"},
    });
    EXPECT_EQ(std::vector<std::string>{"Spine: not a skeleton file: deep.json"}, _log);
}

TEST_F(JsonNestingBindingsTest, NodeAndUiReadersLoadUpToTheirBound) {
    expectTable({
        {"write('at.json', '{\"x\": ' .. nest(255) .. '}') write('past.json', '{\"x\": ' .. nest(256) .. "
         "'}') "
         "return tolua.type(cc.CSLoader:createNode('at.json')), cc.CSLoader:createNode('past.json')",
         "cc.Node, nil"},
        // Nodes each one level below the last, by an object and its children
        // array: 128 of them with the leaf's empty children reach 256 levels.
        {"local at = loader:loadNodeWithContent(chain(127, '{\"children\": []}')) "
         "return height(at), loader:loadNodeWithContent(chain(127, '{\"children\": [{}]}'))",
         "127, nil"},
        {"write('at.json', '{\"classname\": \"Widget\", \"x\": ' .. nest(255) .. '}') "
         "write('past.json', '{\"classname\": \"Widget\", \"x\": ' .. nest(256) .. '}') "
         "return tolua.type(gui:widgetFromJsonFile('at.json')), gui:widgetFromJsonFile('past.json')",
         "ccui.Widget, nil"},
        // Brackets inside texts are not nesting.
        {"local name = string.rep('[{', 1000) "
         "return loader:loadNodeWithContent('{\"name\": \"' .. name .. '\"}'):getName() == name",
         "true"},
    });
}

}  // namespace
