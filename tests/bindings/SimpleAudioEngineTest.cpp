// cc.SimpleAudioEngine from Lua: its messages (which name the engine
// functions), the defaults of its optional arguments, and the singleton's
// userdata across destroyInstance.
#include <gtest/gtest.h>

#include <typeinfo>

#include "bindings/lua_module_entries.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "script/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

class SimpleAudioEngineTest : public bindings_test::LuaCallTest {
protected:
    SimpleAudioEngineTest() : LuaCallTest("local A = cc.SimpleAudioEngine\n") {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_simpleaudio_open(L);
    }
    void TearDown() override {
        veng::SimpleAudioEngine::end();
        LuaCallTest::TearDown();
    }
};

TEST_F(SimpleAudioEngineTest, MessagesNameTheEngineFunctions) {
    EXPECT_EQ("cc.SimpleAudioEngine", luaTypeByClassName["SimpleAudioEngine"]);
    EXPECT_EQ("cc.SimpleAudioEngine", luaTypeByRttiName[typeid(veng::SimpleAudioEngine).name()]);
    expectTable({
        {"local e = A:getInstance() return err(e.playEffect, e, 'a', false, 1, 0, 1, 9)",
         "cc.SimpleAudioEngine:playEffect has wrong number of arguments: 6, was expecting 1 \n"},
        {"local e = A:getInstance() return err(e.playMusic, e)",
         "cc.SimpleAudioEngine:playBackgroundMusic has wrong number of arguments: 0, was expecting 1 \n"},
        {"local e = A:getInstance() return err(e.playMusic, e, {})",
         "invalid arguments in function 'lua_veng_simpleaudio_SimpleAudioEngine_playBackgroundMusic'"},
        {"local e = A:getInstance() return err(e.stopMusic, e, true, 1)",
         "cc.SimpleAudioEngine:stopBackgroundMusic has wrong number of arguments: 2, was expecting 0 \n"},
        {"return err(A.destroyInstance, A, 1)",
         "cc.SimpleAudioEngine:end has wrong number of arguments: 1, was expecting 0\n "},
    });
}

TEST_F(SimpleAudioEngineTest, DefaultsAndTheSingletonsUserdata) {
    expectTable({
        {"local e = A:getInstance()\n"
         "local id = e:playEffect('a.wav')\n"
         "e:playMusic('m.ogg') local playing = e:isMusicPlaying()\n"
         "e:stopMusic() e:setMusicVolume(0.5)\n"
         "return type(id), id > 0, playing, e:isMusicPlaying(), e:getMusicVolume(), e:setEffectsVolume(1) == "
         "e",
         "number, true, true, false, 0.5, true"},
        {"local e = A:getInstance()\n"
         "local same, kind = rawequal(e, A:getInstance()), tolua.type(e)\n"
         "local ended = A:destroyInstance() == A\n"
         "return same, kind, ended, err(e.getMusicVolume, e) ~= 'no error', rawequal(e, A:getInstance())",
         "true, cc.SimpleAudioEngine, true, true, false"},
        // The engine owns its instance: the class's collector leaves it alone.
        {"local e = A:getInstance() getmetatable(e)['.collector'](e)\n"
         "return rawequal(e, A:getInstance()), e:getMusicVolume()",
         "true, 1"},
    });
}

}  // namespace
