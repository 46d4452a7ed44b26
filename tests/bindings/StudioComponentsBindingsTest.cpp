// The editor components and the older editor readers of the studio module
// ("ccs") from Lua: the getters' defaults, the audio component playing its
// own file, the overloads and messages, and the readers' singletons.
#include <gtest/gtest.h>

#include "bindings/lua_module_entries.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/reader/EditorReaders.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LoopbackAudio.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Adds to LuaCallTest a work directory holding a small attribute file and real sound files, the
// studio module, and a way for scripts to read the engine's most recent recorded call. A row can
// therefore check both what a binding returned and which engine call, with which arguments, it led
// to.
class StudioComponentsBindingsTest : public bindings_test::LuaCallTest {
protected:
    // last() looks up the global recorded only when it is called, so it doesn't matter that SetUp
    // defines that global at its very end.
    StudioComponentsBindingsTest() : LuaCallTest("local function last() return recorded() end ") {}

    void SetUp() override {
        // One value for each getter, plus a list that fits none of them: getInt('list', 7) has to
        // fall back to its default of 7.
        work.write("attributes.json",
                   R"({"k": 3, "name": "hero", "speed": 2.5, "alive": true, "list": [1]})");
        // The audio component's files play for real (on OpenAL Soft's null output).
        for (const char* effect : {"hit.wav", "boom.wav"})
            loopback_audio::writeSine(work.path() + effect, 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // The music runs for 0.5 against 0.1 for the effects, so it is still playing when the
        // script asks isBackgroundMusicPlaying right after starting it.
        loopback_audio::writeSine(work.path() + "theme.ogg", 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        // The files are written by full path first, and then the directory becomes the work
        // directory, so scripts can name them simply as "hit.wav" or "attributes.json".
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        // A lambda without captures converts to the plain function pointer Lua expects; its return
        // value of 1 tells Lua how many results it pushed.
        lua_pushcfunction(L, [](lua_State* state) -> int {
            // Lua makes its own copy of the text, so the pointer needs to stay valid only for this
            // call.
            lua_pushstring(state, veng::CallRecorder::last().c_str());
            return 1;
        });
        // Setting the global pops the function, which leaves the stack as it was before the push.
        lua_setglobal(L, "recorded");
    }

    // Belongs to the fixture, so the sound files' directory object outlives the test body and
    // TearDown.
    test_support::TempDir work;
};

TEST_F(StudioComponentsBindingsTest, ComponentsCallTable) {
    // Values are converted on the way: setInt with 4.7 stores 4, and a string default given as the
    // number 1 comes back as "1". playEffect without arguments uses the component's own file and
    // loop flag, hence true in the recorded call, while naming 'boom.wav' on a new component
    // records false. The method end is reached as a['end'] because end is a Lua keyword.
    // ComRender:create takes no arguments or two, the node of the two may be nil, and one argument
    // alone is refused.
    expectTable({
        {"local a = ccs.ComAttribute:create() return a:parse('attributes.json'), a:getInt('k'), "
         "a:getString('name'), a:getFloat('speed'), a:getBool('alive'), a:getInt('list', 7)",
         "true, 3, hero, 2.5, true, 7"},
        {"local a = ccs.ComAttribute:create() return a:getInt('missing'), a:getInt('missing', 5), "
         "a:getString('missing', 1), a:getString('missing') == '', a:getBool('missing'), "
         "a:getFloat('missing')",
         "0, 5, 1, true, false, 0"},
        {"local a = ccs.ComAttribute:create() a:setInt('i', 4.7) a:setBool('b', true) a:setString('s', 'x') "
         "a:setFloat('f', 0.5) return a:getInt('i'), a:getBool('b'), a:getString('s'), a:getFloat('f')",
         "4, true, x, 0.5"},
        {"local a = ccs.ComAttribute:create() return err(a.getInt, a)",
         "ccs.ComAttribute:getInt has wrong number of arguments: 0, was expecting 1 \n"},
        {"local a = ccs.ComAttribute:create() return a:parse('missing.json'), err(a.getString, a, 'k', {})",
         "false, invalid arguments in function 'lua_veng_studio_ComAttribute_getString'"},
        // The audio component plays its own file through the simple audio engine.
        {"local a = ccs.ComAudio:create() a:setFile('hit.wav') a:setLoop(true) local id = a:playEffect() "
         "return id > 0, last(), a:getFile(), a:isLoop()",
         "true, SimpleAudioEngine::playEffect(\"hit.wav\", true), hit.wav, true"},
        {"local a = ccs.ComAudio:create() a:playEffect('boom.wav') return last()",
         "SimpleAudioEngine::playEffect(\"boom.wav\", false)"},
        {"local a = ccs.ComAudio:create() return err(a.playEffect, a, 1, 2, 3)",
         "ccs.ComAudio:playEffect has wrong number of arguments: 3, was expecting 0 \n"},
        {"local a = ccs.ComAudio:create() a:setFile('theme.ogg') a:playBackgroundMusic() "
         "local playing = a:isBackgroundMusicPlaying() a:stopBackgroundMusic(true) "
         "return playing, a:isBackgroundMusicPlaying(), err(a.stopBackgroundMusic, a, 1, 2)",
         "true, false, ccs.ComAudio:stopBackgroundMusic has wrong number of arguments: 2, was expecting 1 "
         "\n"},
        {"local a = ccs.ComAudio:create() a:setEffectsVolume(0.25) return a:getEffectsVolume(), "
         "rawequal(a['end'](a), a)",
         "0.25, true"},
        {"return tolua.type(ccs.ComAudio:createInstance()), tolua.type(ccs.ComAttribute:createInstance()), "
         "tolua.type(ccs.ComRender:createInstance()), tolua.type(ccs.ComController:createInstance()), "
         "tolua.type(ccs.ComController:new())",
         "ccs.ComAudio, ccs.ComAttribute, ccs.ComRender, ccs.ComController, ccs.ComController"},
        {"return err(ccs.ComRender.create, ccs.ComRender, cc.Node:create())",
         "ccs.ComRender:create has wrong number of arguments: 1, was expecting 0"},
        {"local n = cc.Node:create() local r = ccs.ComRender:create(n, 'r') "
         "return rawequal(r:getNode(), n), r:getName(), ccs.ComRender:create(nil, 'x'):getNode(), "
         "tolua.type(ccs.ComRender:create())",
         "true, r, nil, ccs.ComRender"},
    });
}

TEST_F(StudioComponentsBindingsTest, ReadersCallTable) {
    // rawequal shows that repeated getInstance calls give the same userdata, not just the same
    // object behind it. A scene file that yields no node still leaves its attach type on the
    // reader: 0 when omitted, 1 when passed. The two rows that destroy the singletons come last;
    // in them the old userdata is refused as self, and for the scene reader the next getInstance
    // gives a different one. destroyInstance on the GUI reader returns the class table, so calls
    // on it can be chained.
    expectTable({
        {"local g, s = ccs.GUIReader:getInstance(), ccs.SceneReader:getInstance() "
         "return rawequal(g, ccs.GUIReader:getInstance()), rawequal(s, ccs.SceneReader:getInstance()), "
         "tolua.type(g), tolua.type(s)",
         "true, true, ccs.GUIReader, ccs.SceneReader"},
        {"local called = false local s = ccs.SceneReader:getInstance() "
         "local r = s:setTarget(function() called = true end) return rawequal(r, s), last(), called",
         "true, SceneReader::setTarget(empty), false"},
        {"local s = ccs.SceneReader:getInstance() return err(s.setTarget, s)",
         "ccs.SceneReader:setTarget has wrong number of arguments: 0, was expecting 1 \n"},
        {"local s = ccs.SceneReader:getInstance() local n = s:createNodeWithSceneFile('s.json') "
         "return n, last(), s:getAttachComponentType()",
         "nil, SceneReader::createNodeWithSceneFile(\"s.json\", 0), 0"},
        {"local s = ccs.SceneReader:getInstance() s:createNodeWithSceneFile('s.json', 1) "
         "return s:getAttachComponentType(), err(s.createNodeWithSceneFile, s, {})",
         "1, invalid arguments in function 'lua_veng_studio_SceneReader_createNodeWithSceneFile'"},
        {"return ccs.SceneReader:sceneReaderVersion(), ccs.SceneReader:getInstance():getNodeByTag(3)",
         "1.2.0.0, nil"},
        {"local g = ccs.GUIReader:getInstance() g:setFilePath('ui/') "
         "return g:widgetFromJsonFile('missing.json'), g:getFilePath(), g:getVersionInteger('1.2.3.4'), "
         "g:widgetFromBinaryFile('a.csb')",
         "nil, ui/, 1234, nil"},
        // Destroyed singletons cut loose the userdata scripts still hold.
        {"local s = ccs.SceneReader:getInstance() ccs.SceneReader:destroyInstance() "
         "return err(s.getAttachComponentType, s), rawequal(s, ccs.SceneReader:getInstance())",
         "invalid 'self' in function 'lua_veng_studio_SceneReader_getAttachComponentType', false"},
        {"local g = ccs.GUIReader:getInstance() local r = ccs.GUIReader:destroyInstance() "
         "return rawequal(r, ccs.GUIReader), err(g.getFilePath, g)",
         "true, invalid 'self' in function 'lua_veng_studio_GUIReader_getFilePath'"},
    });
}

}  // namespace
