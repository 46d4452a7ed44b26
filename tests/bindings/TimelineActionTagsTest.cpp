// A timeline drives the node of the tree under its action's target (the
// target included) whose ActionTimelineData carries the timeline's action
// tag, found as the action starts: on roots and nested children, given by
// scripts or read from node files, and a node that goes while the timeline
// runs is let go without harm.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/studio/CSLoader.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

namespace {

// tagged(tag) makes a node carrying the action tag (none for nil);
// tree(parent, ...) adds the children to the parent and returns it. xLine(tag)
// is a timeline of the tag moving x from 0 at frame 0 to 300 at frame 30;
// run(root, ...) runs an action of 30 frames with the timelines on the root,
// in the running scene, through the director's frames to frame 30.
const char* kActionTagsPrelude =
    "local function tagged(tag)\n"
    "  local n = cc.Node:create()\n"
    "  if tag then n:setUserObject(ccs.ActionTimelineData:create(tag)) end\n"
    "  return n\n"
    "end\n"
    "local function tree(parent, ...)\n"
    "  for _, child in ipairs({...}) do parent:addChild(child) end\n"
    "  return parent\n"
    "end\n"
    "local function xLine(tag)\n"
    "  local t = ccs.Timeline:create() t:setActionTag(tag)\n"
    "  for _, key in ipairs({{0, 0}, {30, 300}}) do\n"
    "    local f = ccs.PositionFrame:create() f:setFrameIndex(key[1]) f:setX(key[2]) t:addFrame(f)\n"
    "  end\n"
    "  return t\n"
    "end\n"
    "local function actionOf(...)\n"
    "  local a = ccs.ActionTimeline:create() a:setDuration(30)\n"
    "  for _, t in ipairs({...}) do a:addTimeline(t) end\n"
    "  return a\n"
    "end\n"
    "local function playTo(a, frame)\n"
    "  for _ = 1, 100 do\n"
    "    if a:getCurrentFrame() >= frame then break end\n"
    "    stepFrames(1)\n"
    "  end\n"
    "  assert(a:getCurrentFrame() == frame, 'stepped past the frame')\n"
    "end\n"
    "local function runOn(root, a)\n"
    "  scene:addChild(root) root:runAction(a) a:gotoFrameAndPlay(0, false) playTo(a, 30)\n"
    "  return a\n"
    "end\n"
    "local function run(root, ...) return runOn(root, actionOf(...)) end\n"
    "local function xs(...)\n"
    "  local out = {}\n"
    "  for i, n in ipairs({...}) do out[i] = n:getPositionX() end\n"
    "  return unpack(out)\n"
    "end\n";

class TimelineActionTagsTest : public bindings_test::LuaCallTest {
protected:
    TimelineActionTagsTest() : LuaCallTest(kActionTagsPrelude) {}

    void SetUp() override {
        work.write("hero.json", R"({"name": "root", "actionTag": 1, "children": [
            {"class": "Sprite", "name": "body", "actionTag": 7, "children": [
                {"name": "hand", "actionTag": 9.5}]},
            {"name": "shadow"}]})");
        work.write("hero_moves.json", R"({"duration": 30, "timelines": [
            {"actionTag": 7, "frames": [{"frame": "PositionFrame", "frameIndex": 0},
                                        {"frame": "PositionFrame", "frameIndex": 30, "x": 300}]},
            {"actionTag": 9, "frames": [{"frame": "RotationFrame", "frameIndex": 0},
                                        {"frame": "RotationFrame", "frameIndex": 30, "rotation": 90}]},
            {"actionTag": 4, "frames": [{"frame": "ScaleFrame", "frameIndex": 0, "scaleX": 2}]}]})");
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        test_support::installStepFrames(L);
        lua_register(L, "drain", bindings_test::drainFromLua);
        pushRunningScene();
    }

    test_support::TempDir work;
};

TEST_F(TimelineActionTagsTest, ATimelineDrivesTheNodeThatCarriesItsTag) {
    expectTable({
        // The example a new user tries: the child carries the tag.
        {"local root, child = tagged(), tagged(7) tree(root, child) run(root, xLine(7)) "
         "return xs(root, child)",
         "0, 300"},
        // The root itself, and each child its own tag.
        {"local root, a, b = tagged(7), tagged(3), tagged(5) tree(root, a, b) "
         "run(root, xLine(5), xLine(7)) return xs(root, a, b)",
         "300, 0, 300"},
        // Nested below a node that carries another tag.
        {"local root, a, b, c = tagged(1), tagged(2), tagged(), tagged(3) tree(root, tree(a, tree(b, c))) "
         "run(root, xLine(3)) return xs(root, a, b, c)",
         "0, 0, 0, 300"},
        // Two nodes of one tag: the one met first going down, the target
        // first, a node before its children, the children in their order.
        {"local root, a, b = tagged(7), tagged(7), tagged(3) tree(root, a, b) run(root, xLine(7), xLine(3)) "
         "return xs(root, a, b)",
         "300, 0, 300"},
        {"local root, a, deep, b = tagged(), tagged(), tagged(7), tagged(7) tree(root, tree(a, deep), b) "
         "run(root, xLine(7)) return xs(root, a, deep, b)",
         "0, 0, 300, 0"},
        // A tag no node carries drives nothing of a tree that carries tags.
        {"local root, child = tagged(1), tagged(2) tree(root, child) local a = run(root, xLine(7)) "
         "return a:getTimelines()[1]:getNode(), xs(root, child)",
         "nil, 0, 0"},
        // Nodes outside the target's tree are not looked at.
        {"local outside = tagged(7) scene:addChild(outside) local root = tagged() tree(root, tagged(3)) "
         "run(root, xLine(7)) return xs(outside, root)",
         "0, 0"},
        // A timeline added while the action runs finds its node too.
        {"local root, child = tagged(), tagged(7) tree(root, child) scene:addChild(root)\n"
         "local a = actionOf() root:runAction(a) a:gotoFrameAndPlay(0, false) stepFrames(1)\n"
         "a:addTimeline(xLine(7)) playTo(a, 30) return xs(root, child)",
         "0, 300"},
        // Started again on another tree, the timeline follows the tag there.
        {"local a = run(tree(tagged(), tagged(7)), xLine(7)) a:retain()\n"
         "local root, child = tagged(), tagged(7) tree(root, child) a:getTarget():stopAction(a)\n"
         "runOn(root, a) a:release() return xs(root, child)",
         "0, 300"},
    });
}

// A node file's action tags, read into each node's ActionTimelineData, meet
// a timeline file's timelines of those tags.
TEST_F(TimelineActionTagsTest, NodeFilesCarryTheirActionTags) {
    veng::Node* root = veng::CSLoader::createNode("hero.json");
    ASSERT_NE(nullptr, root);
    const auto tagOf = [](veng::Node* node) {
        auto* data = dynamic_cast<veng::ActionTimelineData*>(node->getUserObject());
        return data ? std::to_string(data->getActionTag()) : "none";
    };
    veng::Node* body = root->getChildByName("body");
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("1", tagOf(root));
    EXPECT_EQ("7", tagOf(body));
    EXPECT_EQ("9", tagOf(body->getChildByName("hand")));
    EXPECT_EQ("none", tagOf(root->getChildByName("shadow")));

    expectTable({
        {"local root = cc.CSLoader:createNode('hero.json')\n"
         "local body = root:getChildByName('body') local hand = body:getChildByName('hand')\n"
         "runOn(root, cc.CSLoader:createTimeline('hero_moves.json'))\n"
         "return root:getPositionX(), root:getScaleX(), body:getPositionX(), hand:getRotation(), "
         "hand:getPositionX(), root:getChildByName('shadow'):getScaleX()",
         "0, 1, 300, 90, 0, 1"},
    });
}

// A node that goes while its timeline runs is driven no more, and nothing
// else is driven in its place.
TEST_F(TimelineActionTagsTest, NodesRemovedWhileTheTimelineRuns) {
    expectTable({
        {"local root, child = tagged(), tagged(7) tree(root, child) scene:addChild(root)\n"
         "local a = actionOf(xLine(7), xLine(0)) root:runAction(a) a:gotoFrameAndPlay(0, false) playTo(a, "
         "10)\n"
         "local at = child:getPositionX() child:removeFromParent() child = nil drain()\n"
         "playTo(a, 30) local t = a:getTimelines()\n"
         "return at, root:getPositionX(), t[1]:getNode(), t[2]:getNode(), "
         "t[1]:getFrames()[1]:getNode()",
         "100, 0, nil, nil, nil"},
    });
}

}  // namespace
