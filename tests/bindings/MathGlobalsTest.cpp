// The global matrix and vector functions on real arithmetic, and the
// two-number "setBlendFunc" of the eight classes with a blend function.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"

namespace {

// Checks the global matrix and vector functions by their numbers, and the blend setters by what
// they store. A matrix is a flat table of 16 numbers, column after column, with the translation in
// elements 13 to 15. The prelude's helpers turn results into comparable text: same allows a
// difference of 1e-5, v rounds to three decimals, and keys sorts because pairs has no fixed order.
// A call with unusable arguments returns no values at all, which select('#', ...) shows as 0,
// where a plain return could not tell it from nil.
const char* kMathGlobalsPrelude =
    "local I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n"
    "local function same(a, b) for i = 1, 16 do if math.abs(a[i] - b[i]) > 1e-5 then return false end end "
    "return true end\n"
    "local function list(t) local out = {} for i = 1, #t do out[i] = string.format('%g', t[i]) end "
    "return table.concat(out, ' ') end\n"
    "local function v(t, keys) local out = {} for k in keys:gmatch('%a') do "
    "out[#out + 1] = string.format('%.3f', t[k]) end return table.concat(out, ' ') end\n"
    "local function keys(t) local out = {} for k in pairs(t) do out[#out + 1] = k end table.sort(out) "
    "return table.concat(out, ' ') end\n";

class MathGlobalsTest : public bindings_test::LuaCallTest {
protected:
    MathGlobalsTest() : LuaCallTest(kMathGlobalsPrelude) {}
};

// Fields missing from a vector table count as zero, so {x = 1} is the x axis. Translations by (1,
// 2, 3) and (1, 0, 0) multiply to one by (2, 2, 3). The quaternion row uses the sine and cosine of
// 0.25, half the angle, to match a turn of 0.5. In transformVector w decides whether the
// translation counts: (1, 1, 1) becomes (2, 3, 4) with w = 1 and stays put with w = 0. The unequal
// scale in the inverse row matters, since for a pure rotation a mere transpose would pass as the
// inverse.
TEST_F(MathGlobalsTest, MatrixAndVectorFunctions) {
    expectTable({
        {"return select('#', mat4_setIdentity({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})), "
         "list(mat4_setIdentity({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}))",
         "0, 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"return list(mat4_translate(I, {x = 1})), select('#', mat4_translate(I)), "
         "select('#', mat4_translate(I, 5))",
         "1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1, 0, 0"},
        {"return same(mat4_multiply(I, I), I), select('#', mat4_multiply(I, {1})), "
         "list(mat4_multiply(mat4_createTranslation(1, 2, 3, I), mat4_createTranslation(1, 0, 0, I)))",
         "true, 0, 1 0 0 0 0 1 0 0 0 0 1 0 2 2 3 1"},
        // The placeholder passed in is read for its kind and left as it was.
        {"local t = {} for i = 1, 16 do t[i] = 9 end local r = mat4_createTranslation(1, 2, 3, t) "
         "return r[13], r[14], r[15], r[16], t[13], rawequal(r, t), select('#', mat4_createTranslation(1, 2, "
         "3, {}))",
         "1, 2, 3, 1, 9, false, 0"},
        {"return list(mat4_createTranslation({x = 4, z = 5}, I)), select('#', mat4_createTranslation(1, I))",
         "1 0 0 0 0 1 0 0 0 0 1 0 4 0 5 1, 0"},
        {"return v(vec3_cross({x = 1}, {y = 1}), 'xyz'), v(vec3_cross({y = 1}, {x = 1}, {z = 5}), 'xyz'), "
         "select('#', vec3_cross({x = 1}, 5)), select('#', vec3_cross({x = 1}))",
         "0.000 0.000 1.000, 0.000 0.000 -1.000, 0, 0"},
        // An inverse times its matrix is the identity.
        {"local m = mat4_multiply(mat4_createTranslation(1, 2, 3, I), mat4_createRotation({x = 1, y = 1}, "
         "0.7, I)) "
         "m = mat4_multiply(m, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}) "
         "return same(mat4_multiply(mat4_getInversed(m), m), I), same(mat4_multiply(m, mat4_getInversed(m)), "
         "I), "
         "select('#', mat4_getInversed({})), list(mat4_getInversed(I)) == list(I)",
         "true, true, 0, true"},
        {"return same(mat4_createRotation({z = 1}, 0.5, I), mat4_createRotationZ(I, 0.5)), "
         "same(mat4_createRotation({z = math.sin(0.25), w = math.cos(0.25)}, I), mat4_createRotationZ(I, "
         "0.5)), "
         "v({x = mat4_createRotationZ(I, math.pi / 2)[2]}, 'x'), select('#', mat4_createRotationZ(I))",
         "true, true, 1.000, 0"},
        {"local m = mat4_createTranslation(1, 2, 3, I) "
         "return v(mat4_transformVector(m, {x = 1, y = 1, z = 1, w = 1}, {}), 'xyzw'), "
         "v(mat4_transformVector(m, 1, 1, 1, 0, {}), 'xyz'), select('#', mat4_transformVector(m, 1, 1, 1, "
         "{})), "
         "select('#', mat4_transformVector(m, {x = 1}, 5))",
         "2.000 3.000 4.000 1.000, 1.000 1.000 1.000, 0, 0"},
    });
}

// A nil placeholder leaves its part out of the result; asking for no part, or passing something
// that is neither nil nor a table, gives no values. The matrix is translation times rotation times
// scale, so its column lengths are the scale 2, 3, 4. With the scale multiplied in before the
// quarter turn on the left, they would come out as 3, 2, 4. The quarter turn about z has the
// quaternion (0, 0, sin 45°, cos 45°), hence the two 0.707.
TEST_F(MathGlobalsTest, DecomposeGivesTheRequestedParts) {
    expectTable({
        {"return keys(mat4_decompose(I, nil, {}, nil)), mat4_decompose(I, nil, {}, nil).rotation.w",
         "rotation, 1"},
        {"return select('#', mat4_decompose(I)), select('#', mat4_decompose(I, nil, nil, nil)), "
         "select('#', mat4_decompose(I, {}, 5, {})), select('#', mat4_decompose({1, 2}, {}, {}, {}))",
         "0, 0, 0, 0"},
        {"local m = mat4_multiply(mat4_createTranslation(1, 2, 3, I), mat4_createRotationZ(I, math.pi / 2)) "
         "m = mat4_multiply(m, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}) "
         "local d = mat4_decompose(m, {}, {}, {}) "
         "return keys(d), v(d.scale, 'xyz'), v(d.rotation, 'xyzw'), v(d.translation, 'xyz'), "
         "keys(mat4_decompose(m, {}, nil, {}))",
         "rotation scale translation, 2.000 3.000 4.000, 0.000 0.000 0.707 0.707, 1.000 2.000 3.000, "
         "scale translation"},
    });
}

TEST_F(MathGlobalsTest, TwoNumberBlendSetters) {
    // Each name is used twice, after "cc." for the Lua class and inside
    // "lua_veng_..._setBlendFunc" for the function named in errors, so an entry must fit both.
    const char* classes[] = {"AtlasNode",         "DrawNode",       "LayerColor", "MotionStreak",
                             "ParticleBatchNode", "ParticleSystem", "Sprite",     "SpriteBatchNode"};
    for (const char* name : classes) {
        const std::string cls = std::string("cc.") + name;
        const std::string make = "local o = " + cls + ":new() ";
        // The two-number form returns nothing, while the table form returns the object. If either
        // number does not read, neither is stored: after (1, 771), both ('a', 1) and (770, {})
        // leave 1 and 771. The strings built in the rows are temporaries that live until this call
        // ends, so their c_str() pointers must not be kept beyond it.
        expectTable({
            {(make + "local n = select('#', o:setBlendFunc(1, 771)) local b = o:getBlendFunc() "
                     "return n, b.src, b.dst")
                 .c_str(),
             "0, 1, 771"},
            {(make + "o:setBlendFunc(1, 771) o:setBlendFunc('a', 1) o:setBlendFunc(770, {}) "
                     "local b = o:getBlendFunc() return b.src, b.dst")
                 .c_str(),
             "1, 771"},
            {(make +
              "local r = o:setBlendFunc({src = 770, dst = 1}) return rawequal(r, o), o:getBlendFunc().src")
                 .c_str(),
             "true, 770"},
            {(make + "return err(o.setBlendFunc, o)").c_str(),
             (cls + ":setBlendFunc has wrong number of arguments: 0, was expecting 1 \n").c_str()},
            {(make + "return err(o.setBlendFunc, cc.Node:create(), 1, 2)").c_str(),
             (std::string("invalid 'self' in function 'lua_veng_") + name + "_setBlendFunc'").c_str()},
        });
    }
    // A single argument goes to the table form, so a lone number is reported as an invalid
    // argument and not as a wrong count.
    expectTable({
        {"return err(cc.Sprite.setBlendFunc, cc.Sprite:new(), 5)",
         "invalid arguments in function 'lua_veng_Sprite_setBlendFunc'"},
    });
}

}  // namespace
