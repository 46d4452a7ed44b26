// cc.CSLoader from Lua: the generated loader methods, the loader objects Lua
// owns or only borrows, and the hand-written createNode (with the function
// it hands every node made) and createTimeline.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/CSLoader.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Writes small JSON files into a temporary directory, makes it the work directory, and drives the
// loader through Lua chunks whose results are compared as text. Two tests are tables of
// independent rows, covering the loader's own methods and then createNode and createTimeline. The
// last test spreads one scenario over several chunks, so it keeps its values in Lua globals and
// drains the pool between them to end the root's life.
class CSLoaderBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude ends in a local, so rows can use `loader` without fetching it.
    CSLoaderBindingsTest()
        : LuaCallTest(BINDINGS_TEST_STORED_FUNCTIONS "local loader = cc.CSLoader:getInstance() ") {}

    // The studio bindings are opened on L after the base set-up, and must be there before a chunk
    // runs, because the prelude itself calls cc.CSLoader.
    void SetUp() override {
        // Three nodes of three different classes, so a row can tell from type and name which node
        // it was given, and that the parent is reported before its children.
        work.write("three.json", R"({"class": "Node", "name": "root", "tag": 5, "children": [
                                        {"class": "Sprite", "name": "hero"},
                                        {"class": "Layer", "name": "ground"}]})");
        // Well-formed JSON, so the nil expected for it comes from its class and not from a failed
        // read.
        work.write("odd.json", R"({"class": "Widget"})");
        work.write("walk.json", R"({"duration": 4})");
        // The rows name files without a directory, so they are looked up here; missing.json is
        // never written.
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
    }

    // A member, so each test gets its own directory and it outlasts TearDown.
    test_support::TempDir work;
};

// Error texts are compared to the last character: those of the static calls end in newline and
// space, the others in space and newline. In bindCallback a nil third argument is accepted, while
// a nil in fourth place is refused.
TEST_F(CSLoaderBindingsTest, LoaderCallTable) {
    expectTable({
        {"return tolua.type(loader), rawequal(loader, cc.CSLoader:getInstance())", "cc.CSLoader, true"},
        {"loader:setRecordJsonPath(false) local off = loader:isRecordJsonPath() "
         "return off, loader:setRecordJsonPath(true):isRecordJsonPath()",
         "false, true"},
        {"loader:setJsonPath('ui/') return loader:getJsonPath()", "ui/"},
        {"local n = loader:loadNodeWithFile('three.json') return tolua.type(n), n:getName(), n:getTag(), "
         "n:getChildrenCount()",
         "cc.Node, root, 5, 2"},
        {"return tolua.type(loader:loadNodeWithContent('{\"class\": \"Sprite\"}')), "
         "loader:createNodeFromJson('missing.json'), loader:loadNodeWithFile('odd.json'), "
         "loader:createNodeWithFlatBuffersFile('a.csb')",
         "cc.Sprite, nil, nil, nil"},
        {"return loader:bindCallback('tap', 'Click', nil, cc.Node:create())", "false"},
        {"return err(loader.bindCallback, loader, 'tap', 'Click', cc.Node:create(), nil)",
         "invalid arguments in function 'lua_veng_csloader_CSLoader_bindCallback'"},
        {"return err(loader.getJsonPath, loader, 1)",
         "cc.CSLoader:getJsonPath has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(cc.CSLoader.new, cc.CSLoader, 1)",
         "cc.CSLoader:CSLoader has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(cc.CSLoader.getInstance, cc.CSLoader, 1)",
         "cc.CSLoader:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        // A loader made by "new" is Lua's to collect (tolua++ files it for
        // its collector, and drops it once collected); the engine's is not.
        {"local function owned() local n = 0 for _ in pairs(debug.getregistry().tolua_gc) do n = n + 1 end "
         "return n end "
         "local before = owned() local own = cc.CSLoader:new() local made = owned() - before "
         "cc.CSLoader:getInstance() local kept = owned() - before "
         "local t, same, record = tolua.type(own), rawequal(own, loader), own:isRecordJsonPath() "
         "own = nil collectgarbage() collectgarbage() "
         "return t, same, record, made, kept, owned() - before",
         "cc.CSLoader, false, true, 1, 1, 0"},
        // The engine's loader destroyed: what Lua held is cut loose.
        {"return rawequal(cc.CSLoader:destroyInstance(), cc.CSLoader), err(loader.getJsonPath, loader), "
         "rawequal(loader, cc.CSLoader:getInstance())",
         "true, invalid 'self' in function 'lua_veng_csloader_CSLoader_getJsonPath', false"},
    });
}

// The count in an error leaves out the class before the arguments: createNode('a') with a dot puts
// 'a' in that place and reports 0. A table as file name counts as 1 and still fails, with "1, was
// expecting 1". createTimeline({}) returns no value at all, whereas a missing file returns nil.
TEST_F(CSLoaderBindingsTest, CreateNodeAndCreateTimelineCallTable) {
    expectTable({
        {"return err(cc.CSLoader.createNode, 'a')",
         "cc.CSLoader:createNode has wrong number of arguments: 0, was expecting 1"},
        {"return err(cc.CSLoader.createNode, cc.CSLoader, {})",
         "cc.CSLoader:createNode has wrong number of arguments: 1, was expecting 1"},
        {"return err(cc.CSLoader.createNode, cc.CSLoader, 'three.json', print, 3)",
         "cc.CSLoader:createNode has wrong number of arguments: 3, was expecting 1"},
        {"local n = cc.CSLoader:createNode('three.json') return tolua.type(n), n:getName()", "cc.Node, root"},
        // Each node made reaches the function alone, under its own class.
        {"local seen = {} local root = cc.CSLoader:createNode('three.json', function(...) "
         "seen[#seen + 1] = select('#', ...) .. ' ' .. tolua.type((...)) .. ' ' .. (...):getName() end) "
         "return root:getName(), table.concat(seen, ', ')",
         "root, 1 cc.Node root, 1 cc.Sprite hero, 1 cc.Layer ground"},
        {"local before = ids() local n = cc.CSLoader:createNode('missing.json', function() end) "
         "return n, ids() - before",
         "nil, 0"},
        // A handler that is no function: the nodes are made, nothing is called or kept.
        {"local before = ids() local n = cc.CSLoader:createNode('three.json', 5) "
         "return n:getChildrenCount(), ids() - before",
         "2, 0"},
        {"return select('#', cc.CSLoader:createTimeline({}))", "0"},
        {"local a = cc.CSLoader:createTimeline('walk.json') return tolua.type(a), a:getDuration(), "
         "cc.CSLoader:createTimeline('missing.json')",
         "ccs.ActionTimeline, 4, nil"},
        {"return err(cc.CSLoader.createTimeline, cc.CSLoader)",
         "cc.CSLoader:createTimeline has wrong number of arguments: 0, was expecting 1\n "},
    });
}

// The function handed to createNode is filed under the root and released
// when the root goes.
TEST_F(CSLoaderBindingsTest, TheCreateNodeFunctionGoesWithTheRoot) {
    // Globals, since the later chunks read them again. The difference of 1 is the one function
    // stored for the whole tree, not one per node.
    ASSERT_EQ("1", run("before = ids() handler = function() end "
                       "root = cc.CSLoader:createNode('three.json', handler) return ids() - before"));
    EXPECT_EQ("true", run("return holds(handler)"));
    // Nothing retained the root or gave it a parent, so draining the pool destroys it.
    bindings_test::drainPool();
    // The global still refers to the function, so false here means the store released it, not that
    // Lua collected it.
    EXPECT_EQ("true, false, 0", run("return tolua.isnull(root), holds(handler), ids() - before"));
    // A chunk that returns nothing reads as the empty string.
    EXPECT_EQ("", run("root = nil handler = nil before = nil"));
}

}  // namespace
