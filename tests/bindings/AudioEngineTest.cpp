// ccexp.AudioEngine and ccexp.AudioProfile from Lua, playing for real on an
// OpenAL Soft loopback device whose mix the test renders itself, from sine
// files the test writes with libsndfile.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdlib>
#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "tests/bindings/LoopbackAudio.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/TempDir.h"

namespace {

using veng::experimental::AudioEngine;

using loopback_audio::kFrequency;
using loopback_audio::renderPeak;
using loopback_audio::writeSine;

// Plays short sine files through the Lua audio bindings on a loopback device and measures the mix
// it renders. Time passes for a sound as renderPeak() pulls samples, and finish callbacks arrive
// when frame() runs the director's main loop, so a test advances the two separately to pin down
// when something happens. Lua globals such as id, before and calls carry state from one run() to
// the next. SetUp() opens the device and writes the files that the tests play, and TearDown() ends
// the engine before the base fixture goes.
class AudioEngineTest : public bindings_test::LuaCallTest {
protected:
    AudioEngineTest() : LuaCallTest(BINDINGS_TEST_STORED_FUNCTIONS) {}

    // The driver choice goes into the environment before a device is opened, because OpenAL Soft
    // reads it while initialising. The last argument 0 keeps a value that is already set.
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 0);  // never a real output
        LuaCallTest::SetUp();
        // Needs the Lua state L, so it follows the base SetUp().
        lua_veng_audioengine_open(L);
        // A failure here is fatal: googletest then skips the test body but still runs TearDown().
        ASSERT_TRUE(veng::audio::openLoopbackDevice(kFrequency));
        _wav = _dir.path() + "sine.wav";
        _ogg = _dir.path() + "sine.ogg";
        // The length of 0.25 seconds is what the tests count on when they choose how much to
        // render. The WAV and the Ogg Vorbis file send the same tone through two formats.
        writeSine(_wav, 0.25, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeSine(_ogg, 0.25, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    }

    // The engine ends before the base fixture is taken down, so callables that sounds still hold
    // are let go while the Lua state is there.
    void TearDown() override {
        run("calls = nil");
        AudioEngine::end();
        LuaCallTest::TearDown();
    }

    static void frame() { veng::Director::getInstance()->mainLoop(); }
    // Nothing is escaped, so the text must hold no single quote or backslash.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }

    test_support::TempDir _dir;
    std::string _wav;
    std::string _ogg;
};

TEST_F(AudioEngineTest, ASoundPlaysFinishesOnceOnTheMainLoopAndThenIsSilent) {
    // The callback appends to calls instead of setting it, so a second call would show as a
    // repeated entry.
    run("before = ids() id = ccexp.AudioEngine:play2d(" + quoted(_wav) +
        ")\n"
        "ccexp.AudioEngine:setFinishCallback(id, function(i, p) calls = (calls or '') .. i .. ' ' .. p .. "
        "';' end)");
    // The duration is rounded to whole milliseconds before it is compared: 0.2499 would become
    // floor(249.9 + 0.5) / 1000 = 0.25. The count from ids() is one higher because the callback is
    // stored.
    EXPECT_EQ("true, 0.25, 1, true",
              run("return id >= 0, math.floor(ccexp.AudioEngine:getDuration(id) * 1000 + 0.5) / "
                  "1000, ccexp.AudioEngine:getState(id), ids() == before + 1"));
    EXPECT_GT(renderPeak(0.1), 0.2f);
    frame();
    EXPECT_EQ("nil", run("return calls"));  // still playing
    // Brings the rendered time to 0.1 + 0.2 = 0.3 seconds, past the end of the 0.25 second file.
    // The callback still waits for the next frame.
    renderPeak(0.2);
    frame();
    EXPECT_EQ(run("return id") + " " + _wav + ";", run("return calls"));
    // Once the callback has run, its stored id is released and the sound's id has no state any
    // more.
    EXPECT_EQ("true, -1", run("return ids() == before, ccexp.AudioEngine:getState(id)"));
    EXPECT_LT(renderPeak(0.05), 1e-4f);
    frame();
    // A further frame must not deliver the callback again, so the text is the same as before.
    EXPECT_EQ(run("return id") + " " + _wav + ";", run("return calls"));
}

TEST_F(AudioEngineTest, StoppingGivesSilenceAndReleasesTheUncalledCallback) {
    run("before = ids() id = ccexp.AudioEngine:play2d(" + quoted(_ogg) +
        ", true, 0.5)\n"
        "ccexp.AudioEngine:setFinishCallback(id, function() calls = 'called' end)");
    EXPECT_EQ("true, 0.5, true", run("return ccexp.AudioEngine:isLoop(id), ccexp.AudioEngine:getVolume(id), "
                                     "ids() == before + 1"));
    EXPECT_GT(renderPeak(0.4), 0.1f);  // loops past its length
    // Setting a second callback replaces the first. The id count stays at before + 1, where a
    // callback kept by mistake would make it before + 2.
    run("ccexp.AudioEngine:setFinishCallback(id, function() calls = 'second' end)");
    EXPECT_EQ("true", run("return ids() == before + 1"));  // the first callable let its id go
    run("ccexp.AudioEngine:stop(id)");
    // Read with no frame in between: stop() itself releases the callback and does not wait for the
    // main loop.
    EXPECT_EQ("true", run("return ids() == before"));
    EXPECT_LT(renderPeak(0.05), 1e-4f);
    frame();
    // Runs after a frame, so a callback that stop() had merely queued would have been seen.
    EXPECT_EQ("nil", run("return calls"));
}

TEST_F(AudioEngineTest, MessagesDefaultsAndProfileFields) {
    const std::string wav = quoted(_wav);
    // The answers go into a table before stop(), because a stopped sound can no longer be asked
    // for its loop flag, volume or profile.
    const std::string playWithDefaults =
        "local id = ccexp.AudioEngine:play2d(" + wav +
        ")\n"
        "local r = {ccexp.AudioEngine:isLoop(id), ccexp.AudioEngine:getVolume(id),\n"
        "           ccexp.AudioEngine:getProfile('') == ccexp.AudioEngine:getDefaultProfile(),\n"
        "           ccexp.AudioEngine:getProfile(id) == ccexp.AudioEngine:getDefaultProfile()}\n"
        "ccexp.AudioEngine:stop(id) return unpack(r)";
    // Profile "7" admits one sound at a time; getProfile('7') finds it by name.
    const std::string playWithProfile =
        "local p = ccexp.AudioProfile:new() p.name = '7' p.maxInstances = 1\n"
        "local first = ccexp.AudioEngine:play2d(" +
        wav +
        ", false, 1, p)\n"
        "local second = ccexp.AudioEngine:play2d(" +
        wav +
        ", false, 1, p)\n"
        "local found = ccexp.AudioEngine:getProfile('7')\n"
        "local r = {first >= 0, second, found.name, found.maxInstances, found ~= p,\n"
        "           ccexp.AudioEngine:getProfile('none') == nil}\n"
        "ccexp.AudioEngine:stopAll() return unpack(r)";
    // In the row of profile fields, -1 wraps to 4294967295 as an unsigned 32-bit value, 3.9 is cut
    // to 3 and the text '5' reads as 5. A table given for a number stores 0, while a table given
    // for the name leaves the earlier 7 in place. In the last row the second play2d gives -1
    // because the profile's one place is taken.
    expectTable({
        {"return err(ccexp.AudioEngine.play2d, ccexp.AudioEngine)",
         "ccexp.AudioEngine:play2d has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(ccexp.AudioEngine.play2d, ccexp.AudioEngine, 'a', true, 1, nil, 5)",
         "ccexp.AudioEngine:play2d has wrong number of arguments: 5, was expecting 1\n "},
        {"return err(ccexp.AudioEngine.setFinishCallback, ccexp.AudioEngine, 1)",
         "ccexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(ccexp.AudioEngine.setFinishCallback, ccexp.AudioEngine, {}, print)",
         "invalid arguments in function 'lua_veng_audioengine_AudioEngine_setFinishCallback'"},
        {playWithDefaults.c_str(), "false, 1, true, true"},
        {"return ccexp.AudioEngine:play2d('no such file.wav'), ccexp.AudioEngine:getMaxAudioInstance()",
         "-1, 24"},
        {"return ccexp.AudioEngine:stopAll() == ccexp.AudioEngine", "true"},
        {"local p = ccexp.AudioProfile:new()\n"
         "local r = {p.name == '', p.maxInstances, p.minDelay}\n"
         "p.maxInstances = -1 r[#r + 1] = p.maxInstances\n"
         "p.maxInstances = 3.9 r[#r + 1] = p.maxInstances\n"
         "p.maxInstances = '5' r[#r + 1] = p.maxInstances\n"
         "p.maxInstances = {} r[#r + 1] = p.maxInstances\n"
         "p.minDelay = 0.25 r[#r + 1] = p.minDelay\n"
         "p.minDelay = 'x' r[#r + 1] = p.minDelay\n"
         "p.name = 7 r[#r + 1] = p.name\n"
         "p.name = {} r[#r + 1] = p.name\n"
         "return unpack(r)",
         "true, 0, 0, 4294967295, 3, 5, 0, 0.25, 0, 7, 7"},
        {playWithProfile.c_str(), "true, -1, 7, 1, true, true"},
    });
}

// A number is a sound's id and a string a profile's name, even a name that
// reads as a number: a profile named after another sound's id is found by
// the name alone.
TEST_F(AudioEngineTest, ProfilesAreFoundBySoundIdOrByName) {
    // Three sounds are set up: a plays with the profile 'shots', b with none, and c with a profile
    // whose name is a's id as text. If a were 0, getProfile(0) would have to find 'shots' and
    // getProfile('0') the profile of c.
    run("shots = ccexp.AudioProfile:new() shots.name = 'shots'\n"
        "a = ccexp.AudioEngine:play2d(" +
        quoted(_wav) +
        ", false, 1, shots)\n"
        "b = ccexp.AudioEngine:play2d(" +
        quoted(_wav) +
        ")\n"
        "local twin = ccexp.AudioProfile:new() twin.name = tostring(a)\n"
        "c = ccexp.AudioEngine:play2d(" +
        quoted(_wav) + ", false, 1, twin)");
    // Fatal on failure, since the rows below mean nothing unless the three sounds have real ids.
    ASSERT_EQ("true, true, true", run("return a >= 0, b >= 0, c >= 0"));
    expectTable({
        {"local p = ccexp.AudioEngine:getProfile(a) return tolua.type(p), p.name, p ~= shots",
         "ccexp.AudioProfile, shots, true"},
        {"return ccexp.AudioEngine:getProfile(b) == ccexp.AudioEngine:getDefaultProfile(), "
         "ccexp.AudioEngine:getProfile(c).name == tostring(a)",
         "true, true"},
        {"return ccexp.AudioEngine:getProfile('shots') == ccexp.AudioEngine:getProfile(a), "
         "ccexp.AudioEngine:getProfile(tostring(a)) == ccexp.AudioEngine:getProfile(c), "
         "ccexp.AudioEngine:getProfile('') == ccexp.AudioEngine:getDefaultProfile()",
         "true, true, true"},
        // A fraction reads as the id it truncates to.
        {"return ccexp.AudioEngine:getProfile(a + 0.5) == ccexp.AudioEngine:getProfile(a)", "true"},
        {"return ccexp.AudioEngine:getProfile(c + 1000), ccexp.AudioEngine:getProfile(-1), "
         "ccexp.AudioEngine:getProfile('none')",
         "nil, nil, nil"},
        {"return err(ccexp.AudioEngine.getProfile, ccexp.AudioEngine, {})",
         "ccexp.AudioEngine:getProfile has wrong number of arguments: 1, was expecting 1"},
        {"return err(ccexp.AudioEngine.getProfile, ccexp.AudioEngine, 'a', 1)",
         "ccexp.AudioEngine:getProfile has wrong number of arguments: 2, was expecting 1"},
    });
    // Stopping a removes the lookup by its id, but the profile stays known by name. Clearing shots
    // drops the script's own object, so the answer comes from the engine's profile.
    run("ccexp.AudioEngine:stop(a) shots = nil");
    EXPECT_EQ("nil, shots",
              run("return ccexp.AudioEngine:getProfile(a), ccexp.AudioEngine:getProfile('shots').name"));
}

// A sound's volume stays within 0 to 1, as set and as played with; what no
// number orders (NaN) is silence.
TEST_F(AudioEngineTest, VolumesStayWithinZeroToOne) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"-0.5", "0"}, {"0", "0"},         {"0.25", "0.25"},    {"1", "1"},
        {"1.5", "1"},  {"math.huge", "1"}, {"-math.huge", "0"}, {"0/0", "0"},
    };
    // Loops so that this sound is still there for setVolume() in every round.
    run("id = ccexp.AudioEngine:play2d(" + quoted(_wav) + ", true)");
    for (const auto& c : cases) {
        // A std::string is needed because the text below starts with two C strings joined by +.
        const std::string given(c.given);
        // The expected text holds the value twice, once for setVolume() and once for the volume
        // given to play2d(). For 1.5 it is "1, 1".
        EXPECT_EQ(std::string(c.kept) + ", " + c.kept,
                  run("ccexp.AudioEngine:setVolume(id, " + given +
                      ")\n"
                      "local played = ccexp.AudioEngine:play2d(" +
                      quoted(_wav) + ", false, " + given +
                      ")\n"
                      "local r = {ccexp.AudioEngine:getVolume(id), ccexp.AudioEngine:getVolume(played)}\n"
                      "ccexp.AudioEngine:stop(played) return unpack(r)"))
            << c.given;
    }
}

// end() frees the engine's profiles: a handle a script still holds becomes
// an invalid self, which reads nothing and takes no writes; the engine's next
// profiles are new ones.
TEST_F(AudioEngineTest, ProfilesHeldAcrossEndBecomeInvalid) {
    // Leaves three handles behind: d and named refer to profiles of the engine, mine to the
    // profile the script made itself.
    run("d = ccexp.AudioEngine:getDefaultProfile() d.maxInstances = 3\n"
        "local p = ccexp.AudioProfile:new() p.name = 'named'\n"
        "ccexp.AudioEngine:play2d(" +
        quoted(_wav) +
        ", false, 1, p)\n"
        "named = ccexp.AudioEngine:getProfile('named')\n"
        "mine = p");
    EXPECT_EQ("3, named", run("return d.maxInstances, named.name"));
    // end is a reserved word in Lua, so the function has to be reached by a string key.
    EXPECT_EQ("", run("ccexp.AudioEngine['end'](ccexp.AudioEngine)"));
    // The script's own profile keeps its name, while the engine no longer finds one called
    // 'named'. The new default profile has maxInstances 0 again, not the 3 written earlier. The
    // text built for the last row is a temporary that lives until this whole statement is done, so
    // its c_str() holds for the call.
    expectTable({
        {"return d.name, d.maxInstances, d.minDelay, named.name", "nil, nil, nil, nil"},
        {"d.name = 'written' d.maxInstances = 9 named.name = 'x' return d.name, named.maxInstances",
         "nil, nil"},
        {"return mine.name, ccexp.AudioEngine:getProfile('named')", "named, nil"},
        {"local fresh = ccexp.AudioEngine:getDefaultProfile()\n"
         "return fresh ~= d, fresh.maxInstances, fresh.name",
         "true, 0, "},
        // A profile argument that is an invalid self plays as none.
        {("return ccexp.AudioEngine:play2d(" + quoted(_wav) + ", false, 1, d) >= 0").c_str(), "true"},
    });
    run("d, named, mine = nil");
}

}  // namespace
