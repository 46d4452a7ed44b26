// How bodies move in a running scene made with physics, from Lua: a body's
// own gravity switch, limits and damping over frames; a node and its body
// as one object, whoever moves, turns or scales the node or its parents; a
// world stepped by hand; and which pairs the contact listeners hear, by
// their collision and contact-test masks. Every expected place is the
// world's own integration over the frame times the scheduler handed out.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/2d/Node.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// onNode(x, y[, parent[, static]]) puts a circle body of radius 10 on a new
// node at (x, y) under `parent` (the scene when left out) and answers the
// body and the node. stepped(count) steps `count` frames of 1/60 s and
// answers the frame times the scheduler handed out. integrate(dts, m) is
// where the world puts a body after steps of dts from m.p, m.v, m.a (its
// rotation, degrees) and m.w (its turn, radians a second): each step moves
// and turns it by what it had, then adds gravity m.g to its velocity, slows
// it by its damping and keeps it within its limits. bodyIs and nodeIs note
// what differs from the place, velocity, rotation and turn expected; finish
// empties the scene and answers "ok" or what differed.
const char* kPhysicsMotionPrelude =
    "local world = scene:getPhysicsWorld()\n"
    "local director = cc.Director:getInstance()\n"
    "local faults = {}\n"
    "local function close(a, b) return math.abs(a - b) <= 1e-4 * math.max(1, math.abs(b)) end\n"
    "local function check(what, got, want)\n"
    "  if close(got, want) then return end\n"
    "  faults[#faults + 1] = string.format('%s %.4f where %.4f', what, got, want)\n"
    "end\n"
    "local function onNode(x, y, parent, static)\n"
    "  local body = cc.PhysicsBody:createCircle(10)\n"
    "  if static then body:setDynamic(false) end\n"
    "  local node = cc.Node:create() node:setPosition(x, y) node:setPhysicsBody(body)\n"
    "  ;(parent or scene):addChild(node)\n"
    "  return body, node\n"
    "end\n"
    "local function parentAt(x, y, parent)\n"
    "  local node = cc.Node:create() node:setPosition(x, y) ;(parent or scene):addChild(node) return node\n"
    "end\n"
    "local function stepped(count)\n"
    "  local dts = {}\n"
    "  scene:scheduleUpdateWithPriorityLua(function(dt) dts[#dts + 1] = dt end, 0)\n"
    "  stepFrames(count, 1 / 60)\n"
    "  scene:unscheduleUpdate()\n"
    "  if #dts ~= count then faults[#faults + 1] = #dts .. ' frame times for ' .. count .. ' frames' end\n"
    "  return dts\n"
    "end\n"
    "local function integrate(dts, m)\n"
    "  local g = m.g or {x = 0, y = 0}\n"
    "  local px, py, vx, vy = m.p.x, m.p.y, m.v and m.v.x or 0, m.v and m.v.y or 0\n"
    "  local angle, w = -math.rad(m.a or 0), m.w or 0\n"
    "  local damping, angularDamping = m.damping or 0, m.angularDamping or 0\n"
    "  local limit, angularLimit = m.limit or math.huge, m.angularLimit or math.huge\n"
    "  for _, dt in ipairs(dts) do\n"
    "    px, py, angle = px + vx * dt, py + vy * dt, angle + w * dt\n"
    "    vx, vy = vx + g.x * dt, vy + g.y * dt\n"
    "    if damping > 0 then local slow = math.max(0, 1 - dt * damping) vx, vy = vx * slow, vy * slow end\n"
    "    if angularDamping > 0 then w = w * math.max(0, 1 - dt * angularDamping) end\n"
    "    local speed = math.sqrt(vx * vx + vy * vy)\n"
    "    if speed > limit then vx, vy = vx * limit / speed, vy * limit / speed end\n"
    "    if math.abs(w) > angularLimit then w = w > 0 and angularLimit or -angularLimit end\n"
    "  end\n"
    "  return {p = {x = px, y = py}, v = {x = vx, y = vy}, a = -math.deg(angle), w = w}\n"
    "end\n"
    "local function bodyIs(body, want)\n"
    "  local p, v = body:getPosition(), body:getVelocity()\n"
    "  check('x', p.x, want.p.x) check('y', p.y, want.p.y)\n"
    "  check('vx', v.x, want.v and want.v.x or 0) check('vy', v.y, want.v and want.v.y or 0)\n"
    "  check('rotation', body:getRotation(), want.a or 0)\n"
    "  check('turn', body:getAngularVelocity(), want.w or 0)\n"
    "end\n"
    "local function nodeIs(node, x, y, rotation)\n"
    "  check('node x', node:getPositionX(), x) check('node y', node:getPositionY(), y)\n"
    "  check('node rotation', node:getRotation(), rotation or 0)\n"
    "end\n"
    "local function onStage(node)\n"
    "  local p = node:getParent():convertToWorldSpace({x = node:getPositionX(), y = node:getPositionY()})\n"
    "  local rotation = 0\n"
    "  local n = node while n do rotation = rotation + n:getRotation() n = n:getParent() end\n"
    "  return p, rotation\n"
    "end\n"
    "local function finish()\n"
    "  scene:removeAllChildren()\n"
    "  return #faults == 0 and 'ok' or table.concat(faults, '; ')\n"
    "end\n";

class PhysicsMotionTest : public bindings_test::LuaCallTest {
protected:
    PhysicsMotionTest() : LuaCallTest(kPhysicsMotionPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        veng::Director* director = veng::Director::getInstance();
        director->replaceScene(veng::Scene::createWithPhysics());
        test_support::stepFrames(1);
        ASSERT_NE(nullptr, director->getRunningScene());
        ASSERT_NE(nullptr, director->getRunningScene()->getPhysicsWorld());
        pushGlobal(director->getRunningScene(), "scene");
    }
};

// Each setting of a body acts on it over 30 frames; the world's own
// gravity, and a body that asks nothing of its own, keep their rules.
TEST_F(PhysicsMotionTest, ABodysOwnSettingsActOverFrames) {
    expectTable({
        {"world:setGravity({x = 0, y = -98}) local b = onNode(100, 400)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, g = {x = 0, y = -98}})) return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = -98}) local b = onNode(100, 400) b:setGravityEnable(false)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}})) return finish()",
         "ok"},
        // Gravity switched back on acts again, on a body that had come to
        // rest meanwhile too.
        {"world:setGravity({x = 0, y = -98}) local b = onNode(100, 400) b:setGravityEnable(false)\n"
         "stepped(10) b:setGravityEnable(true)\n"
         "bodyIs(b, integrate(stepped(20), {p = {x = 100, y = 400}, g = {x = 0, y = -98}})) return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = -98}) local b = onNode(100, 400) b:setGravityEnable(false)\n"
         "stepped(60) local rested = b:isResting() b:setGravityEnable(true)\n"
         "bodyIs(b, integrate(stepped(20), {p = {x = 100, y = 400}, g = {x = 0, y = -98}}))\n"
         "return tostring(rested) .. ' ' .. finish()",
         "true ok"},
        {"world:setGravity({x = 0, y = -980}) local b = onNode(100, 400) b:setVelocityLimit(50)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, g = {x = 0, y = -980}, limit = 50}))\n"
         "return finish()",
         "ok"},
        // The limit holds the speed along whatever way the body goes.
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setVelocity({x = 30, y = 40})\n"
         "b:setVelocityLimit(10)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, v = {x = 30, y = 40}, limit = 10}))\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setAngularVelocity(5)\n"
         "b:setAngularVelocityLimit(1)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, w = 5, angularLimit = 1}))\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setAngularVelocity(-5)\n"
         "b:setAngularVelocityLimit(1)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, w = -5, angularLimit = 1}))\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setVelocity({x = 100, y = 0})\n"
         "b:setLinearDamping(0.5)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, v = {x = 100, y = 0}, damping = 0.5}))\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setAngularVelocity(5)\n"
         "b:setAngularDamping(0.5)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, w = 5, angularDamping = 0.5}))\n"
         "return finish()",
         "ok"},
        // A damping of 0 leaves the body as it goes; one too great for a
        // step stops it there and never sends it back.
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setVelocity({x = 100, y = 0})\n"
         "b:setAngularVelocity(5) b:setLinearDamping(0) b:setAngularDamping(0)\n"
         "bodyIs(b, integrate(stepped(30), {p = {x = 100, y = 400}, v = {x = 100, y = 0}, w = 5}))\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local b = onNode(100, 400) b:setVelocity({x = 100, y = 0})\n"
         "b:setAngularVelocity(5) b:setLinearDamping(1000) b:setAngularDamping(1000)\n"
         "local dts = stepped(30) bodyIs(b, integrate(dts, {p = {x = 100, y = 400}, v = {x = 100, y = 0}, "
         "w = 5, damping = 1000, angularDamping = 1000}))\n"
         "check('first step', b:getPosition().x, 100 + 100 * dts[1]) return finish()",
         "ok"},
    });
}

// Placing, turning or scaling a node, or one of its ancestors, places and
// turns its body before the next step, where the node then stands on the
// stage, its velocity kept; after a step the node reads its body's place
// and rotation in its parent's space.
TEST_F(PhysicsMotionTest, ANodeAndItsBodyAreOneObject) {
    expectTable({
        // A moving body whose node is put elsewhere goes on from there.
        {"world:setGravity({x = 0, y = 0}) local b, n = onNode(100, 400) b:setVelocity({x = 10, y = 0})\n"
         "stepped(1) n:setPosition(300, 200)\n"
         "local want = integrate(stepped(1), {p = {x = 300, y = 200}, v = {x = 10, y = 0}})\n"
         "bodyIs(b, want) nodeIs(n, want.p.x, want.p.y) return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = -98}) local b, n = onNode(100, 400) stepped(5)\n"
         "local v = b:getVelocity() n:setPositionY(500)\n"
         "local want = integrate(stepped(3), {p = {x = 100, y = 500}, v = v, g = {x = 0, y = -98}})\n"
         "bodyIs(b, want) nodeIs(n, want.p.x, want.p.y) return finish()",
         "ok"},
        // A static body follows its layer; the node keeps its own place.
        {"local layer = parentAt(200, 100) local b, n = onNode(10, 0, layer, true)\n"
         "stepped(1) layer:setPosition(300, 100) stepped(1)\n"
         "bodyIs(b, {p = {x = 310, y = 100}}) nodeIs(n, 10, 0) return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0})\n"
         "local outer = parentAt(100, 0) local inner = parentAt(50, 0, outer)\n"
         "local b, n = onNode(10, 0, inner) stepped(1) outer:setPosition(200, 0) stepped(1)\n"
         "bodyIs(b, {p = {x = 260, y = 0}}) nodeIs(n, 10, 0) return finish()",
         "ok"},
        // Under a turned parent the body is turned with it, and the node
        // keeps its own rotation.
        {"local layer = parentAt(200, 100) local b, n = onNode(10, 0, layer, true)\n"
         "stepped(1) layer:setRotation(30) stepped(1)\n"
         "bodyIs(b, {p = layer:convertToWorldSpace({x = 10, y = 0}), a = 30}) nodeIs(n, 10, 0, 0)\n"
         "return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0}) local layer = parentAt(200, 100) layer:setRotation(30)\n"
         "local b, n = onNode(10, 0, layer) b:setVelocity({x = 10, y = 0})\n"
         "local want = integrate(stepped(10), {p = layer:convertToWorldSpace({x = 10, y = 0}), "
         "v = {x = 10, y = 0}, a = 30})\n"
         "bodyIs(b, want) local p = layer:convertToNodeSpace(want.p) nodeIs(n, p.x, p.y, 0) return finish()",
         "ok"},
        {"world:setGravity({x = 0, y = 0})\n"
         "local layer = parentAt(200, 100) local b, n = onNode(10, 0, layer)\n"
         "stepped(1) layer:setScale(2) stepped(1)\n"
         "bodyIs(b, {p = {x = 220, y = 100}}) nodeIs(n, 10, 0) return finish()",
         "ok"},
        // The node turned by itself turns its body, which keeps its turn.
        {"world:setGravity({x = 0, y = 0}) local b, n = onNode(100, 400) b:setAngularVelocity(1) stepped(1)\n"
         "n:setRotation(45) local want = integrate(stepped(1), {p = {x = 100, y = 400}, a = 45, w = 1})\n"
         "bodyIs(b, want) nodeIs(n, 100, 400, want.a) return finish()",
         "ok"},
        // Scaling the node by itself leaves its body where it stands.
        {"world:setGravity({x = 0, y = 0}) local b, n = onNode(100, 400) b:setVelocity({x = 10, y = 0})\n"
         "stepped(1) local p = b:getPosition() n:setScale(3)\n"
         "local want = integrate(stepped(1), {p = p, v = {x = 10, y = 0}}) bodyIs(b, want)\n"
         "nodeIs(n, want.p.x, want.p.y) return finish()",
         "ok"},
        // An action moves the node, and the body with it (its first frame
        // starts it: 29 frames of 1 a frame).
        {"world:setGravity({x = 0, y = 0}) local b, n = onNode(100, 400)\n"
         "n:runAction(cc.MoveBy:create(1, {x = 60, y = 0})) stepped(30)\n"
         "local p = b:getPosition() check('body x', p.x, n:getPositionX()) check('body y', p.y, 400)\n"
         "check('moved', n:getPositionX(), 129) return finish()",
         "ok"},
        // A protected child's body follows its parent too.
        {"local holder = cc.ProtectedNode:create() holder:setPosition(200, 100) scene:addChild(holder)\n"
         "local b = cc.PhysicsBody:createCircle(10) b:setDynamic(false) local n = cc.Node:create()\n"
         "n:setPosition(10, 0) n:setPhysicsBody(b) holder:addProtectedChild(n) stepped(1)\n"
         "holder:setPosition(300, 100) stepped(1) bodyIs(b, {p = {x = 310, y = 100}}) nodeIs(n, 10, 0)\n"
         "holder:removeFromParent() return finish()",
         "ok"},
        // A node a contact handler moves during a step stays where it was
        // put, and its body goes on from there, its velocity kept.
        {"world:setGravity({x = 0, y = 0}) local a, n = onNode(50, 100) a:setVelocity({x = 120, y = 0})\n"
         "onNode(100, 100) a:setContactTestBitmask(-1)\n"
         "local listener = cc.EventListenerPhysicsContact:create()\n"
         "listener:registerScriptHandler(function() n:setPosition(500, 500) return false end, 53)\n"
         "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)\n"
         "stepped(20) director:getEventDispatcher():removeEventListener(listener)\n"
         "local p = a:getPosition() check('y', p.y, 500) check('node y', n:getPositionY(), 500)\n"
         "check('x', p.x, n:getPositionX()) check('vx', a:getVelocity().x, 120) return finish()",
         "ok"},
        // Moved and taken off the stage in one frame, then put back.
        {"world:setGravity({x = 0, y = 0}) local b, n = onNode(100, 400) n:retain() stepped(1)\n"
         "n:setPosition(300, 200) n:removeFromParent() stepped(1) local away = b:getWorld()\n"
         "scene:addChild(n) n:release() stepped(1) bodyIs(b, {p = {x = 300, y = 200}})\n"
         "return tostring(away) .. ' ' .. finish()",
         "nil ok"},
        // A body on a node below another body's node, the two joining the
        // world child first: each node shows where its own body is.
        {"world:setGravity({x = 0, y = 0}) local holder = cc.Node:create()\n"
         "local b, n = onNode(100, 400, holder) b:setVelocity({x = 10, y = 0})\n"
         "local c, m = onNode(20, 0, n, true) n:removeFromParent() scene:addChild(n) stepped(5)\n"
         "local p = onStage(m) bodyIs(c, {p = {x = 120, y = 400}}) check('stage x', p.x, 120)\n"
         "check('stage y', p.y, 400) p = onStage(n) check('parent x', p.x, b:getPosition().x)\n"
         "return finish()",
         "ok"},
    });
}

// With auto step off, each step(dt) advances the world by dt whatever its
// speed, update rate and substeps, and the frames do not step it; with
// auto step on, a step takes the speed and substeps as before.
TEST_F(PhysicsMotionTest, AWorldSteppedByHandStepsByTheTimeGiven) {
    // byHand(calls, dt) steps the world `calls` times by dt; times(n, dt) is
    // n steps of dt, for the integration.
    const std::string byHand =
        "local function times(n, dt) local dts = {} for i = 1, n do dts[i] = dt end return dts end\n"
        "local function byHand(calls, dt)\n"
        "  for i = 1, calls do world:step(dt) end return times(calls, dt)\n"
        "end\n";
    const char* const cases[] = {
        "world:setAutoStep(false) local b = onNode(100, 400)\n"
        "bodyIs(b, integrate(byHand(30, 1 / 60), {p = {x = 100, y = 400}, g = {x = 0, y = -98}}))",
        "world:setAutoStep(false) world:setSpeed(2) world:setUpdateRate(3) world:setSubsteps(4)\n"
        "local b = onNode(100, 400)\n"
        "bodyIs(b, integrate(byHand(30, 1 / 60), {p = {x = 100, y = 400}, g = {x = 0, y = -98}}))",
        "world:setAutoStep(false) local b = onNode(100, 400) stepped(5) bodyIs(b, {p = {x = 100, y = 400}})",
        // Stepping by itself, each step is its substeps at the world's speed.
        "world:setSpeed(2) world:setSubsteps(4) local b = onNode(100, 400) byHand(30, 1 / 60)\n"
        "bodyIs(b, integrate(times(120, 1 / 60 * 2 / 4), {p = {x = 100, y = 400}, g = {x = 0, y = -98}}))",
    };
    // Each case from the world's defaults.
    const std::string fresh =
        "world:setAutoStep(true) world:setSpeed(1) world:setUpdateRate(1) world:setSubsteps(1)\n"
        "world:setGravity({x = 0, y = -98})\n";
    for (const char* c : cases) EXPECT_EQ("ok", run(byHand + fresh + c + "\nreturn finish()")) << c;
}

// A circle at 120 to the right through a resting one over a second, with
// the masks set on each: what the listener hears (begin, pre-solve,
// post-solve, separate) and whether the two collided or passed through.
TEST_F(PhysicsMotionTest, ContactTestMasksAreHeardWhetherOrNotThePairCollides) {
    const std::string pass =
        "local function pass(setA, setB)\n"
        "  world:setGravity({x = 0, y = 0})\n"
        "  local a = onNode(50, 100) local b = onNode(100, 100) a:setVelocity({x = 120, y = 0})\n"
        "  setA(a) setB(b)\n"
        "  local n = {0, 0, 0, 0}\n"
        "  local listener = cc.EventListenerPhysicsContact:create()\n"
        "  for kind = 53, 56 do\n"
        "    local heard = function() n[kind - 52] = n[kind - 52] + 1 return true end\n"
        "    listener:registerScriptHandler(heard, kind)\n"
        "  end\n"
        "  director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)\n"
        "  stepped(60)\n"
        "  director:getEventDispatcher():removeEventListener(listener)\n"
        "  local passed = close(a:getVelocity().x, 120) and close(b:getVelocity().x, 0)\n"
        "  finish()\n"
        "  local pre, post = n[2] > 0 and 'pre' or '-', n[3] > 0 and 'post' or '-'\n"
        "  return ('%d %s %s %d %s'):format(n[1], pre, post, n[4], passed and 'through' or 'collided')\n"
        "end\n"
        "local function masks(category, collision, contact, group)\n"
        "  return function(b) b:setCategoryBitmask(category) b:setCollisionBitmask(collision)\n"
        "    b:setContactTestBitmask(contact) b:setGroup(group or 0) end\n"
        "end\n";
    struct Case {
        const char* a;
        const char* b;
        const char* heard;
    };
    const Case cases[] = {
        {"masks(-1, -1, -1)", "masks(-1, -1, -1)", "1 pre post 1 collided"},
        {"masks(-1, 0, -1)", "masks(-1, 0, -1)", "1 - - 1 through"},
        {"masks(-1, -1, 0)", "masks(-1, -1, 0)", "0 - - 0 collided"},
        {"masks(-1, 0, 0)", "masks(-1, 0, 0)", "0 - - 0 through"},
        // One side's contact-test mask meeting the other's category is enough.
        {"masks(1, 0, 2)", "masks(2, 0, 0)", "1 - - 1 through"},
        {"masks(1, -1, 2)", "masks(2, -1, 0)", "1 pre post 1 collided"},
        {"masks(1, -1, 4)", "masks(2, -1, 8)", "0 - - 0 collided"},
        // Colliding takes both sides' collision masks.
        {"masks(-1, -1, -1)", "masks(-1, 0, -1)", "1 - - 1 through"},
        {"masks(1, 2, -1)", "masks(2, 1, -1)", "1 pre post 1 collided"},
        {"masks(1, 2, -1)", "masks(2, 2, -1)", "1 - - 1 through"},
        // A negative group keeps its shapes apart and unheard; a positive one
        // leaves them to their masks.
        {"masks(-1, -1, -1, -3)", "masks(-1, -1, -1, -3)", "0 - - 0 through"},
        {"masks(-1, 0, -1, 3)", "masks(-1, 0, -1, 3)", "1 - - 1 through"},
        {"masks(-1, -1, -1, 3)", "masks(-1, -1, -1, 3)", "1 pre post 1 collided"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.heard, run(pass + "return pass(" + c.a + ", " + c.b + ")")) << c.a << " against " << c.b;
}

}  // namespace
