// Taps on nodes turned about x or y, through a real window (under xvfb-run):
// a widget, a menu item or an extension control is hit where the scene's
// default camera shows it, the ray from the camera through the touch
// meeting the node's plane inside its rectangle, and nowhere else; what a
// tilted clipping ancestor cuts away takes no touch. The places a node is
// seen are worked out here from the camera's view-projection matrix and the
// node's world transform. The window is larger than the 960 by 540 design
// size and shows all of it, letterboxed, so each tap goes through the
// view's scale and viewport as a user's pointer does.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include "lauxlib.h"
}

#include "bindings/lua_module_entries.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"

namespace {

// seenCorners(n[, width, height]): the corners of n's rectangle (of its
// content size, or the size given) where the default camera shows them, in
// scene points (origin bottom left). probes(n): the middle of
// where n is seen, and beside the middle of each seen edge a point a tenth
// of the way in towards it (on n) and one as far out (off n): {x, y, on}.
// claimers[kind](parent, x, y): a node of that kind, 100 by 80, at (x, y) in
// `parent` (anchor at its bottom left) that notes its kind in `seen` when
// tapped. missed(n, kind): the probes whose tap the node answered against
// where it is seen, each as "x,y on" or "x,y off", tapped through the window.
const char* const kTiltedPrelude =
    "seen = {}\n"
    "local director = cc.Director:getInstance()\n"
    "local scene = director:getRunningScene()\n"
    "local function project(x, y, z)\n"
    "  local m = scene:getDefaultCamera():getViewProjectionMatrix()\n"
    "  local cx = m[1] * x + m[5] * y + m[9] * z + m[13]\n"
    "  local cy = m[2] * x + m[6] * y + m[10] * z + m[14]\n"
    "  local cw = m[4] * x + m[8] * y + m[12] * z + m[16]\n"
    "  return {x = (cx / cw + 1) * 480, y = (cy / cw + 1) * 270}\n"
    "end\n"
    "function seenCorners(n, width, height)\n"
    "  local m, s = n:getNodeToWorldTransform(), n:getContentSize()\n"
    "  local w, h = width or s.width, height or s.height\n"
    "  local out = {}\n"
    "  for _, c in ipairs({{0, 0}, {w, 0}, {w, h}, {0, h}}) do\n"
    "    out[#out + 1] = project(m[1] * c[1] + m[5] * c[2] + m[13], m[2] * c[1] + m[6] * c[2] + m[14],\n"
    "                            m[3] * c[1] + m[7] * c[2] + m[15])\n"
    "  end\n"
    "  return out\n"
    "end\n"
    "local function probes(n)\n"
    "  local q = seenCorners(n)\n"
    "  local cx, cy = 0, 0\n"
    "  for _, p in ipairs(q) do cx, cy = cx + p.x / 4, cy + p.y / 4 end\n"
    "  local out = {{x = cx, y = cy, on = true}}\n"
    "  for i = 1, 4 do\n"
    "    local a, b = q[i], q[i % 4 + 1]\n"
    "    local mx, my = (a.x + b.x) / 2, (a.y + b.y) / 2\n"
    "    out[#out + 1] = {x = mx + (cx - mx) / 10, y = my + (cy - my) / 10, on = true}\n"
    "    out[#out + 1] = {x = mx - (cx - mx) / 10, y = my - (cy - my) / 10, on = false}\n"
    "  end\n"
    "  return out\n"
    "end\n"
    "local function heard() local s = table.concat(seen, ' ') seen = {} return s end\n"
    "claimers = {\n"
    "  widget = function(parent, x, y)\n"
    "    local w = ccui.Widget:create():setTouchEnabled(true) w:ignoreContentAdaptWithSize(false)\n"
    "    w:setContentSize({width = 100, height = 80}) w:setAnchorPoint({x = 0, y = 0}) w:setPosition(x, y)\n"
    "    w:addClickEventListener(function() seen[#seen + 1] = 'widget' end)\n"
    "    parent:addChild(w) return w\n"
    "  end,\n"
    "  menuItem = function(parent, x, y)\n"
    "    local i = cc.MenuItemLabel:create(cc.Node:create():setContentSize({width = 100, height = 80}))\n"
    "    i:registerScriptTapHandler(function() seen[#seen + 1] = 'menuItem' end)\n"
    "    i:setAnchorPoint({x = 0, y = 0}) i:setPosition(x, y)\n"
    "    local m = cc.Menu:create(i) m:setPosition(0, 0) parent:addChild(m) return i\n"
    "  end,\n"
    "  control = function(parent, x, y)\n"
    "    local b = cc.ControlButton:create() b:setPreferredSize({width = 100, height = 80})\n"
    "    b:setAnchorPoint({x = 0, y = 0}) b:setPosition(x, y)\n"
    "    b:registerControlEventHandler(function() seen[#seen + 1] = 'control' end, 32)\n"
    "    parent:addChild(b) return b\n"
    "  end,\n"
    "}\n"
    "function missed(n, kind)\n"
    "  local out = {}\n"
    "  for _, p in ipairs(probes(n)) do\n"
    "    tap(p.x, p.y)\n"
    "    if (heard() == kind) ~= p.on then\n"
    "      out[#out + 1] = ('%.1f,%.1f %s'):format(p.x, p.y, p.on and 'on' or 'off')\n"
    "    end\n"
    "  end\n"
    "  return table.concat(out, ' ')\n"
    "end\n";

class TiltedTouchesTest : public bindings_test::LuaCallTest {
protected:
    TiltedTouchesTest() : LuaCallTest(kTiltedPrelude) {}

    void SetUp() override {
        // Wider than the design size's ratio: the 960 by 540 scene fills
        // 1200 by 675 of it, 67.5 below its top.
        if (!window.open("tilted touches", 1200, 810)) GTEST_SKIP() << window.missing();
        LuaCallTest::SetUp();
        veng::Director* director = veng::Director::getInstance();
        window.view()->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(window.view());
        director->runWithScene(veng::Scene::create());
        director->mainLoop();
        ASSERT_EQ(1, lua_veng_ui_open(L));
        openModule(lua_veng_extension_open);
        lua_pushlightuserdata(L, window.view());
        lua_pushcclosure(L, tapFromLua, 1);
        lua_setglobal(L, "tap");
    }

    void TearDown() override {
        if (!L) return;
        run("seen = {} cc.Director:getInstance():getRunningScene():removeAllChildren()");
        veng::Director::getInstance()->setOpenGLView(nullptr);
        LuaCallTest::TearDown();
    }

    test_support::WindowedView window;

private:
    // tap(x, y): the left button pressed and released at a scene point, as
    // the window reports it.
    static int tapFromLua(lua_State* L) {
        auto* view = static_cast<veng::GLViewImpl*>(lua_touserdata(L, lua_upvalueindex(1)));
        const auto x = static_cast<float>(luaL_checknumber(L, 1));
        const auto y = static_cast<float>(luaL_checknumber(L, 2));
        const veng::Rect& port = view->getViewPortRect();
        const float zoom = view->getFrameZoomFactor();
        const float windowX = (x * view->getScaleX() + port.origin.x) * zoom;
        const float windowY = ((540 - y) * view->getScaleY() + port.origin.y) * zoom;
        const int top = lua_gettop(L);
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, true, windowX, windowY);
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, false, windowX, windowY);
        EXPECT_EQ(top, lua_gettop(L));
        return 0;
    }
};

// The widget: 100 by 100 at (200, 200), turned 60 degrees about x,
// is seen between y 200 and about 245.
TEST_F(TiltedTouchesTest, AWidgetTurnedAboutXIsHitWhereItIsSeen) {
    EXPECT_EQ("199.9 245.4, widget, , ",
              run("local w = claimers.widget(scene, 200, 200) w:setContentSize({width = 100, height = 100})\n"
                  "w:setRotation3D({x = 60, y = 0, z = 0})\n"
                  "local q = seenCorners(w)\n"
                  "local seenFrom, seenTo = ('%.1f'):format(q[1].y), ('%.1f'):format(q[3].y)\n"
                  "tap(250, 240) local at240 = heard() tap(250, 260) local at260 = heard()\n"
                  "tap(250, 390) return seenFrom .. ' ' .. seenTo, at240, at260, heard()"));
}

// Each kind, turned about x or y by several angles either way (seen from
// behind past a quarter turn), itself or through its parent (where it is
// also turned in the plane), left and right of the camera's axis: every
// probe is answered as the node is seen.
TEST_F(TiltedTouchesTest, EachKindIsHitWhereItIsSeenAtEveryTilt) {
    const char* const turns[] = {"x = 30, y = 0",  "x = -30, y = 0", "x = 60, y = 0",   "x = -60, y = 0",
                                 "x = 80, y = 0",  "x = -75, y = 0", "x = 150, y = 0",  "x = 0, y = 30",
                                 "x = 0, y = -30", "x = 0, y = 60",  "x = 0, y = -60",  "x = 0, y = 80",
                                 "x = 0, y = -80", "x = 0, y = 135", "x = 40, y = -50", "x = -20, y = 70"};
    const char* const places[] = {"150, 120", "650, 330"};
    const char* const ways[] = {
        "n:setRotation3D(turn)",
        "n:setPosition(10, 10) n:setRotation(15) parent:setPosition(x - 10, y - 10) "
        "parent:setRotation3D(turn)",
    };
    for (const char* kind : {"widget", "menuItem", "control"}) {
        for (const char* turn : turns) {
            for (const char* place : places) {
                for (const char* way : ways) {
                    EXPECT_EQ("", run(std::string("local x, y = ") + place + " local turn = {" + turn +
                                      ", z = 0}\n"
                                      "local parent = cc.Node:create() scene:addChild(parent)\n"
                                      "local n = claimers." +
                                      kind + "(parent, x, y)\n" + way + "\nlocal missing = missed(n, '" +
                                      kind + "') parent:removeFromParent() return missing"))
                        << kind << " at " << place << ", " << way << " with " << turn;
                }
            }
        }
    }
}

// A tilted clipping ancestor shows its children only inside where it is
// seen: a claimer reaching past its top takes no touch beyond it.
TEST_F(TiltedTouchesTest, ATiltedClippingAncestorCutsAwayWhereItIsSeen) {
    // Each clips to 200 by 100 of what it holds.
    const char* const clippers =
        "local clippers = {\n"
        "  layout = function() local l = ccui.Layout:create() l:setContentSize({width = 200, height = 100})\n"
        "    l:setClippingEnabled(true) return l end,\n"
        "  extensionScroll = function() local v = cc.ScrollView:create({width = 200, height = 100})\n"
        "    v:setClippingToBounds(true) return v end,\n"
        "  rectangle = function()\n"
        "    return cc.ClippingRectangleNode:create({x = 0, y = 0, width = 200, height = 100}) end,\n"
        "}\n";
    for (const char* clipper : {"layout", "extensionScroll", "rectangle"}) {
        for (const char* kind : {"widget", "menuItem", "control"}) {
            // The claimer spans 50 to 130 of the clipper's 100 in height:
            // tapped just below where the clipper's top edge is seen, and
            // halfway up the claimer's part shown, then just above.
            EXPECT_EQ(
                "k k, ",
                run(std::string(clippers) + "local c = clippers." + clipper +
                    "() c:setPosition(300, 200) scene:addChild(c)\n"
                    "c:setRotation3D({x = 50, y = 0, z = 0})\n"
                    "local holder = tolua.type(c) == 'cc.ScrollView' and c:getContainer() or c\n"
                    "local n = claimers." +
                    kind +
                    "(holder, 50, 50)\n"
                    "local q, top = seenCorners(n), seenCorners(c, 200, 100)\n"
                    "local edge = (top[3].y + top[4].y) / 2\n"
                    "tap(400, edge - 2) tap(400, ((q[1].y + q[2].y) / 2 + edge) / 2) local shown = heard()\n"
                    "tap(400, edge + 2) c:removeFromParent() return (shown:gsub('%a+', 'k')), heard()"))
                << clipper << " / " << kind;
        }
    }
}

// A tilted table view is touched on the cell seen under the tap.
TEST_F(TiltedTouchesTest, ATiltedTableViewTouchesTheCellSeenUnderTheTap) {
    EXPECT_EQ(
        "0 1 2 3 4",
        run("local t = cc.TableView:create({width = 100, height = 100}) t:setPosition(300, 150)\n"
            "scene:addChild(t)\n"
            "t:registerScriptHandler(function() return 5 end, 8)\n"
            "t:registerScriptHandler(function() return 100, 20 end, 6)\n"
            "t:registerScriptHandler(function(v) return v:dequeueCell() or cc.TableViewCell:new() end, 7)\n"
            "local touched = {}\n"
            "t:registerScriptHandler(function(v, c) touched[#touched + 1] = c:getIdx() end, 2)\n"
            "t:setDelegate() t:reloadData() t:setRotation3D({x = 60, y = 0, z = 0})\n"
            "for i = 0, 4 do\n"
            "  local q = seenCorners(t:cellAtIndex(i), 100, 20)\n"
            "  tap((q[1].x + q[3].x) / 2, (q[1].y + q[3].y) / 2)\n"
            "end\n"
            "return table.concat(touched, ' ')"));
}

// A node turned in the plane only, or standing at a position z only,
// answers as it always has: its own rectangle in the plane, moved and
// turned, however large the camera shows it.
TEST_F(TiltedTouchesTest, FlatNodesAnswerAsBefore) {
    for (const char* kind : {"widget", "menuItem", "control"}) {
        EXPECT_EQ("k k, , k, ",
                  run(std::string("local n = claimers.") + kind +
                      "(scene, 200, 200)\n"
                      "n:setPositionZ(150)\n"
                      "tap(205, 205) tap(295, 275) local inside = heard()\n"
                      "local q = seenCorners(n) tap(q[3].x - 1, q[3].y - 1) local seenOnly = heard()\n"
                      "n:setPositionZ(0) n:setRotation(90)\n"
                      "tap(250, 150) local turned = heard() tap(250, 250)\n"
                      "local rest = heard() scene:removeAllChildren()\n"
                      "return (inside:gsub('%a+', 'k')), seenOnly, (turned:gsub('%a+', 'k')), rest"))
            << kind;
    }
}

}  // namespace
