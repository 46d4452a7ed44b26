// cc.SimpleAudioEngine from Lua: its messages (which name the engine
// functions), the defaults of its optional arguments as they sound, the music
// streamed across frames, and the singleton's userdata across
// destroyInstance. Playback is checked on an OpenAL Soft loopback device
// whose mix the test renders, from sine files the test writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "bindings/lua_module_entries.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LoopbackAudio.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/TempDir.h"

namespace {

using loopback_audio::kFrequency;
using loopback_audio::render;
using loopback_audio::Rendered;
using loopback_audio::renderPeak;

constexpr float kSilence = 1e-4f;

class SimpleAudioEngineTest : public bindings_test::LuaCallTest {
protected:
    SimpleAudioEngineTest() : LuaCallTest("local A = cc.SimpleAudioEngine\n") {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_simpleaudio_open(L);
        ASSERT_TRUE(veng::audio::openLoopbackDevice(kFrequency));
        // A quarter-second effect and loop, and a music twice as long as what
        // the engine queues when it starts.
        loopback_audio::writeSine(_dir.path() + "sine.wav", 0.25, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        loopback_audio::writeSine(_dir.path() + "sine.ogg", 0.25, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        loopback_audio::writeSine(_dir.path() + "music.ogg", 2.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        run("wav, ogg, music = '" + _dir.path() + "sine.wav', '" + _dir.path() + "sine.ogg', '" +
            _dir.path() + "music.ogg' e = A:getInstance()");
    }
    void TearDown() override {
        run("e = nil");
        veng::SimpleAudioEngine::end();
        LuaCallTest::TearDown();
    }

    // Renders `seconds` of the mix a frame (1/60 s) at a time, running the
    // main loop after each; the loudest sample of the last `tail` seconds.
    static float playFrames(double seconds, double tail) {
        float peak = 0.0f;
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            const float framePeak = renderPeak(1.0 / 60);
            if (i >= frames - tail * 60) peak = std::max(peak, framePeak);
            veng::Director::getInstance()->mainLoop();
        }
        return peak;
    }

    test_support::TempDir _dir;
};

TEST_F(SimpleAudioEngineTest, MessagesNameTheEngineFunctions) {
    EXPECT_EQ("cc.SimpleAudioEngine", luaTypeByClassName(L)["SimpleAudioEngine"]);
    EXPECT_EQ("cc.SimpleAudioEngine", luaTypeByRttiName(L)[typeid(veng::SimpleAudioEngine).name()]);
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
         "local id = e:playEffect(wav)\n"
         "e:playMusic(music) local playing = e:isMusicPlaying()\n"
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

// playEffect's defaults sound as the full call with loop false, pitch 1, pan
// 0 and gain 1; each given value changes what is heard.
TEST_F(SimpleAudioEngineTest, EffectDefaultsSoundAsTheFullCall) {
    const auto heard = [this](const std::string& call) {
        run("id = e:" + call);
        EXPECT_EQ("true", run("return id > 0")) << call;
        const Rendered rendered = render(0.1);
        run("e:stopAllEffects() e:setEffectsVolume(1)");
        EXPECT_LT(renderPeak(0.01), kSilence) << call;
        return rendered;
    };
    const Rendered full = heard("playEffect(wav, false, 1, 0, 1)");
    EXPECT_GT(full.peak(), 0.1f);
    EXPECT_NEAR(full.leftCrossings, 88, 2);             // 440 Hz: pitch 1
    EXPECT_NEAR(full.leftPeak, full.rightPeak, 0.01f);  // pan 0
    for (const char* call : {"playEffect(wav)", "playEffect(wav, false)", "playEffect(ogg, false, 1)"}) {
        const Rendered same = heard(call);
        EXPECT_NEAR(same.leftCrossings, full.leftCrossings, 2) << call;
        EXPECT_NEAR(same.leftPeak, full.leftPeak, 0.02f) << call;
        EXPECT_NEAR(same.rightPeak, full.rightPeak, 0.02f) << call;
    }
    const Rendered higher = heard("playEffect(wav, false, 2)");
    EXPECT_NEAR(higher.leftCrossings, 2 * full.leftCrossings, 4);
    const Rendered left = heard("playEffect(wav, false, 1, -1)");
    EXPECT_LT(left.rightPeak, 0.5f * left.leftPeak);
    const Rendered right = heard("playEffect(wav, false, 1, 1, 1)");
    EXPECT_LT(right.leftPeak, 0.5f * right.rightPeak);
    const Rendered quieter = heard("playEffect(wav, false, 1, 0, 0.5)");
    EXPECT_NEAR(quieter.peak(), 0.5f * full.peak(), 0.05f * full.peak());
    const Rendered scaled = heard("setEffectsVolume(0.5):playEffect(wav)");
    EXPECT_NEAR(scaled.peak(), 0.5f * full.peak(), 0.05f * full.peak());
}

// An effect plays once unless it loops; an ended effect is let go by the
// frame, a looping one sounds until stopped, unloadEffect stops its file's.
TEST_F(SimpleAudioEngineTest, EffectsPlayOnceOrLoopUntilStopped) {
    run("once = e:playEffect(wav) looping = e:playEffect(ogg, true)");
    EXPECT_EQ("true", run("return once > 0 and looping > once"));
    EXPECT_GT(playFrames(0.5, 0.1), 0.1f);
    run("e:stopEffect(looping)");
    EXPECT_LT(renderPeak(0.05), kSilence);  // the single play ended after its quarter second
    run("looping = e:playEffect(ogg, true)");
    EXPECT_GT(playFrames(0.1, 0.1), 0.1f);
    run("e:pauseAllEffects()");
    EXPECT_LT(renderPeak(0.05), kSilence);
    run("e:resumeEffect(looping)");
    EXPECT_GT(renderPeak(0.05), 0.1f);
    run("e:unloadEffect(ogg)");
    EXPECT_LT(renderPeak(0.05), kSilence);
    EXPECT_EQ("true", run("return e:playEffect('no such file.wav') == 0"));
}

// The music outlasts what is queued when it starts because every frame
// refills it, and ends by itself after its length.
TEST_F(SimpleAudioEngineTest, MusicStreamsAcrossFramesAndEnds) {
    run("e:playMusic(music)");
    EXPECT_EQ("true, true", run("return e:isMusicPlaying(), e:willPlayMusic()"));
    EXPECT_GT(playFrames(1.8, 0.3), 0.1f);  // past the first second queued
    EXPECT_LT(playFrames(0.5, 0.2), kSilence);
    EXPECT_EQ("false, true", run("return e:isMusicPlaying(), e:willPlayMusic()"));
    run("e:playMusic(music, true)");  // loops past its length
    EXPECT_GT(playFrames(2.5, 0.3), 0.1f);
}

// stopMusic() keeps the music's data and stopMusic(true) lets it go; both
// silence it. Pause, resume and the music volume act on what is heard.
TEST_F(SimpleAudioEngineTest, StopMusicKeepsOrReleasesItsData) {
    struct Case {
        const char* stop;
        const char* after;  // isMusicPlaying, willPlayMusic
    };
    for (const Case& c : {Case{"e:stopMusic()", "false, true"}, Case{"e:stopMusic(false)", "false, true"},
                          Case{"e:stopMusic(true)", "false, false"}}) {
        run("e:playMusic(ogg, true)");
        EXPECT_GT(playFrames(0.1, 0.1), 0.1f) << c.stop;
        run(c.stop);
        EXPECT_LT(renderPeak(0.05), kSilence) << c.stop;
        EXPECT_EQ(c.after, run("return e:isMusicPlaying(), e:willPlayMusic()")) << c.stop;
        run("e:playMusic(ogg, true)");  // plays again either way
        EXPECT_GT(playFrames(0.1, 0.1), 0.1f) << c.stop;
        run("e:stopMusic(true)");
    }
    run("e:playMusic(ogg, true)");
    const float loud = playFrames(0.2, 0.1);
    run("e:pauseMusic()");
    EXPECT_EQ("false, true", run("return e:isMusicPlaying(), e:willPlayMusic()"));
    EXPECT_LT(playFrames(0.1, 0.1), kSilence);
    run("e:resumeMusic() e:setMusicVolume(0.5)");
    EXPECT_NEAR(playFrames(0.2, 0.1), 0.5f * loud, 0.05f * loud);
}

}  // namespace
