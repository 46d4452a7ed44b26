// The order in which the listeners of nodes hear an event: the node on top
// as the tree stands when the event is dispatched hears first, whatever the
// last frame drew. Each case builds a tree of nodes with listeners, draws a
// frame, then changes the tree in the handler of another event and raises
// one of the kind under test from there; it answers who heard it, in order.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/StagedLuaCallTest.h"

namespace {

// K is the kind under test (a global the case sets). watch(n, name, body)
// gives node n a listener of kind K whose handler notes `name`, then runs
// body; node(name, parent, z, body) makes a node on `parent` (the running
// scene) at local z `z` and watches it. frame() runs a frame of the
// director. inHandler(change) runs change() and raises an event of kind K
// from the handler of a custom event under way.
const char* kOrderPrelude =
    "local director = cc.Director:getInstance()\n"
    "local d = director:getEventDispatcher()\n"
    "local scene = director:getRunningScene()\n"
    "log = {}\n"
    "local function note(text) log[#log + 1] = text end\n" BINDINGS_TEST_FIRE_EVENT
    "local kinds = {touch = {cc.EventListenerTouchOneByOne, 40}, touches = {cc.EventListenerTouchAllAtOnce, 44},\n"
    "               mouse = {cc.EventListenerMouse, 48}, key = {cc.EventListenerKeyboard, 38}}\n"
    "local function watch(n, name, body)\n"
    "  local function heard()\n"
    "    note(name)\n"
    "    if body then body() end\n"
    "    return true\n"
    "  end\n"
    "  local l\n"
    "  if K == 'custom' then\n"
    "    l = cc.EventListenerCustom:create('e', heard)\n"
    "  else\n"
    "    l = kinds[K][1]:create()\n"
    "    l:registerScriptHandler(heard, kinds[K][2])\n"
    "  end\n"
    "  d:addEventListenerWithSceneGraphPriority(l, n)\n"
    "  return n\n"
    "end\n"
    "local function node(name, parent, z, body)\n"
    "  local n = cc.Node:create()\n"
    "  local p = parent or scene\n"
    "  p:addChild(n, z or 0)\n"
    "  return watch(n, name, body)\n"
    "end\n"
    "local function frame() director:mainLoop() end\n"
    "local function inHandler(change)\n"
    "  local l = cc.EventListenerCustom:create('act', function()\n"
    "    change()\n"
    "    fireEvent(K)\n"
    "  end)\n"
    "  d:addEventListenerWithFixedPriority(l, 1)\n"
    "  d:dispatchEvent(cc.EventCustom:new('act'))\n"
    "  d:removeEventListener(l)\n"
    "end\n";

class ListenerOrderTest : public bindings_test::StagedLuaCallTest {
protected:
    ListenerOrderTest() : StagedLuaCallTest(kOrderPrelude, "listener order") {}

    // Runs `code` with `kind` as K and answers who heard, in order; the
    // running scene is emptied after it, its listeners gone.
    std::string heard(const char* kind, const std::string& code) {
        const std::string answer =
            run(std::string("log = {} K = '") + kind + "'\n" + code + "\nreturn table.concat(log, ' ')");
        run("d:removeEventListenersForTarget(scene, true) scene:removeAllChildren()");
        bindings_test::drainPool();
        return answer;
    }
};

const char* const kKinds[] = {"touch", "touches", "mouse", "key", "custom"};

struct OrderCase {
    const char* what;
    const char* code;
    const char* expected;
};

TEST_F(ListenerOrderTest, TheNodeOnTopWhenTheEventIsDispatchedHearsFirst) {
    const OrderCase cases[] = {
        {"a node raised by its local z",
         "local a = node('a') node('b') node('c') frame()\n"
         "inHandler(function() a:setLocalZOrder(1) end)",
         "a c b"},
        {"a node lowered below zero",
         "node('a') node('b') local c = node('c') frame()\n"
         "inHandler(function() c:setLocalZOrder(-1) end)",
         "b a c"},
        {"a node added in the handler",
         "node('a') node('b') frame()\n"
         "inHandler(function() node('n') end)",
         "n b a"},
        {"a node given a higher global Z, frames later",
         "local a = node('a') node('b') node('c') frame()\n"
         "a:setGlobalZOrder(10) frame() frame()\n"
         "inHandler(function() end)",
         "a c b"},
        {"a node given a lower global Z in the handler",
         "node('a') node('b') local c = node('c') frame()\n"
         "inHandler(function() c:setGlobalZOrder(-1) end)",
         "b a c"},
        {"a global Z that is not a number counts as 0",
         "local a = node('a') node('b') local c = node('c') frame()\n"
         "inHandler(function() a:setGlobalZOrder(0 / 0) c:setGlobalZOrder(-1) end)",
         "b a c"},
        {"a child whose global Z is below its parent's",
         "local p = node('p') local q = node('q', p) frame()\n"
         "inHandler(function() q:setGlobalZOrder(-1) end)",
         "p q"},
        {"children added over and under their parent",
         "local p = node('p') frame()\n"
         "inHandler(function() node('over', p) node('under', p, -1) end)",
         "over p under"},
        {"a child below zero of a child over its parent",
         "local p = node('p') frame()\n"
         "inHandler(function() local q = node('q', p, 1) node('r', q, -1) end)",
         "q r p"},
        {"a node moved under the node on top",
         "local a = node('a') node('b') local c = node('c') frame()\n"
         "inHandler(function() a:retain() a:removeFromParent() c:addChild(a) a:release() end)",
         "a c b"},
        {"a node removed and added again, to the front",
         "local a = node('a') node('b') node('c') frame()\n"
         "inHandler(function() a:retain() a:removeFromParent() scene:addChild(a) a:release() end)",
         "a c b"},
        {"a node removed in the handler",
         "node('a') node('b') local c = node('c') frame()\n"
         "inHandler(function() c:removeFromParent() end)",
         "b a"},
        {"two listeners of one node, in registration order",
         "local a = node('a1') watch(a, 'a2') node('b') frame()\n"
         "inHandler(function() a:setLocalZOrder(1) end)",
         "a1 a2 b"},
        {"a hidden node in its place",
         "node('a') local b = node('b') b:setVisible(false) frame()\n"
         "inHandler(function() end)",
         "b a"},
        {"protected children around the node and its own children",
         "local pn = watch(cc.ProtectedNode:create(), 'pn') scene:addChild(pn) frame()\n"
         "inHandler(function()\n"
         "  for _, c in ipairs({{'x', -1}, {'y', 1}}) do\n"
         "    local n = cc.Node:create() pn:addProtectedChild(n, c[2]) watch(n, c[1])\n"
         "  end\n"
         "  node('c1', pn, -1) node('c2', pn, 1)\n"
         "end)",
         "y c2 pn c1 x"},
        {"the notification node over the running scene",
         "node('a') director:setNotificationNode(watch(cc.Node:create(), 'top')) frame()\n"
         "inHandler(function() node('b') end)\n"
         "director:setNotificationNode(nil)",
         "top b a"},
        // Off the stage when the dispatch began, it hears after the others
        // once a handler has put it on.
        {"a node put on the stage by a handler of the dispatch",
         "local off = watch(cc.Node:create(), 'off') off:retain()\n"
         "node('a', nil, 0, function() if not off:getParent() then scene:addChild(off, 5) end end)\n"
         "node('b') frame()\n"
         "inHandler(function() end)\n"
         "off:release()",
         "b a off"},
    };
    for (const OrderCase& c : cases)
        for (const char* kind : kKinds) EXPECT_EQ(c.expected, heard(kind, c.code)) << kind << ": " << c.what;
}

TEST_F(ListenerOrderTest, ATransitionsIncomingSceneIsOverItsOutgoingOneAndItsOwnChildrenOverBoth) {
    for (const char* kind : kKinds)
        EXPECT_EQ("over in out",
                  run(std::string("log = {} K = '") + kind +
                      "'\n"
                      "local out = cc.Scene:create() node('out', out)\n"
                      "director:replaceScene(out) frame()\n"
                      "local incoming = cc.Scene:create()\n"
                      "director:replaceScene(cc.TransitionFade:create(10, incoming)) frame()\n"
                      // It turns input off; turned on by hand, its scenes'
                      // listeners hear in this order.
                      "d:setEnabled(true)\n"
                      "local transition = director:getRunningScene()\n"
                      "inHandler(function() node('in', incoming) node('over', transition) end)\n"
                      "local answer = table.concat(log, ' ')\n"
                      "transition:finish() frame()\n"
                      "return answer"))
            << kind;
}

}  // namespace
