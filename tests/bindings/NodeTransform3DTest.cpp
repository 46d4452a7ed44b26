// A node's transform in three dimensions, from Lua: nested nodes moved in
// z, turned about each axis and scaled in z, read through their matrices
// and the conversions of points; the rotation's angles, quaternion and
// skews as one rotation; and flat nodes answering as they always have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// r(x): x to four decimals, without a negative zero. v(p): a point's
// coordinates. moved(m): a matrix's translation. point(m, x, y, z): where
// the matrix puts a point, and at(...) the same as text. near(p, q): the
// points agree in x and y. node(parent, x, y, z): a node at (x, y, z) under
// `parent` (none for nil). product(a, b): the matrix a * b.
const char* const kTransformPrelude =
    "local function r(x) x = math.floor(x * 1e4 + 0.5) / 1e4 if x == 0 then x = 0 end\n"
    "  return ('%g'):format(x) end\n"
    "local function v(p) return r(p.x) .. ' ' .. r(p.y) .. (p.z and ' ' .. r(p.z) or '') end\n"
    "local function moved(m) return r(m[13]) .. ' ' .. r(m[14]) .. ' ' .. r(m[15]) end\n"
    "local function point(m, x, y, z)\n"
    "  return {x = m[1] * x + m[5] * y + m[9] * z + m[13], y = m[2] * x + m[6] * y + m[10] * z + m[14],\n"
    "          z = m[3] * x + m[7] * y + m[11] * z + m[15]}\n"
    "end\n"
    "local function at(m, x, y, z) return v(point(m, x, y, z)) end\n"
    "local function near(p, q) return math.abs(p.x - q.x) < 1e-4 and math.abs(p.y - q.y) < 1e-4 end\n"
    "local function node(parent, x, y, z)\n"
    "  local n = cc.Node:create() n:setPosition3D({x = x or 0, y = y or 0, z = z or 0})\n"
    "  if parent then parent:addChild(n) end\n"
    "  return n\n"
    "end\n"
    "local function product(a, b) return mat4_multiply(a, b) end\n";

class NodeTransform3DTest : public bindings_test::LuaCallTest {
protected:
    NodeTransform3DTest() : LuaCallTest(kTransformPrelude) {}
};

// Where a child stands in the world under a parent moved, turned about
// each axis or scaled in z: the world matrix's translation, and the child's
// origin through the conversion of points (its x and y).
TEST_F(NodeTransform3DTest, NestedNodesComposeTheirThirdDimension) {
    const char* const where =
        " local m = c:getNodeToWorldTransform() return moved(m), v(c:convertToWorldSpace({x = 0, y = 0}))";
    struct Case {
        const char* nodes;  // makes the child c (and its parents)
        const char* expected;
    };
    const Case cases[] = {
        {"local p = node(nil, 10, 0, 5) c = node(p, 1, 2, 3)", "11 2 8, 11 2"},
        // Turns about x and y follow the right hand; the turn about z is
        // the plane's, clockwise.
        {"local p = node() p:setRotation3D({x = 0, y = 90, z = 0}) c = node(p, 1, 0, 0)", "0 0 -1, 0 0"},
        {"local p = node() p:setRotation3D({x = 0, y = 90, z = 0}) c = node(p, 0, 0, 2)", "2 0 0, 2 0"},
        {"local p = node() p:setRotation3D({x = 90, y = 0, z = 0}) c = node(p, 0, 1, 0)", "0 0 1, 0 0"},
        {"local p = node() p:setRotation3D({x = 90, y = 0, z = 0}) c = node(p, 0, 0, 1)", "0 -1 0, 0 -1"},
        {"local p = node() p:setRotation3D({x = 0, y = 0, z = 90}) c = node(p, 1, 0, 0)", "0 -1 0, 0 -1"},
        {"local p = node() p:setRotation(90) c = node(p, 1, 0, 0)", "0 -1 0, 0 -1"},
        // The turn about x comes first, then y, then z.
        {"local p = node() p:setRotation3D({x = 90, y = 90, z = 0}) c = node(p, 0, 1, 0)", "1 0 0, 1 0"},
        {"local p = node() p:setRotation3D({x = 90, y = 0, z = 90}) c = node(p, 0, 1, 0)", "0 0 1, 0 0"},
        {"local p = node() p:setRotation3D({x = 0, y = 90, z = 90}) c = node(p, 0, 0, 1)", "0 -1 0, 0 -1"},
        // A quaternion of 90 degrees about y turns as the angles do.
        {"local p = node() p:setRotationQuat({x = 0, y = math.sqrt(0.5), z = 0, w = math.sqrt(0.5)}) "
         "c = node(p, 1, 0, 0)",
         "0 0 -1, 0 0"},
        // Scale z scales z, under a turn too.
        {"local p = node() p:setScaleZ(3) c = node(p, 0, 0, 2)", "0 0 6, 0 0"},
        {"local g = node() g:setRotation3D({x = 0, y = 90, z = 0}) local p = node(g) p:setScaleZ(3) "
         "c = node(p, 0, 0, 2)",
         "6 0 0, 6 0"},
        // The anchor is the centre of the 3-D turn, as of the plane's.
        {"local p = node() p:setContentSize({width = 10, height = 10}) p:setAnchorPoint({x = 0.5, y = 0.5}) "
         "p:setRotation3D({x = 0, y = 90, z = 0}) c = node(p)",
         "0 -5 5, 0 -5"},
        {"local p = node(nil, 3, 0, 0) p:setContentSize({width = 10, height = 10}) "
         "p:setAnchorPoint({x = 0.5, y = 0.5}) p:ignoreAnchorPointForPosition(true) "
         "p:setRotation3D({x = 0, y = 90, z = 0}) c = node(p)",
         "8 0 5, 8 0"},
        // Scale and skew stay in the node's own plane before it turns.
        {"local p = node() p:setScale(2) p:setSkewX(45) p:setRotation3D({x = 0, y = 90, z = 0}) "
         "c = node(p, 0, 1, 0)",
         "0 2 -2, 0 2"},
        // Three levels, each moved and turned.
        {"local g = node(nil, 0, 0, 10) g:setRotation3D({x = 90, y = 0, z = 0}) local p = node(g, 0, 5, 0) "
         "p:setRotation3D({x = 0, y = 90, z = 0}) c = node(p, 1, 0, 0)",
         "0 1 15, 0 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, run(std::string(c.nodes) + where)) << c.nodes;
}

// Every matrix and conversion agrees with the others, in three dimensions:
// to the parent and back, to the world and back, points both ways (a point
// of the plane being at z 0), the 2-D forms, the bounding box.
TEST_F(NodeTransform3DTest, InversesAndConversionsAgreeInThreeDimensions) {
    run("g = node(nil, 4, 0, 1) g:setRotation3D({x = 0, y = 90, z = 0}) g:setScaleZ(2) "
        "p = node(g, 1, 2, 3) p:setRotation3D({x = 90, y = 0, z = 0}) c = node(p, 0, 0, 2)");
    expectTable({
        {"local w = c:getNodeToWorldTransform() "
         "return moved(w), at(product(c:getWorldToNodeTransform(), w), 1, 2, 3), "
         "at(product(p:getParentToNodeTransform(), p:getNodeToParentTransform()), 1, 2, 3)",
         "10 0 0, 1 2 3, 1 2 3"},
        {"local q = c:convertToNodeSpace({x = 5, y = 6}) "
         "return v(q), near(q, point(c:getWorldToNodeTransform(), 5, 6, 0)), "
         "near(c:convertToNodeSpaceAR({x = 5, y = 6}), q)",
         "0 -2.5, true, true"},
        {"local w = c:convertToWorldSpace({x = 1, y = 1}) "
         "return v(w), near(w, point(c:getNodeToWorldTransform(), 1, 1, 0)), "
         "near(c:convertToWorldSpaceAR({x = 1, y = 1}), w), "
         "near(w, point(product(g:getNodeToWorldTransform(), product(p:getNodeToParentTransform(), "
         "c:getNodeToParentTransform())), 1, 1, 0))",
         "12 0, true, true, true"},
        {"local a, m = c:getWorldToNodeAffineTransform(), c:getWorldToNodeTransform() "
         "local b, n = p:getNodeToParentAffineTransform(), p:getNodeToParentTransform() "
         "return r(a.tx), r(a.ty), r(a.tx) == r(m[13]) and r(a.ty) == r(m[14]) and r(a.a) == r(m[1]) "
         "and r(a.d) == r(m[6]), r(b.b) == r(n[2]) and r(b.c) == r(n[5]) and r(b.d) == r(n[6])",
         "0, -5, true, true"},
        // A turn of 90 degrees about y shows a node edge on: its box in the
        // parent's space has no width.
        {"local n = node() n:setContentSize({width = 10, height = 4}) n:setRotation3D({x = 0, y = 90, z = "
         "0}) "
         "local b = n:getBoundingBox() return r(b.x), r(b.y), r(b.width), r(b.height)",
         "0, 0, 0, 4"},
    });
}

// The rotation is one: the plane's rotation and the skews are its turn
// about z, read back through every accessor, and a quaternion given reads
// back as given, its angles those of the turns it makes.
TEST_F(NodeTransform3DTest, TheAnglesQuaternionAndSkewsAreOneRotation) {
    expectTable({
        {"local n = node() n:setRotation(30) local a = n:getRotation3D() "
         "return v(a), n:getRotationSkewX(), n:getRotationSkewY()",
         "0 0 30, 30, 30"},
        {"local n = node() n:setRotation3D({x = 10, y = 20, z = 30}) "
         "return n:getRotation(), n:getRotationSkewX(), n:getRotationSkewY(), v(n:getRotation3D())",
         "30, 30, 30, 10 20 30"},
        {"local n = node() n:setRotationQuat({x = math.sqrt(0.5), y = 0, z = 0, w = math.sqrt(0.5)}) "
         "return v(n:getRotation3D()), n:getRotation()",
         "90 0 0, 0"},
        {"local n = node() n:setRotationQuat({z = 1}) return v(n:getRotation3D())", "0 0 -180"},
        // A quaternion of any length turns as its unit one; a zero one is
        // no turn.
        {"local n = node() n:setRotationQuat({y = 2, w = 2}) local c = node(n, 1, 0, 0) "
         "return moved(c:getNodeToWorldTransform()), v(n:getRotation3D())",
         "0 0 -1, 0 90 0"},
        {"local n = node() n:setRotationQuat({}) local c = node(n, 1, 0, 0) "
         "return moved(c:getNodeToWorldTransform()), v(n:getRotation3D())",
         "1 0 0, 0 0 0"},
        // Different skews turn the plane's axes apart: Y the x axis, X the y
        // axis (a horizontal skew), clockwise, flat or tilted.
        {"local n = node() n:setRotationSkewX(90) local m = n:getNodeToParentTransform() "
         "return at(m, 1, 0, 0), at(m, 0, 1, 0), v(n:convertToWorldSpace({x = 0, y = 1}))",
         "1 0 0, 1 0 0, 1 0"},
        {"local n = node() n:setRotationSkewY(90) local m = n:getNodeToParentTransform() "
         "return at(m, 1, 0, 0), at(m, 0, 1, 0)",
         "0 -1 0, 0 1 0"},
        {"local n = node() n:setRotation3D({x = 0, y = 90, z = 0}) n:setRotationSkewY(90) "
         "local m = n:getNodeToParentTransform() return at(m, 1, 0, 0), at(m, 0, 1, 0), at(m, 0, 0, 1)",
         "0 0 -1, 0 1 0, 0 -1 0"},
    });
    // The quaternion made from the angles: the turns by the right hand,
    // clockwise about z a negative one; a skew leaves z out.
    struct Turn {
        const char* angles;
        float x, y, z, w;
    };
    const float half = std::sqrt(0.5f);
    const Turn turns[] = {
        {"n:setRotation3D({x = 0, y = 90, z = 0})", 0, half, 0, half},
        {"n:setRotation(90)", 0, 0, -half, half},
        {"n:setRotation3D({x = 90, y = 0, z = 90})", 0.5f, -0.5f, -0.5f, 0.5f},
        {"n:setRotation3D({x = 90, y = 0, z = 0}) n:setRotationSkewX(45)", half, 0, 0, half},
    };
    for (const Turn& turn : turns) {
        run(std::string("n = cc.Node:create() n:retain() ") + turn.angles);
        const veng::Quaternion q = global<veng::Node>("n")->getRotationQuat();
        EXPECT_NEAR(turn.x, q.x, 1e-6) << turn.angles;
        EXPECT_NEAR(turn.y, q.y, 1e-6) << turn.angles;
        EXPECT_NEAR(turn.z, q.z, 1e-6) << turn.angles;
        EXPECT_NEAR(turn.w, q.w, 1e-6) << turn.angles;
        run("n:release()");
    }
}

// Every finite quaternion but zero is the turn of its direction, however
// long or short a float holds it: scaled, it turns the node as its unit one
// does (where the node's axes go, and the angles read back); zero is no turn.
TEST_F(NodeTransform3DTest, AQuaternionTurnsAsItsDirectionAtAnyLength) {
    const char* const turned =
        "local function turned(s, x, y, z, w)\n"
        "  local n = node() n:setRotationQuat({x = s * x, y = s * y, z = s * z, w = s * w})\n"
        "  local m = n:getNodeToWorldTransform()\n"
        "  return at(m, 1, 0, 0) .. ' | ' .. at(m, 0, 1, 0) .. ' | ' .. at(m, 0, 0, 1) .. ' | ' .. "
        "v(n:getRotation3D())\n"
        "end\n";
    EXPECT_EQ("1 0 0 | 0 -1 0 | 0 0 -1 | 180 0 0",
              run(std::string(turned) + "return turned(1e20, 1, 0, 0, 0)"));
    EXPECT_EQ("1 0 0 | 0 1 0 | 0 0 1 | 0 0 0", run(std::string(turned) + "return turned(1, 0, 0, 0, 0)"));
    struct Direction {
        const char* xyzw;
        std::vector<const char*> scales;
    };
    const std::vector<const char*> anyDirection = {"1e-30", "1e-20", "1e-10", "0.5",  "7",
                                                   "1e10",  "1e19",  "1e20",  "1e30", "1e37"};
    std::vector<const char*> oneAxis = anyDirection;
    oneAxis.insert(oneAxis.end(), {"1e-44", "1e-40", "1e38", "3e38"});  // the float's extremes
    const Direction directions[] = {
        {"1, 0, 0, 0", oneAxis},
        {"0, 0, 1, 0", oneAxis},
        {"0, 1, 0, 1", anyDirection},
        {"1, 2, 3, 4", anyDirection},
        {"-0.3, 0.1, 0.9, -0.2", anyDirection},
    };
    for (const Direction& d : directions) {
        const std::string unit = run(std::string(turned) + "return turned(1, " + d.xyzw + ")");
        EXPECT_NE("1 0 0 | 0 1 0 | 0 0 1 | 0 0 0", unit) << d.xyzw;
        for (const char* scale : d.scales)
            EXPECT_EQ(unit, run(std::string(turned) + "return turned(" + scale + ", " + d.xyzw + ")"))
                << d.xyzw << " times " << scale;
    }
}

// A node that is not turned about x or y answers as a flat node always
// has, bit for bit, whatever its z and scale z: they are kept apart from
// x and y, and only fill the matrices' third row and column.
TEST_F(NodeTransform3DTest, FlatNodesAnswerAsBefore) {
    const char* const tree =
        "local function tree(z, scaleZ)\n"
        "  local g = cc.Node:create() g:setPosition(40, -7) g:setRotation(33) g:setScale(1.5, 0.75)\n"
        "  local p = cc.Node:create() p:setContentSize({width = 30, height = 20})\n"
        "  p:setAnchorPoint({x = 0.25, y = 0.6}) p:setPosition(-3, 11) p:setSkewX(12) p:setSkewY(-5)\n"
        "  p:setRotation(-71) p:setPositionZ(z) p:setScaleZ(scaleZ) g:addChild(p)\n"
        "  local c = cc.Node:create() c:setContentSize({width = 8, height = 8})\n"
        "  c:setAnchorPoint({x = 0.5, y = 0.5}) c:ignoreAnchorPointForPosition(true)\n"
        "  c:setPosition(2.5, 1) c:setScaleX(-2) c:setPositionZ(z * 3) p:addChild(c)\n"
        "  return c\n"
        "end\n"
        "local function f(x) return ('%.9g'):format(x) end\n"
        "local function answers(c)\n"
        "  local w, q = c:convertToWorldSpace({x = 1, y = 2}), c:convertToNodeSpace({x = 5, y = 6})\n"
        "  local a = c:getNodeToWorldAffineTransform() local m, i = c:getNodeToWorldTransform(), "
        "c:getWorldToNodeTransform()\n"
        "  local b = c:getParent():getBoundingBox()\n"
        "  return table.concat({f(w.x), f(w.y), f(q.x), f(q.y), f(a.a), f(a.b), f(a.c), f(a.d), f(a.tx),\n"
        "    f(a.ty), f(m[1]), f(m[2]), f(m[5]), f(m[6]), f(m[13]), f(m[14]), f(i[1]), f(i[2]), f(i[5]),\n"
        "    f(i[6]), f(i[13]), f(i[14]), f(b.x), f(b.y), f(b.width), f(b.height)}, ' ')\n"
        "end\n";
    // What the 2-D transform has always answered for this tree.
    const std::string before =
        "53.1463242 -5.83779669 18.4142017 21.3963947 -1.77644277 -0.486523032 -0.88732928 "
        "1.04711246 56.6974258 -7.44549847 -1.77644277 -0.486523032 -0.88732928 1.04711246 "
        "56.6974258 -7.44549847 -0.456886947 -0.212284759 -0.387168705 0.775115907 23.0216484 "
        "17.8071232 -13.0727139 -2.19629478 29.7750473 38.0419388";
    EXPECT_EQ(before, run(std::string(tree) + "return answers(tree(0, 1))"));
    EXPECT_EQ(before, run(std::string(tree) + "return answers(tree(7.5, 3))"));
    EXPECT_EQ(before, run(std::string(tree) + "return answers(tree(-2, 0))"));
    // The third dimension itself: z summed through scale z, and its inverse.
    EXPECT_EQ("3 75 0.3333 -25",
              run(std::string(tree) + "local c = tree(7.5, 3) local m, i = c:getNodeToWorldTransform(), "
                                      "c:getWorldToNodeTransform() return table.concat({r(m[11]), r(m[15]), "
                                      "r(i[11]), r(i[15])}, ' ')"));
}

}  // namespace
