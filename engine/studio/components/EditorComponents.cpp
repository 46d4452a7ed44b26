/*
 * Implements four node components that share one creation path. The attribute store fills a
 * key/value map from the top level of a JSON file and converts values when they are read. The
 * audio component forwards to the process-wide audio engine and keeps a file path and loop flag of
 * its own for the calls that name no file. The render component holds a retained node.
 */
#include "engine/studio/components/EditorComponents.h"

#include <rapidjson/document.h>

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/JsonDocument.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// The new object starts with one reference, which autorelease hands to the pool; a caller that
// wants to keep the component must retain it or attach it to something that does.
template <class T>
T* createComponent() {
    auto* component = new T();
    component->init();
    component->autorelease();
    return component;
}

SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }

}  // namespace

ComAttribute* ComAttribute::create() { return createComponent<ComAttribute>(); }

Ref* ComAttribute::createInstance() { return create(); }

int ComAttribute::getInt(const std::string& key, int def) const {
    // Looked up with find rather than the map's operator[], which would insert an empty value for
    // a missing key and could not be used in a const method. The other getters do the same.
    auto found = _dict.find(key);
    return found == _dict.end() ? def : found->second.asInt();
}

float ComAttribute::getFloat(const std::string& key, float def) const {
    auto found = _dict.find(key);
    return found == _dict.end() ? def : found->second.asFloat();
}

bool ComAttribute::getBool(const std::string& key, bool def) const {
    auto found = _dict.find(key);
    return found == _dict.end() ? def : found->second.asBool();
}

std::string ComAttribute::getString(const std::string& key, const std::string& def) const {
    auto found = _dict.find(key);
    return found == _dict.end() ? def : found->second.asString();
}

// Merges into the map: keys already present are overwritten, and the others stay. Each failure
// returns before the first write, so a false result leaves the map as it was.
bool ComAttribute::parse(const std::string& jsonFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(jsonFile);
    if (path.empty()) return false;
    const std::string content = files->getStringFromFile(path);
    // Its nesting is not bounded: only the top level is read.
    rapidjson::Document document;
    if (!parseJsonDocument(document, content) || !document.IsObject()) return false;
    for (const auto& member : document.GetObject()) {
        const std::string key = member.name.GetString();
        const rapidjson::Value& value = member.value;
        // The integer test must come before the general number test, which integers pass too. So 3
        // is stored as an int, while 2.5 and 3000000000, which does not fit an int, are stored as
        // doubles. Nulls, arrays and nested objects match no branch and leave an earlier value of
        // the key in place.
        if (value.IsInt())
            _dict[key] = Value(value.GetInt());
        else if (value.IsNumber())
            _dict[key] = Value(value.GetDouble());
        else if (value.IsString())
            _dict[key] = Value(std::string(value.GetString(), value.GetStringLength()));
        else if (value.IsBool())
            _dict[key] = Value(value.GetBool());
    }
    return true;
}

ComAudio* ComAudio::create() { return createComponent<ComAudio>(); }

Ref* ComAudio::createInstance() { return create(); }

// Called on the class, not through audio(), so ending does not first ask for an instance.
void ComAudio::end() { SimpleAudioEngine::end(); }

void ComAudio::preloadBackgroundMusic(const char* filePath) {
    audio()->preloadBackgroundMusic(filePath);
    // Remembers the path for the play calls without arguments. Playing a given path does not do
    // this, so after preloading one file and playing another, a bare play goes back to the
    // preloaded one.
    setFile(filePath);
}

void ComAudio::playBackgroundMusic(const char* filePath, bool loop) {
    audio()->playBackgroundMusic(filePath, loop);
}

void ComAudio::playBackgroundMusic(const char* filePath) { audio()->playBackgroundMusic(filePath); }

void ComAudio::playBackgroundMusic() { audio()->playBackgroundMusic(_filePath.c_str(), _loop); }

void ComAudio::stopBackgroundMusic(bool releaseData) { audio()->stopBackgroundMusic(releaseData); }

void ComAudio::stopBackgroundMusic() { audio()->stopBackgroundMusic(); }

void ComAudio::pauseBackgroundMusic() { audio()->pauseBackgroundMusic(); }

void ComAudio::resumeBackgroundMusic() { audio()->resumeBackgroundMusic(); }

void ComAudio::rewindBackgroundMusic() { audio()->rewindBackgroundMusic(); }

bool ComAudio::willPlayBackgroundMusic() { return audio()->willPlayBackgroundMusic(); }

bool ComAudio::isBackgroundMusicPlaying() { return audio()->isBackgroundMusicPlaying(); }

float ComAudio::getBackgroundMusicVolume() { return audio()->getBackgroundMusicVolume(); }

void ComAudio::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

float ComAudio::getEffectsVolume() { return audio()->getEffectsVolume(); }

void ComAudio::setEffectsVolume(float volume) { audio()->setEffectsVolume(volume); }

unsigned int ComAudio::playEffect(const char* filePath, bool loop) {
    return audio()->playEffect(filePath, loop);
}

unsigned int ComAudio::playEffect(const char* filePath) { return audio()->playEffect(filePath); }

unsigned int ComAudio::playEffect() { return audio()->playEffect(_filePath.c_str(), _loop); }

void ComAudio::pauseEffect(unsigned int soundId) { audio()->pauseEffect(soundId); }

void ComAudio::pauseAllEffects() { audio()->pauseAllEffects(); }

void ComAudio::resumeEffect(unsigned int soundId) { audio()->resumeEffect(soundId); }

void ComAudio::resumeAllEffects() { audio()->resumeAllEffects(); }

void ComAudio::stopEffect(unsigned int soundId) { audio()->stopEffect(soundId); }

void ComAudio::stopAllEffects() { audio()->stopAllEffects(); }

void ComAudio::preloadEffect(const char* filePath) {
    audio()->preloadEffect(filePath);
    // Effects and background music share the one stored path: preloading an effect after some
    // music makes the bare playBackgroundMusic name the effect's file.
    setFile(filePath);
}

void ComAudio::unloadEffect(const char* filePath) { audio()->unloadEffect(filePath); }

ComController* ComController::create() { return createComponent<ComController>(); }

Ref* ComController::createInstance() { return create(); }

ComRender* ComRender::create() { return createComponent<ComRender>(); }

ComRender* ComRender::create(Node* node, const char* comName) {
    ComRender* component = create();
    component->setNode(node);
    // A null name becomes an empty one, since a std::string cannot be built from a null pointer.
    component->setName(comName ? comName : "");
    return component;
}

Ref* ComRender::createInstance() { return create(); }

void ComRender::setNode(Node* node) { _render = node; }

}  // namespace veng
