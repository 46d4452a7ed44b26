// The older editor-file readers, both one instance per process: GUIReader
// builds widget trees from UI files (reference counted), SceneReader node
// trees with components from scene files (not reference counted; scripts
// holding it when destroyInstance runs are cut loose).
//
// A UI file is JSON of this library's own shape:
//     {"classname": "Layout", "options": {...}, "children": [{...}, ...]}
// Each widget is made by class name through the object factory; a class
// registered as custom has its parse callback called with the widget and its
// "options" value.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Node;

namespace ui {
class Widget;
}

class GUIReader : public Ref {
public:
    static GUIReader* getInstance();
    static void destroyInstance();

    ~GUIReader() override;

    void setFilePath(const std::string& filePath) { _filePath = filePath; }
    const std::string& getFilePath() const { return _filePath; }
    // The widget tree of the file; null when it does not load.
    virtual ui::Widget* widgetFromJsonFile(const char* fileName);
    // The binary UI format is not read: null.
    virtual ui::Widget* widgetFromBinaryFile(const char* fileName);
    // "a.b.c.d" as a*1000 + b*100 + c*10 + d; 0 for anything else.
    int getVersionInteger(const char* str);

    // A method of a custom class's reader that applies a widget's options.
    using ParseCallback = void (Ref::*)(const std::string& className, Ref* widget,
                                        const rapidjson::Value& options);
    // The reader object (retained while registered) and its parse method
    // for the class name, replacing earlier ones.
    void registerCustomClass(const std::string& className, Ref* object, ParseCallback callback);

private:
    GUIReader() = default;
    ui::Widget* widgetFromJson(const rapidjson::Value& entry);

    std::string _filePath;
    std::map<std::string, RefPtr<Ref>> _customObjects;
    std::map<std::string, ParseCallback> _customCallbacks;
};

class SceneReader {
public:
    enum AttachComponentType : int {
        ATTACH_EMPTY_NODE,
        ATTACH_RENDER_NODE,
        ATTACH_DEFAULT = ATTACH_EMPTY_NODE
    };

    static SceneReader* getInstance();
    static void destroyInstance();
    static const char* sceneReaderVersion();

    virtual ~SceneReader() = default;

    // Called for every object a scene file makes; an empty function clears it.
    void setTarget(const std::function<void(Ref*, void*)>& selector);
    virtual Node* createNodeWithSceneFile(const std::string& fileName,
                                          AttachComponentType attachComponent = ATTACH_EMPTY_NODE);
    AttachComponentType getAttachComponentType() const { return _attachComponent; }
    virtual Node* getNodeByTag(int tag);

private:
    template <class T>
    friend class PlainSingleton;
    SceneReader() = default;

    std::function<void(Ref*, void*)> _target;
    AttachComponentType _attachComponent = ATTACH_EMPTY_NODE;
};

}  // namespace veng
