// The components that editor scenes attach to their nodes: a key/value
// store read from JSON (ComAttribute), a node's sound played through the
// simple audio engine (ComAudio), a controller (ComController) and a
// component that carries a node (ComRender).
#pragma once

#include <string>

#include "engine/2d/Component.h"
#include "engine/2d/Node.h"
#include "engine/base/Value.h"

namespace veng {

class Node;

class ComAttribute : public Component {
public:
    static ComAttribute* create();
    // A new component of this class, as the object factory makes it.
    static Ref* createInstance();

    void setInt(const std::string& key, int value) { _dict[key] = Value(value); }
    void setFloat(const std::string& key, float value) { _dict[key] = Value(value); }
    void setBool(const std::string& key, bool value) { _dict[key] = Value(value); }
    void setString(const std::string& key, const std::string& value) { _dict[key] = Value(value); }
    // The stored value of the key, converted, or the default.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    bool getBool(const std::string& key, bool def = false) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    // Adds the members of the JSON object in the file (numbers, texts and
    // booleans); false when the file is missing or holds no object.
    virtual bool parse(const std::string& jsonFile);

private:
    ValueMap _dict;
};

class ComAudio : public Component {
public:
    static ComAudio* create();
    static Ref* createInstance();

    void setFile(const char* filePath) { _filePath = filePath ? filePath : ""; }
    const char* getFile() const { return _filePath.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool isLoop() const { return _loop; }

    // Forwarded to the simple audio engine; without a path the component's
    // own file and loop flag are used.
    void end();
    void preloadBackgroundMusic(const char* filePath);
    void playBackgroundMusic(const char* filePath, bool loop);
    void playBackgroundMusic(const char* filePath);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* filePath, bool loop);
    unsigned int playEffect(const char* filePath);
    unsigned int playEffect();
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* filePath);
    void unloadEffect(const char* filePath);

private:
    std::string _filePath;
    bool _loop = false;
};

class ComController : public Component {
public:
    static ComController* create();
    static Ref* createInstance();
};

class ComRender : public Component {
public:
    static ComRender* create();
    static ComRender* create(Node* node, const char* comName);
    static Ref* createInstance();

    // Kept, retained.
    virtual void setNode(Node* node);
    Node* getNode() const { return _render; }

private:
    RefPtr<Node> _render;
};

}  // namespace veng
