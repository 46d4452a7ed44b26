// The loader of node trees and timeline actions from editor files. Not
// reference counted: scripts may make their own ("new", owned by Lua) or use
// the one instance, destroyed by destroyInstance (scripts holding it are
// told, so their userdata is cut loose).
//
// A node file is JSON of this library's own shape:
//     {"class": "Node", "name": "root", "tag": 1, "actionTag": 7,
//      "children": [{"class": "Sprite", "name": "hero"}, ...]}
// "class" is Node, Sprite or Layer (Node when left out). "actionTag" gives
// the node an ActionTimelineData of that tag as its user object: the node
// the timelines of that tag drive (ActionTimeline.h). Timeline files are
// those of ActionTimelineCache. The binary editor format is not read: its
// loaders give null.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace veng {

class ActionTimeline;
class Node;
class Ref;

namespace ui {
class Widget;
}

class CSLoader {
public:
    static CSLoader* getInstance();
    static void destroyInstance();

    // The tree of the file, null when it does not load. With a callback,
    // every node made is handed to it as it is made, the root first.
    static Node* createNode(const std::string& filename);
    static Node* createNode(const std::string& filename, const std::function<void(Ref*)>& callback);
    // A new timeline action of the file, null when it does not load.
    static ActionTimeline* createTimeline(const std::string& filename);

    CSLoader() = default;
    virtual ~CSLoader() = default;

    virtual void init();

    virtual Node* createNodeFromJson(const std::string& filename);
    virtual Node* loadNodeWithFile(const std::string& fileName);
    // The tree the text describes.
    virtual Node* loadNodeWithContent(const std::string& content);
    virtual Node* createNodeWithFlatBuffersFile(const std::string& filename);
    virtual Node* createNodeWithFlatBuffersForSimulator(const std::string& filename);

    // Editor callbacks are bound by name in the binary format only: nothing
    // is bound here.
    virtual bool bindCallback(const std::string& callbackName, const std::string& callbackType,
                              ui::Widget* sender, Node* handler);

    void setRecordJsonPath(bool record) { _recordJsonPath = record; }
    bool isRecordJsonPath() const { return _recordJsonPath; }
    void setJsonPath(std::string jsonPath) { _jsonPath = std::move(jsonPath); }
    std::string getJsonPath() const { return _jsonPath; }

private:
    bool _recordJsonPath = true;
    std::string _jsonPath;
};

}  // namespace veng
