// Structure readers and pushers: vectors, sizes, rectangles, matrices,
// colours, blend functions, texture parameters and affine transforms.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conversions/LuaTestState.h"
#include "runtime/conversions/StructConversions.h"

namespace {

using convtest::LuaTest;

// The value is compared after failures too, because one reader, the one for affine transforms, can
// return false after it has already written some fields.
template <class T>
struct StructReadCase {
    const char* lua;
    bool ok;
    T value;  // expected, also on failure (the sentinel where nothing is written)
};

template <class T>
bool equal_fields(const T& a, const T& b) {
    return a == b;
}
// As a non-template it wins over the template above for this type. It has to be declared before
// the fixture: the fixture's template would not find it later, since argument lookup searches veng
// and not this unnamed namespace.
bool equal_fields(const veng::AffineTransform& a, const veng::AffineTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
bool equal_fields(const veng::TexParams& a, const veng::TexParams& b) {
    return a.minFilter == b.minFilter && a.magFilter == b.magFilter && a.wrapS == b.wrapS &&
           a.wrapT == b.wrapT;
}

class StructReaders : public LuaTest {
protected:
    // The push function is not under test here. It runs when a case mismatches, so that the
    // failure message can show the fields that were really read.
    template <class T, class Reader, class Push>
    void expect_reads(Reader reader, Push pushBack, const std::vector<StructReadCase<T>>& cases,
                      const T& sentinel) {
        for (const StructReadCase<T>& c : cases) {
            lua_settop(L, 0);
            lua_pushstring(L, "filler");
            push(c.lua);
            const int top = lua_gettop(L);
            T out = sentinel;
            const bool ok = reader(L, 2, &out, "test.reader");
            EXPECT_EQ(lua_gettop(L), top) << c.lua;
            EXPECT_EQ(ok, c.ok) << c.lua;
            // The extra table pushed for the message needs no pop, because the next case, or the
            // code after the loop, clears the stack.
            if (!equal_fields(out, c.value)) {
                pushBack(L, out);
                ADD_FAILURE() << c.lua << " read as " << dump(-1);
            }
        }
        // Nothing is read from past the top or with a null out value.
        lua_settop(L, 0);
        // From here on a single out value goes through all the refusals, so one comparison at the
        // end shows that none of them wrote to it. The null name also shows that a reader can
        // refuse without having a name to report.
        T out = sentinel;
        EXPECT_FALSE(reader(L, 1, &out, nullptr));
        EXPECT_FALSE(reader(L, -1, &out, nullptr));
        push("{}");
        EXPECT_FALSE(reader(L, 1, nullptr, nullptr));
        EXPECT_FALSE(reader(nullptr, 1, &out, nullptr));
        EXPECT_TRUE(equal_fields(out, sentinel));
        EXPECT_EQ(lua_gettop(L), 1);
    }
};

// Values that no structure reader accepts; the sentinel stays.
#define REFUSED_AS_TABLE(s) \
    {"nil", false, s}, {"5", false, s}, {"'abc'", false, s}, { "true", false, s }

TEST_F(StructReaders, VectorsReadNamedFieldsAsFloats) {
    const veng::Vec2 v2(9, 9);
    // Numbers are narrowed to float, so 0.1 must equal 0.1f and 1e300 becomes infinity. A field
    // that is missing or not numeric reads as 0 and the read still succeeds. The setmetatable case
    // requires lookups that honour __index, which raw access would break.
    expect_reads<veng::Vec2>(read_vec2_from_lua, push_vec2_to_lua,
                             {
                                 {"{x = 1.5, y = -2}", true, {1.5f, -2}},
                                 {"{x = '3'}", true, {3, 0}},
                                 {"{x = 'abc', y = {}}", true, {0, 0}},
                                 {"{}", true, {0, 0}},
                                 {"{x = 0.1}", true, {0.1f, 0}},
                                 {"{x = 1e300, y = -1e300}", true, {1.0f / 0.0f, -1.0f / 0.0f}},
                                 {"setmetatable({}, {__index = {x = 4, y = 5}})", true, {4, 5}},
                                 REFUSED_AS_TABLE(v2),
                             },
                             v2);
    const veng::Vec3 v3(9, 9, 9);
    expect_reads<veng::Vec3>(read_vec3_from_lua, push_vec3_to_lua,
                             {
                                 {"{x = 1, y = 2, z = 3}", true, {1, 2, 3}},
                                 {"{z = '-4'}", true, {0, 0, -4}},
                                 REFUSED_AS_TABLE(v3),
                             },
                             v3);
    const veng::Vec4 v4(9, 9, 9, 9);
    expect_reads<veng::Vec4>(read_vec4_from_lua, push_vec4_to_lua,
                             {
                                 {"{x = 1, y = 2, z = 3, w = 4}", true, {1, 2, 3, 4}},
                                 {"{w = 0.5}", true, {0, 0, 0, 0.5f}},
                                 REFUSED_AS_TABLE(v4),
                             },
                             v4);
    // The starting values are all 9, so the zeros expected from an empty table show that each
    // component is written, not left alone.
    const veng::Quaternion q(9, 9, 9, 9);
    expect_reads<veng::Quaternion>(
        read_quaternion_from_lua, push_quaternion_to_lua,
        {
            {"{x = 1, y = 2, z = 3, w = 4}", true, {1, 2, 3, 4}},
            {"{}", true, {0, 0, 0, 0}},  // a missing w is 0 too, not the identity's 1
            REFUSED_AS_TABLE(q),
        },
        q);
}

TEST_F(StructReaders, SizeAndRectReadTheirNamedFields) {
    const veng::Size sz(9, 9);
    // Any table is accepted, even one with none of the right keys: {x = 1, y = 2} succeeds as a
    // size of 0 by 0, so success does not prove that the script passed a size.
    expect_reads<veng::Size>(read_size_from_lua, push_size_to_lua,
                             {
                                 {"{width = 960, height = 540}", true, {960, 540}},
                                 {"{width = '7', height = false}", true, {7, 0}},
                                 {"{x = 1, y = 2}", true, {0, 0}},
                                 REFUSED_AS_TABLE(sz),
                             },
                             sz);
    const veng::Rect r(9, 9, 9, 9);
    // The four keys lie side by side in one table, not in nested origin and size tables, and each
    // missing one reads as 0 on its own.
    expect_reads<veng::Rect>(read_rect_from_lua, push_rect_to_lua,
                             {
                                 {"{x = 1, y = 2, width = 3, height = 4}", true, {1, 2, 3, 4}},
                                 {"{height = 4}", true, {0, 0, 0, 4}},
                                 REFUSED_AS_TABLE(r),
                             },
                             r);
}

TEST_F(StructReaders, ColoursTakeLowByteOrFloat) {
    const veng::Color3B c3(9, 9, 9);
    // Channels wrap instead of being clamped: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
    // Fractions are dropped, and NaN or infinity gives 0.
    expect_reads<veng::Color3B>(read_color3b_from_lua, push_color3b_to_lua,
                                {
                                    {"{r = 255, g = 0, b = 128}", true, {255, 0, 128}},
                                    {"{r = 256}", true, {0, 0, 0}},
                                    {"{r = -1, g = 300, b = 12.9}", true, {255, 44, 12}},
                                    {"{r = 0/0, g = math.huge, b = '5'}", true, {0, 0, 5}},
                                    REFUSED_AS_TABLE(c3),
                                },
                                c3);
    const veng::Color4B c4(9, 9, 9, 9);
    // Alpha is the one channel with a default of its own. It applies when the key is missing; a
    // given value follows the byte rule, so 256 makes the colour fully transparent, not opaque.
    expect_reads<veng::Color4B>(
        read_color4b_from_lua, push_color4b_to_lua,
        {
            {"{}", true, {0, 0, 0, 255}},
            {"{r = 1, g = 2, b = 3, a = 4}", true, {1, 2, 3, 4}},
            {"{a = 'x'}", true, {0, 0, 0, 0}},  // present but not a number: 0, not 255
            {"{a = 256}", true, {0, 0, 0, 0}},
            REFUSED_AS_TABLE(c4),
        },
        c4);
    const veng::Color4F cf(9, 9, 9, 9);
    // The float colour has no such alpha default: an empty table gives alpha 0. Its channels are
    // not limited to the range 0 to 1 either, as the alpha of 2 shows.
    expect_reads<veng::Color4F>(read_color4f_from_lua, push_color4f_to_lua,
                                {
                                    {"{}", true, {0, 0, 0, 0}},
                                    {"{r = 0.5, g = 0.25, b = 1, a = 2}", true, {0.5f, 0.25f, 1, 2}},
                                    REFUSED_AS_TABLE(cf),
                                },
                                cf);
}

TEST_F(StructReaders, BlendFuncAndTexParamsReadUnsignedEnumerations) {
    const veng::BlendFunc bf{9, 9};
    // The fields follow the unsigned 32-bit rule: -1 reads as 4294967295, 4294967301 keeps its low
    // bits and gives 5, and NaN gives 0.
    expect_reads<veng::BlendFunc>(read_blend_func_from_lua, push_blend_func_to_lua,
                                  {
                                      {"{src = 1, dst = 771}", true, {1, 771}},
                                      {"{src = -1, dst = 4294967301}", true, {4294967295u, 5}},
                                      {"{src = 0/0}", true, {0, 0}},
                                      REFUSED_AS_TABLE(bf),
                                  },
                                  bf);
    const veng::TexParams tp{9, 9, 9, 9};
    // Fills the push parameter of expect_reads, which is called just for the message of a
    // mismatch. It has to push one value, because the helper then dumps the top of the stack.
    auto pushTexParams = [](lua_State* s, const veng::TexParams& p) {
        lua_createtable(s, 0, 0);
        (void)p;
    };
    expect_reads<veng::TexParams>(read_tex_params_from_lua, pushTexParams,
                                  {
                                      {"{minFilter = 9729, magFilter = 9728, wrapS = 33071, wrapT = 10497}",
                                       true,
                                       {9729, 9728, 33071, 10497}},
                                      {"{wrapT = -1}", true, {0, 0, 0, 4294967295u}},
                                      REFUSED_AS_TABLE(tp),
                                  },
                                  tp);
}

TEST_F(StructReaders, AffineTransformNeedsEveryKeyAndKeepsWhatItWrote) {
    const veng::AffineTransform s{9, 9, 9, 9, 9, 9};
    // The keys are taken in the order a, b, c, d, tx, ty, and the first missing one ends the read.
    // {a = 1, c = 3} stops at b, so c keeps its 9 although it was given. After a false result the
    // out value may be half new. A key that is present but not numeric counts as given and reads
    // as 0.
    expect_reads<veng::AffineTransform>(
        read_affine_transform_from_lua, push_affine_transform_to_lua,
        {
            {"{a = 1, b = 2, c = 3, d = 4, tx = 5, ty = 6}", true, {1, 2, 3, 4, 5, 6}},
            {"{a = 1, b = 2, c = 3, d = 4, tx = 5}", false, {1, 2, 3, 4, 5, 9}},
            {"{a = 1, c = 3}", false, {1, 9, 9, 9, 9, 9}},
            {"{a = 'x', b = 2, c = 3, d = 4, tx = 5, ty = 6}", true, {0, 2, 3, 4, 5, 6}},
            {"{}", false, s},
            REFUSED_AS_TABLE(s),
        },
        s);
}

TEST_F(StructReaders, Mat4NeedsExactlySixteenItems) {
    veng::Mat4 sentinel;
    // The nines show that, unlike the affine transform, a matrix with the wrong number of items
    // leaves the out value whole: with 15 items not even the first is written.
    for (float& f : sentinel.m) f = 9;
    veng::Mat4 seq;
    // Lua items 1 to 16 go to m[0] to m[15] in the same order, without transposing, so item i + 1
    // must land in m[i].
    for (int i = 0; i < 16; ++i) seq.m[i] = static_cast<float>(i + 1);
    veng::Mat4 withZero = seq;
    // Matches the case whose fifth item is 'x': text that is no number becomes 0 in m[4] without
    // failing the read, while the text '15' reads as 15.
    withZero.m[4] = 0;
    // The string has exactly 16 characters, so a check of the length alone would let it through;
    // the value must also be a table.
    expect_reads<veng::Mat4>(read_mat4_from_lua, push_mat4_to_lua,
                             {
                                 {"{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16}", true, seq},
                                 {"{1,2,3,4,'x',6,7,8,9,10,11,12,13,14,'15',16}", true, withZero},
                                 {"{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}", false, sentinel},
                                 {"{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17}", false, sentinel},
                                 {"'abcdefghijklmnop'", false, sentinel},
                                 {"{}", false, sentinel},
                                 REFUSED_AS_TABLE(sentinel),
                             },
                             sentinel);
}

// A class of its own because GoogleTest requires all tests of one suite to share the same fixture
// class.
class StructPushers : public LuaTest {};

TEST_F(StructPushers, PushOneFreshTableWithTheNamedFields) {
    veng::Mat4 m;
    // Halves have exact float forms, so the dump shows short decimals. Each item has a different
    // value, which would reveal a wrong order or an index off by one.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i) / 2;
    const std::vector<std::pair<std::function<void(lua_State*)>, std::string>> cases = {
        {[](lua_State* s) {
             push_vec2_to_lua(s, {1.5f, -2});
         },
         "{x=1.5,y=-2}"},
        {[](lua_State* s) {
             // 0.1 has no exact float form. The pusher widens the float as it is, so the script
             // sees 0.10000000149011612 and not the decimal that was typed.
             push_vec2_to_lua(s, {0.1f, 0});
         },
         "{x=0.10000000149011612,y=0}"},
        {[](lua_State* s) {
             push_vec3_to_lua(s, {1, 2, 3});
         },
         "{x=1,y=2,z=3}"},
        {[](lua_State* s) {
             push_vec4_to_lua(s, {1, 2, 3, 4});
         },
         "{w=4,x=1,y=2,z=3}"},
        {[](lua_State* s) {
             push_quaternion_to_lua(s, {0, 0, 0, 1});
         },
         "{w=1,x=0,y=0,z=0}"},
        {[](lua_State* s) {
             push_size_to_lua(s, {960, 540});
         },
         "{height=540,width=960}"},
        {[](lua_State* s) {
             push_rect_to_lua(s, {1, 2, 3, 4});
         },
         "{height=4,width=3,x=1,y=2}"},
        {[](lua_State* s) {
             push_affine_transform_to_lua(s, {1, 2, 3, 4, 5, 6});
         },
         "{a=1,b=2,c=3,d=4,tx=5,ty=6}"},
        {[&m](lua_State* s) { push_mat4_to_lua(s, m); },
         "{[1]=0,[2]=0.5,[3]=1,[4]=1.5,[5]=2,[6]=2.5,[7]=3,[8]=3.5,[9]=4,[10]=4.5,[11]=5,"
         "[12]=5.5,[13]=6,[14]=6.5,[15]=7,[16]=7.5}"},
        {[](lua_State* s) {
             // The largest unsigned value must arrive as a positive number; going through a signed
             // 32-bit integer would turn it into -1.
             push_blend_func_to_lua(s, {0xFFFFFFFFu, 771});
         },
         "{dst=771,src=4294967295}"},
        {[](lua_State* s) {
             push_color3b_to_lua(s, {255, 0, 128});
         },
         "{b=128,g=0,r=255}"},
        {[](lua_State* s) {
             push_color4b_to_lua(s, {1, 2, 3, 255});
         },
         "{a=255,b=3,g=2,r=1}"},
        {[](lua_State* s) {
             push_color4f_to_lua(s, {0.5f, 0.25f, 1, 0});
         },
         "{a=0,b=1,g=0.25,r=0.5}"},
    };
    for (const auto& c : cases) {
        // The depth is taken anew for each case, so the check asks for one added value and does
        // not depend on what the stack held before.
        const int top = lua_gettop(L);
        c.first(L);
        ASSERT_EQ(lua_gettop(L), top + 1) << c.second;
        EXPECT_EQ(dump(-1), c.second);
        c.first(L);
        // lua_rawequal compares tables by identity, so equal contents do not matter. If two pushes
        // shared one table, a script changing its result would also change the other one.
        EXPECT_FALSE(lua_rawequal(L, -1, -2)) << "a fresh table each time: " << c.second;
        lua_pop(L, 2);
        c.first(nullptr);  // a null state pushes nothing
    }
}

TEST_F(StructPushers, PushedStructuresReadBackUnchanged) {
    // The pushed tables are never popped in this test, so they pile up at indices 1, 2 and 3,
    // which the reads below name.
    const veng::Rect r(1.25f, -2, 30, 40.5f);
    push_rect_to_lua(L, r);
    veng::Rect back;
    ASSERT_TRUE(read_rect_from_lua(L, 1, &back));
    EXPECT_EQ(back, r);
    // An alpha of 4, not 255, is needed here: if the pusher left the key out, the reader would put
    // in 255 and the comparison would fail.
    const veng::Color4B c(1, 2, 3, 4);
    push_color4b_to_lua(L, c);
    veng::Color4B cback;
    ASSERT_TRUE(read_color4b_from_lua(L, 2, &cback));
    EXPECT_EQ(cback, c);
    veng::Mat4 m;
    m.translate(1, 2, 3);
    push_mat4_to_lua(L, m);
    // Starting from the zero matrix means that the ones and the translation can come from nowhere
    // but the table.
    veng::Mat4 mback(veng::Mat4::ZERO);
    ASSERT_TRUE(read_mat4_from_lua(L, 3, &mback));
    EXPECT_EQ(mback, m);
    // Just the three pushed tables remain, so the successful reads left nothing behind.
    EXPECT_EQ(lua_gettop(L), 3);
}

}  // namespace
