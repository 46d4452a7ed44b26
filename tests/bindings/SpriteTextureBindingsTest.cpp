// cc.Sprite, cc.SpriteBatchNode, cc.SpriteFrame, cc.SpriteFrameCache,
// cc.PolygonInfo, cc.Texture2D, cc.TextureCache and cc.RenderTexture from
// Lua, against the stand-in's textures (sized from the image headers of the
// fixture files) and caches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}

#include <tolua++.h>

#include "bindings/auto/core/node.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/auto/core/texture.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Fixtures: a.png (32 x 16, RGBA), rgb.png (8 x 4, RGB), not-an-image.png
// and sheet.plist, a sprite sheet with the frames left.png and right.png.

// Each case runs with the fixture folder as the work directory and starts
// from empty texture and sprite frame caches.
class ImageFixtureTest : public bindings_test::LuaCallTest {
protected:
    // The constructor is protected and takes an argument, while TEST_F builds its fixture with
    // none. Each group of cases therefore derives a class whose default constructor supplies its
    // prelude, and the fixture folder is passed on here for them.
    explicit ImageFixtureTest(const char* prelude) : LuaCallTest(prelude, bindings_test::kFixtures) {}

    void TearDown() override {
        // The frame cache is a singleton, not a member of the fixture, so it has to be emptied by
        // hand. Otherwise a frame registered as 'g' or 'left.png' in one case could still answer a
        // lookup in the next, and rows that expect nil for an unknown name would depend on the
        // order of the cases.
        veng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LuaCallTest::TearDown();
    }
};

// Lua locals are visible only in the chunk that declares them, so this text has to be compiled
// together with the script that uses it, and each script gets a new s. The sprite s covers the
// whole 32 x 16 texture, while rect is its left half. The helper r joins a rectangle into one
// value, so rect reads "0 0 16 16". Loading a.png here also puts it in the texture cache, which is
// why scripts that name 'a.png' can expect tex itself back.
const char* kSpritePrelude =
    "local tex = cc.Director:getInstance():getTextureCache():addImage('a.png')\n"
    "local rect = {x = 0, y = 0, width = 16, height = 16}\n"
    "local s = cc.Sprite:createWithTexture(tex)\n"
    "local frames = cc.SpriteFrameCache:getInstance()\n"
    "local function r(t) return t.x .. ' ' .. t.y .. ' ' .. t.width .. ' ' .. t.height end\n";

// Groups the cases that work on tex, rect, s, frames and r. Renaming one of these in the prelude
// breaks the scripts below at run time, not at compile time, because they name them inside
// strings.
class SpriteBindingsTest : public ImageFixtureTest {
protected:
    SpriteBindingsTest() : ImageFixtureTest(kSpritePrelude) {}
};

// A row pairs a script with its returned values joined by ", ". The helper err yields the message
// of a call that fails, and takes the function and its self separately, hence
// cc.Sprite.createWithTexture followed by cc.Sprite. Messages are compared to the last character:
// some end in a space and a newline, one in a newline and a space, others in neither. The count in
// them leaves out self, so (tex, rect, true, 1) is reported as 4.
TEST_F(SpriteBindingsTest, SpritesFramesAndTheirCaches) {
    // An argument of the wrong type can surface as a wrong count: createWithTexture(tex, rect)
    // works, but (tex, 5) matches no form and reports 2 arguments. Other bindings answer "invalid
    // arguments" instead, so the two messages are not interchangeable. In the row that sets frame
    // 'g', the 16 x 16 rectangle sits in an original size of 20 x 20 with offset (1, 2). The
    // sprite's offset position is half the spare room plus the offset, (20 - 16) / 2 + 1 = 3 and
    // (20 - 16) / 2 + 2 = 4.
    expectTable({
        // Sprites: creators and initialisers keep what the getters read.
        {"local t = cc.Sprite:createWithTexture(tex, rect) "
         "return tolua.type(t), r(t:getTextureRect()), t:isTextureRectRotated(), rawequal(t:getTexture(), "
         "tex)",
         "cc.Sprite, 0 0 16 16, false, true"},
        {"local t = cc.Sprite:createWithTexture(tex, rect, true) "
         "return r(t:getTextureRect()), t:isTextureRectRotated()",
         "0 0 16 16, true"},
        {"return r(s:getTextureRect()), s:getContentSize().width, s:isTextureRectRotated()",
         "0 0 32 16, 32, false"},
        {"return err(cc.Sprite.createWithTexture, cc.Sprite, tex, rect, true, 1)",
         "cc.Sprite:createWithTexture has wrong number of arguments: 4, was expecting 1"},
        {"return err(cc.Sprite.createWithTexture, cc.Sprite, tex, 5)",
         "cc.Sprite:createWithTexture has wrong number of arguments: 2, was expecting 1"},
        {"return err(s.setTextureRect, s, rect, true)",
         "cc.Sprite:setTextureRect has wrong number of arguments: 2, was expecting 1 \n"},
        {"s:setTextureRect({x = 1, y = 2, width = 3, height = 4}, true, {width = 5, height = 6}) "
         "return r(s:getTextureRect()), s:isTextureRectRotated(), s:getContentSize().width",
         "1 2 3 4, true, 5"},
        {"return s:initWithTexture(tex, rect), r(s:getTextureRect()), s:initWithTexture(tex, rect, true), "
         "s:isTextureRectRotated(), s:initWithTexture(nil), s:getTexture()",
         "true, 0 0 16 16, true, true, true, nil"},
        {"return err(s.initWithTexture, s, tex, 1)",
         "cc.Sprite:initWithTexture has wrong number of arguments: 2, was expecting 3 \n"},
        {"return s:initWithFile('a.png', rect), r(s:getTextureRect()), s:initWithFile('missing.png')",
         "true, 0 0 16 16, false"},
        // Object before name: nil is a null texture, a number a file name.
        {"s:setTexture('rgb.png') return s:getTexture():getPixelsWide(), r(s:getTextureRect())",
         "8, 0 0 8 4"},
        {"s:setTexture(nil) local a = s:getTexture() s:setTexture(tex) return a, rawequal(s:getTexture(), "
         "tex)",
         "nil, true"},
        {"s:setTexture(5) return s:getTexture()", "nil"},
        {"return rawequal(s:setFlippedX(true), s), s:isFlippedX(), s:isFlippedY()", "true, true, false"},
        // The atlas has no Lua class: only nil passes, and a sprite answers
        // itself for its atlas once batched.
        {"return err(s.setTextureAtlas, s, cc.Node:create())",
         "invalid arguments in function 'lua_veng_Sprite_setTextureAtlas'"},
        {"return s:getTextureAtlas(), rawequal(s:setTextureAtlas(nil), s)", "nil, true"},
        {"local b = cc.SpriteBatchNode:create('a.png') b:appendChild(s) "
         "return rawequal(b:getTextureAtlas(), b), rawequal(s:getTextureAtlas(), s), "
         "rawequal(s:getBatchNode(), b), "
         "s:getAtlasIndex(), rawequal(b:getTexture(), tex)",
         "true, true, true, 0, true"},
        {"return err(cc.SpriteBatchNode.create, cc.SpriteBatchNode)",
         "cc.SpriteBatchNode:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(cc.SpriteBatchNode.create, cc.SpriteBatchNode, 'a.png', 'x'), "
         "err(cc.SpriteBatchNode.create, cc.SpriteBatchNode, {})",
         "invalid arguments in function 'lua_veng_SpriteBatchNode_create', "
         "invalid arguments in function 'lua_veng_SpriteBatchNode_create'"},
        {"return cc.SpriteBatchNode:create('missing.png'), cc.SpriteBatchNode:create('not-an-image.png')",
         "nil, nil"},
        // The frame cache by name, and the frames of a sheet.
        {"return err(frames.addSpriteFrames, frames)",
         "cc.SpriteFrameCache:addSpriteFramesWithFile has wrong number of arguments: 0, was expecting 2 \n"},
        {"return err(frames.addSpriteFrames, frames, 'sheet.plist', {})",
         "cc.SpriteFrameCache:addSpriteFramesWithFile has wrong number of arguments: 2, was expecting 2 \n"},
        {"return err(frames.getSpriteFrame, frames, {})",
         "invalid arguments in function 'lua_veng_SpriteFrameCache_getSpriteFrameByName'"},
        {"local f = cc.SpriteFrame:createWithTexture(tex, rect) frames:addSpriteFrame(f, 'f') "
         "return frames:getSpriteFrame('nope'), rawequal(frames:getSpriteFrame('f'), f), "
         "rawequal(cc.SpriteFrameCache:getInstance(), frames)",
         "nil, true, true"},
        {"frames:addSpriteFrames('sheet.plist') frames:addSpriteFrames('sheet.plist', nil) "
         "frames:addSpriteFrames('sheet.plist', tex) "
         "return tolua.type(frames:getSpriteFrame('left.png')), "
         "frames:getSpriteFrame('right.png'):isRotated(), "
         "frames:isSpriteFramesWithFileLoaded('sheet.plist')",
         "cc.SpriteFrame, true, true"},
        {"local f = cc.SpriteFrame:createWithTexture(tex, {x = 16, y = 0, width = 16, height = 16}, true, "
         "{x = 1, y = 2}, {width = 20, height = 20}) frames:addSpriteFrame(f, 'g') s:setSpriteFrame('g') "
         "local o = s:getOffsetPosition() return rawequal(s:getSpriteFrame(), f), r(s:getTextureRect()), "
         "s:isTextureRectRotated(), s:getContentSize().width, o.x, o.y, s:isFrameDisplayed(f)",
         "true, 16 0 16 16, true, 20, 3, 4, true"},
        {"local f = cc.SpriteFrame:createWithTexture(tex, rect) frames:addSpriteFrame(f, 'g') "
         "local t = cc.Sprite:createWithSpriteFrameName('g') s:setSpriteFrame('nope') "
         "return rawequal(t:getSpriteFrame(), f), cc.Sprite:createWithSpriteFrameName('nope'), "
         "s:getSpriteFrame(), cc.Sprite:createWithSpriteFrame(nil)",
         "true, nil, nil, nil"},
        // Sprite frames: five arguments or two.
        {"return err(cc.SpriteFrame.create, cc.SpriteFrame, 'a.png', rect, false, {x = 1, y = 2})",
         "cc.SpriteFrame:create has wrong number of arguments: 4, was expecting 2"},
        {"local f = cc.SpriteFrame:create('a.png', rect) "
         "return rawequal(f:getTexture(), tex), r(f:getRectInPixels()), f:getOriginalSize().width, "
         "f:isRotated()",
         "true, 0 0 16 16, 16, false"},
        {"local f = cc.SpriteFrame:createWithTexture(tex, rect, true, {x = 1, y = 2}, {width = 20, height = "
         "20}) "
         "local c = f:clone() return tolua.type(c), rawequal(c, f), c:isRotated(), c:getOffset().y, "
         "c:getOriginalSizeInPixels().height, rawequal(c:getTexture(), tex)",
         "cc.SpriteFrame, false, true, 2, 20, true"},
        {"local f = cc.SpriteFrame:new() return f:initWithTextureFilename('a.png', rect, false, {x = 0, y = "
         "0}, "
         "{width = 1, height = 1}), err(f.initWithTexture, f, tex)",
         "true, cc.SpriteFrame:initWithTexture has wrong number of arguments: 1, was expecting 2 \n"},
        // The polygon record belongs to Lua; its quad has no reader.
        {"local p = cc.PolygonInfo:new() return tolua.type(p), p:getArea(), p:getTriaglesCount(), "
         "p:getVertCount()",
         "cc.PolygonInfo, 0, 0, 0"},
        {"local p = cc.PolygonInfo:new() return err(p.setQuad, p, {}), err(p.setQuad, p, nil)",
         "invalid arguments in function 'lua_veng_PolygonInfo_setQuad', "
         "invalid arguments in function 'lua_veng_PolygonInfo_setQuad'"},
    });
}

// The capacity has to be read from C++, because in Lua getTextureAtlas of a batch node answers the
// batch node itself and not an atlas. The script creates nodes through both creators and both
// initialisers, with and without a capacity.
TEST_F(SpriteBindingsTest, BatchNodesTakeTheDefaultCapacityFromTheBinding) {
    // The nodes are stored in _G because locals would be out of reach once the script has ended,
    // and the loop below looks them up by these names.
    EXPECT_EQ("", run("_G.b1 = cc.SpriteBatchNode:create('a.png')\n"
                      "_G.b2 = cc.SpriteBatchNode:create('a.png', 100)\n"
                      "_G.b3 = cc.SpriteBatchNode:createWithTexture(tex)\n"
                      "_G.b4 = cc.SpriteBatchNode:new() b4:initWithFile('a.png', 7)\n"
                      "_G.b5 = cc.SpriteBatchNode:new() b5:initWithTexture(tex)\n"));
    // A call that names no capacity ends up with 29, while 100 and 7 pass through unchanged. The
    // numbers are ssize_t so that they compare with getCapacity() without mixing signed and
    // unsigned values.
    const std::vector<std::pair<const char*, ssize_t>> capacities = {
        {"b1", 29}, {"b2", 100}, {"b3", 29}, {"b4", 7}, {"b5", 29}};
    for (const auto& expected : capacities) {
        auto* batch = global<veng::SpriteBatchNode>(expected.first);
        // The checks for null use ASSERT because the following lines dereference the pointers. The
        // name is streamed into the message, since a failure in the loop would not otherwise tell
        // which of the five nodes it concerns.
        ASSERT_NE(nullptr, batch) << expected.first;
        ASSERT_NE(nullptr, batch->getTextureAtlas()) << expected.first;
        EXPECT_EQ(expected.second, batch->getTextureAtlas()->getCapacity()) << expected.first;
    }
}

// Besides the two maps, this case pins the number of functions each class table holds itself. The
// Lua helper own walks the table with pairs, which does not follow metatables, so inherited
// methods are not counted, and it skips names that begin with '_' or '.'. Adding or removing a
// binding changes these numbers. The checks on addChild and retain then look through the base
// classes; cc.PolygonInfo has no retain, so its last value is nil.
TEST_F(SpriteBindingsTest, EightClassesRegisterAfterTheirBasesInBothMaps) {
    // The list holds pointers because std::type_info cannot be copied; the objects behind typeid
    // live until the program ends, so the pointers stay valid.
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::Sprite), "Sprite"},
        {&typeid(veng::SpriteBatchNode), "SpriteBatchNode"},
        {&typeid(veng::SpriteFrame), "SpriteFrame"},
        {&typeid(veng::SpriteFrameCache), "SpriteFrameCache"},
        {&typeid(veng::PolygonInfo), "PolygonInfo"},
        {&typeid(veng::Texture2D), "Texture2D"},
        {&typeid(veng::TextureCache), "TextureCache"},
        {&typeid(veng::RenderTexture), "RenderTexture"},
    };
    // One name is expected under two keys: for Sprite, the name from typeid and the plain "Sprite"
    // must both lead to "cc.Sprite". The strings from typeid depend on the compiler, so they are
    // asked for at run time and not written out.
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
    // Each class table holds its own methods; the rest come through the base.
    EXPECT_EQ(
        "38, 24, 22, 14, 5, 29, 15, 26, true, true, true, true, true, nil",
        run("local function own(t) local n = 0\n"
            "  for k, v in pairs(t) do if type(v) == 'function' and not k:match('^[_.]') then n = n + 1 end "
            "end\n"
            "  return n end\n"
            "return own(cc.Sprite), own(cc.SpriteBatchNode), own(cc.SpriteFrame), own(cc.SpriteFrameCache), "
            "own(cc.PolygonInfo), own(cc.Texture2D), own(cc.TextureCache), own(cc.RenderTexture), "
            "s.addChild ~= nil, cc.RenderTexture:create(2, 2).addChild ~= nil, "
            "cc.SpriteFrame:new().retain ~= nil, rawget(cc.Sprite, 'create') ~= nil, "
            "cc.Director:getInstance():getTextureCache().retain ~= nil, cc.PolygonInfo:new().retain"));
}

// Sheets read as dictionaries register one frame under each key of their
// "frames" dictionary.
TEST_F(SpriteBindingsTest, SheetDictionariesRegisterAFramePerKey) {
    auto* cache = veng::SpriteFrameCache::getInstance();
    // The texture is loaded first and handed to the cache, since the dictionary built below names
    // no image file.
    veng::Texture2D* texture = veng::Director::getInstance()->getTextureCache()->addImage("a.png");
    // This entry and the next spell the same four facts with different keys: frame and
    // textureRect, offset and spriteOffset, rotated and textureRotated, sourceSize and
    // spriteSourceSize. Both have to be understood within one sheet, which carries no entry that
    // says which spelling is in use.
    veng::ValueMap left{{"frame", veng::Value("{{0,0},{16,16}}")},
                        {"offset", veng::Value("{0,0}")},
                        {"rotated", veng::Value(false)},
                        {"sourceSize", veng::Value("{16,16}")}};
    veng::ValueMap right{{"textureRect", veng::Value("{{16,0},{16,8}}")},
                         {"spriteOffset", veng::Value("{1,-1.5}")},
                         {"textureRotated", veng::Value(true)},
                         {"spriteSourceSize", veng::Value("{18,10}")}};
    // The entry "odd" is a number where a dictionary is expected. It must be passed over without a
    // frame of that name and without spoiling its neighbours, which is why it is looked up first
    // below.
    veng::ValueMap frames{
        {"left.png", veng::Value(left)}, {"right.png", veng::Value(right)}, {"odd", veng::Value(3)}};
    cache->addSpriteFramesWithDictionary(veng::ValueMap{{"frames", veng::Value(frames)}}, texture);
    EXPECT_EQ(nullptr, cache->getSpriteFrameByName("odd"));
    veng::SpriteFrame* frame = cache->getSpriteFrameByName("right.png");
    ASSERT_NE(nullptr, frame);
    // The rectangle is expected as written, 16 wide and 8 high, although the frame is marked as
    // rotated: the flag is stored beside the size and does not swap its sides.
    EXPECT_EQ(veng::Rect(16, 0, 16, 8), frame->getRect());
    // The offset covers a negative and a fractional number in the parser. An exact comparison
    // works because -1.5 has an exact float representation.
    EXPECT_EQ(veng::Vec2(1, -1.5f), frame->getOffset());
    EXPECT_EQ(veng::Size(18, 10), frame->getOriginalSize());
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(texture, frame->getTexture());
    // The other spelling is read back through Lua, which also shows that a frame registered from
    // C++ is found by the scripts, as both sides use the same cache instance.
    EXPECT_EQ("0 0 16 16, false", run("local f = frames:getSpriteFrame('left.png') "
                                      "return r(f:getRect()), f:isRotated()"));
}

// A sprite never keeps a batch node that is gone, however it was joined.
TEST_F(SpriteBindingsTest, BatchNodesAndTheirSpritesLetGoOfEachOther) {
    // The two sprites join in different ways: kept through setBatchNode, other as a child. Both
    // take a place in the atlas, so kept gets index 0 and other, added after it, gets 1. The
    // retain on kept and its place in _G let it outlive this script.
    EXPECT_EQ("true, 0, 1",
              run("_G.kept = cc.Sprite:createWithTexture(tex) kept:retain()\n"
                  "local b = cc.SpriteBatchNode:create('a.png')\n"
                  "kept:setBatchNode(b)\n"
                  "local other = cc.Sprite:createWithTexture(tex) b:appendChild(other)\n"
                  "return rawequal(kept:getBatchNode(), b), kept:getAtlasIndex(), other:getAtlasIndex()"));
    // The batch node was given no parent and was not retained, so draining the pool destroys it.
    // The sprite kept survives by its own retain, and can be asked what it still remembers.
    bindings_test::drainPool();
    // The three values are read into locals before kept:release(), because the sprite may be gone
    // after it. An index of -1 means that the sprite has no place in an atlas.
    EXPECT_EQ("nil, nil, -1",
              run("local b = kept:getBatchNode() local atlas = kept:getTextureAtlas()\n"
                  "local index = kept:getAtlasIndex() kept:release() return b, atlas, index"));
    // Here the batch node lives on and the sprites leave it. Taking t out moves s from index 1
    // down to 0, so the remaining indices have no gap. Removing the children afterwards must clear
    // the batch node that s refers to as well.
    EXPECT_EQ("nil, 0, nil",
              run("local b = cc.SpriteBatchNode:create('a.png') local t = cc.Sprite:new()\n"
                  "b:appendChild(t) b:appendChild(s) b:removeSpriteFromAtlas(t)\n"
                  "return t:getBatchNode(), s:getAtlasIndex(), b:removeAllChildrenWithCleanup(true) "
                  "and s:getBatchNode()"));
}

// The two-number setBlendFunc written by hand hands every other call to the
// generated bindings, calling them as C functions.
TEST_F(SpriteBindingsTest, GeneratedSetBlendFuncIsCallableFromCpp) {
    veng::Sprite* sprite = veng::Sprite::create();
    veng::SpriteBatchNode* batch = veng::SpriteBatchNode::create();
    // Both functions share the lua_CFunction signature and both objects are nodes, so one loop can
    // drive the two bindings with the same stack layout.
    const std::vector<std::pair<veng::Node*, lua_CFunction>> targets = {
        {sprite, lua_veng_Sprite_setBlendFunc}, {batch, lua_veng_SpriteBatchNode_setBlendFunc}};
    for (const auto& target : targets) {
        // lua_newthread also leaves the thread on the stack of L, and that reference keeps it from
        // being collected while T is in use. The lua_pop on L at the end of the loop body gives it
        // up, so nothing may use T after that.
        lua_State* T = lua_newthread(L);  // a stack of its own: self at index 1
        binding::push_result(T, target.first);
        // The table becomes argument 2, after the object. Each number is pushed on top of it,
        // which puts the table at -2 for lua_setfield, and lua_setfield pops the number again.
        lua_newtable(T);
        lua_pushnumber(T, 1);
        lua_setfield(T, -2, "src");
        lua_pushnumber(T, 771);
        lua_setfield(T, -2, "dst");
        // This is a plain C++ call, with no lua_pcall around it to catch an argument error, so the
        // stack has to be set up correctly beforehand. The returned 1 is the number of results.
        EXPECT_EQ(1, target.second(T));
        // When Lua makes a call it discards the arguments itself, but here whatever the function
        // leaves stays on T. A height of 1 therefore shows that the table is gone and just the
        // result remains.
        EXPECT_EQ(1, lua_gettop(T));  // the object itself, so calls chain
        EXPECT_EQ(target.first, tolua_tousertype(T, 1, nullptr));
        lua_pop(L, 1);
    }
    // The values are read from the objects after both calls, which proves that the table's fields
    // reached the engine and that the object was not merely handed back.
    EXPECT_EQ(1u, sprite->getBlendFunc().src);
    EXPECT_EQ(771u, sprite->getBlendFunc().dst);
    EXPECT_EQ(1u, batch->getBlendFunc().src);
    EXPECT_EQ(771u, batch->getBlendFunc().dst);
}

// The render texture is 64 x 32, sizes that differ from a.png so that a mix-up would show in the
// numbers. The function callback records in called whether it ran; both are locals, so a script
// has to return called itself for the test to see it.
const char* kTexturePrelude =
    "local cache = cc.Director:getInstance():getTextureCache()\n"
    "local tex = cache:addImage('a.png')\n"
    "local rt = cc.RenderTexture:create(64, 32)\n"
    "local called = false\n"
    "local function callback() called = true end\n";

class TextureBindingsTest : public ImageFixtureTest {
protected:
    TextureBindingsTest() : ImageFixtureTest(kTexturePrelude) {}
};

// Ownership shows in the reference counts. An image from rt:newImage() arrives with a count of 1
// that belongs to the caller, so the scripts release it once the texture has been made. A sprite
// given to setSprite counts 2, its own reference and that of the render texture. The default alpha
// pixel format belongs to the class and not to a texture, so the row that sets it to 4 puts it
// back to 2 for the rows after it.
TEST_F(TextureBindingsTest, TexturesTheCacheAndRenderTextures) {
    // Text sizes follow a fixed rule of half the font size per character: 'ab' at 20 is 2 * 10 =
    // 20 wide and 20 high, 'abc' at 10 is 3 * 5 = 15 wide and 10 high. A given width of 50
    // replaces the measured one, and empty text fails. setClearFlags(-1) reads back as 4294967295
    // because the value wraps to an unsigned 32-bit number. A removed texture has an empty file
    // path, so that expected string ends after the comma.
    expectTable({
        // Textures take their size, format and alpha from the image header.
        {"return tex:getPixelsWide(), tex:getPixelsHigh(), tex:getPixelFormat(), tex:getStringForFormat(), "
         "tex:hasPremultipliedAlpha(), tex:getContentSize().width, rawequal(cache:addImage('a.png'), tex)",
         "32, 16, 2, RGBA8888, true, 32, true"},
        {"local t = cache:addImage('rgb.png') return t:getPixelFormat(), t:getBitsPerPixelForFormat(), "
         "tex:getBitsPerPixelForFormat(), tex:getBitsPerPixelForFormat(3), t:hasPremultipliedAlpha()",
         "3, 24, 32, 24, false"},
        {"return err(tex.getBitsPerPixelForFormat, tex, 1, 2)",
         "cc.Texture2D:getBitsPerPixelForFormat has wrong number of arguments: 2, was expecting 0 \n"},
        {"return rawequal(cc.Texture2D:setDefaultAlphaPixelFormat(4), cc.Texture2D), "
         "cc.Texture2D:getDefaultAlphaPixelFormat(), rawequal(cc.Texture2D:setDefaultAlphaPixelFormat(2), "
         "cc.Texture2D), cc.Texture2D:getDefaultAlphaPixelFormat()",
         "true, 4, true, 2"},
        {"tex:setMaxS(0.5) tex:generateMipmap() return tex:getMaxS(), tex:hasMipmaps(), tex:getName()",
         "0.5, true, 0"},
        // Text textures are as large as a label of the text.
        {"return err(tex.initWithString, tex, 't')",
         "cc.Texture2D:initWithString has wrong number of arguments: 1, was expecting 3 \n"},
        {"local t = cc.Texture2D:new() return t:initWithString('ab', 'Arial', 20), t:getPixelsWide(), "
         "t:getPixelsHigh(), t:initWithString('ab', 'Arial', 20, {width = 50, height = 0}), "
         "t:getPixelsWide()",
         "true, 20, 20, true, 50"},
        {"local t = cc.Texture2D:new() return t:initWithString('abc', {fontName = 'Arial', fontSize = 10}), "
         "t:getPixelsWide(), t:getPixelsHigh(), t:initWithString('', 'Arial', 20)",
         "true, 15, 10, false"},
        // The cache: the same texture for the same key, nil for what cannot
        // be read.
        {"return cache:addImage('missing.png'), cache:addImage('not-an-image.png'), "
         "cache:getTextureForKey('not-an-image.png')",
         "nil, nil, nil"},
        {"return rawequal(cache:getTextureForKey('a.png'), tex), "
         "cache:getTextureFilePath(tex):match('[^/]+$')",
         "true, a.png"},
        {"cache:removeTextureForKey('a.png') return cache:getTextureForKey('a.png'), "
         "rawequal(cache:addImage('a.png'), tex), cache:getTextureFilePath(tex)",
         "nil, false, "},
        {"local img = rt:newImage() local t = cache:addImage(img, 'k') img:release() "
         "return t:getPixelsWide(), rawequal(cache:getTextureForKey('k'), t), cache:addImage(nil, 'k2')",
         "64, true, nil"},
        {"return err(cache.addImage, cache, 'a.png', 'k')",
         "cc.TextureCache:addImage has wrong number of arguments: 2, was expecting 1 \n"},
        {"local img = rt:newImage() local t = cc.Texture2D:new() "
         "local a, b, c = t:initWithImage(img), t:initWithImage(img, 3), t:getPixelFormat() img:release() "
         "return a, b, c, t:initWithImage(nil)",
         "true, true, 3, false"},
        // Render textures.
        {"return rt:getContentSize().width, tolua.type(rt:getSprite()), "
         "rt:getSprite():getTexture():getPixelsHigh()",
         "64, cc.Sprite, 32"},
        {"return cc.RenderTexture:create(64, 64, 3, 35056):getSprite():getTexture():getPixelFormat(), "
         "cc.RenderTexture:create(0, 64)",
         "3, nil"},
        {"return err(cc.RenderTexture.create, cc.RenderTexture, 64)",
         "cc.RenderTexture:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(rt.beginWithClear, rt, 1, 0, 0)",
         "cc.RenderTexture:beginWithClear has wrong number of arguments: 3, was expecting 6 \n"},
        {"return err(rt.saveToFile, rt)",
         "cc.RenderTexture:saveToFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(rt.newImage, rt, 'x')",
         "invalid arguments in function 'lua_veng_RenderTexture_newImage'"},
        {"local img = rt:newImage() local kind, count = tolua.type(img), img:getReferenceCount() "
         "img:release() "
         "return kind, count",
         "cc.Image, 1"},
        {"rt:setClearFlags(-1) return rt:getClearFlags()", "4294967295"},
        {"rt:setClearColor({r = 1, g = 0.5, b = 0, a = 1}) rt:setClearDepth(0.25) rt:setClearStencil(3) "
         "rt:setAutoDraw(true) return rt:getClearColor().g, rt:getClearDepth(), rt:getClearStencil(), "
         "rt:isAutoDraw()",
         "0.5, 0.25, 3, true"},
        {"local sp = cc.Sprite:new() rt:setSprite(sp) return rawequal(rt:getSprite(), sp), "
         "sp:getReferenceCount()",
         "true, 2"},
        {"return err(rt.setVirtualViewport, rt, {x = 0, y = 0}, {}, 1)",
         "invalid arguments in function 'lua_veng_RenderTexture_setVirtualViewport'"},
    });
}

// Results alone cannot tell the overloads apart, since saveToFile returns false in all its rows
// here. Each row therefore also gives the text of the last call that was recorded, which shows the
// form chosen and the defaults filled in.
TEST_F(TextureBindingsTest, RenderTextureCallsReachTheFormTheyName) {
    // The second argument of saveToFile picks the form: a number selects the one with an image
    // format, a boolean the one without. Leaving it out gives true, but an explicit nil counts as
    // an argument and becomes false. A Lua callback is accepted yet reaches the engine as an empty
    // function, so called stays false. The method end is fetched with brackets because end is a
    // reserved word in Lua. beginWithClear keeps its forms with four, five and six arguments apart
    // and does not fill up the shorter ones.
    expectLastCalls({
        {{"return rt:saveToFile('x.png'), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", true, empty)"},
        {{"return rt:saveToFile('x.png', 1), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", 1, true, empty)"},
        {{"return rt:saveToFile('x.png', false), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", false, empty)"},
        {{"return rt:saveToFile('x.png', false, callback), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", false, empty)"},
        {{"return rt:saveToFile('x.png', 1, false), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", 1, false, empty)"},
        {{"return rt:saveToFile('x.png', 1, true, callback), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", 1, true, empty)"},
        {{"return rt:saveToFile('x.png', nil), called", "false, false"},
         "RenderTexture::saveToFile(\"x.png\", false, empty)"},
        {{"return rawequal(rt['end'](rt), rt)", "true"}, "RenderTexture::end()"},
        {{"return rawequal(rt:endToLua(), rt)", "true"}, "RenderTexture::endToLua()"},
        {{"rt:begin()", ""}, "RenderTexture::begin()"},
        {{"rt:beginWithClear(1, 0, 0, 1)", ""}, "RenderTexture::beginWithClear(1, 0, 0, 1)"},
        {{"rt:beginWithClear(1, 0, 0, 1, 0.5)", ""}, "RenderTexture::beginWithClear(1, 0, 0, 1, 0.5)"},
        {{"rt:beginWithClear(1, 0, 0, 1, 0.5, 2)", ""}, "RenderTexture::beginWithClear(1, 0, 0, 1, 0.5, 2)"},
        {{"rt:clear(0, 0, 1, 1)", ""}, "RenderTexture::clear(0, 0, 1, 1)"},
        {{"rt:newImage(false):release()", ""}, "RenderTexture::newImage(false)"},
    });
    // Nothing was rendered, so nothing was written.
    EXPECT_FALSE(veng::FileUtils::getInstance()->isFileExist("x.png"));
}

}  // namespace
