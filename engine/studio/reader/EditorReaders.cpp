/*
 * Turns UI files into widget trees: the file is found, read and parsed, then a recursive walk
 * makes each widget, applies its custom options and adds its children. Custom classes must be
 * registered before the load, as the walk looks them up by class name for each widget. The version
 * text is folded into one number by weights. The scene reader keeps the settings it is given, and
 * its node calls return null.
 */
#include "engine/studio/reader/EditorReaders.h"

#include <cstdlib>

#include "engine/2d/Node.h"
#include "engine/base/CallObserver.h"
#include "engine/base/CheckedNarrowing.h"
#include "engine/base/JsonDocument.h"
#include "engine/base/RefPtr.h"
#include "engine/studio/ObjectFactory.h"
#include "engine/base/PlainSingleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Widget.h"

namespace veng {

namespace {

GUIReader* s_guiReader = nullptr;

// Deeper than any UI file nests: refused while parsing, before a widget is
// made, as the walk recurses once per widget and a custom class's options
// are written out recursively.
constexpr unsigned kMaxNesting = 256;

}  // namespace

GUIReader* GUIReader::getInstance() {
    if (!s_guiReader) s_guiReader = new GUIReader();
    return s_guiReader;
}

void GUIReader::destroyInstance() {
    GUIReader* reader = s_guiReader;
    // Cleared before the release, so code that runs during it and asks for the instance gets a new
    // reader rather than the one going away.
    s_guiReader = nullptr;
    safeRelease(reader);
}

GUIReader::~GUIReader() {
    // Covers a reader whose last reference is dropped elsewhere. The comparison keeps an old
    // reader from clearing the pointer to a newer one.
    if (s_guiReader == this) s_guiReader = nullptr;
}

ui::Widget* GUIReader::widgetFromJsonFile(const char* fileName) {
    noteCall("GUIReader::widgetFromJsonFile", fileName);
    if (!fileName) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    if (path.empty()) return nullptr;
    const std::string content = files->getStringFromFile(path);
    rapidjson::Document document;
    if (!parseJsonDocument(document, content, kMaxNesting)) return nullptr;
    return widgetFromJson(document);
}

// A failed entry gives null and its children are not visited, so an unknown class drops its whole
// subtree while its siblings still load.
ui::Widget* GUIReader::widgetFromJson(const rapidjson::Value& entry) {
    if (!entry.IsObject()) return nullptr;
    auto named = entry.FindMember("classname");
    if (named == entry.MemberEnd() || !named->value.IsString()) return nullptr;
    const std::string className = named->value.GetString();
    auto* widget = dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(className));
    if (!widget) return nullptr;
    // Held while scripts apply the options and the children are made.
    const RefPtr<ui::Widget> held(widget);
    auto reader = _customObjects.find(className);
    auto callback = _customCallbacks.find(className);
    // A class registered with a null object is treated as not custom: its options are skipped, but
    // the widget and its children are still made.
    if (reader != _customObjects.end() && callback != _customCallbacks.end() && reader->second) {
        // Stands in for a missing "options" member, so the handler gets an empty object to look
        // in. Options that are present are passed as they are, whatever their JSON type.
        static const rapidjson::Value kNoOptions(rapidjson::kObjectType);
        auto options = entry.FindMember("options");
        // Held for the call: its handler may register another reader.
        const RefPtr<Ref> object = reader->second;
        const ParseCallback parse = callback->second;
        (object.get()->*parse)(className, widget, options != entry.MemberEnd() ? options->value : kNoOptions);
    }
    auto children = entry.FindMember("children");
    if (children != entry.MemberEnd() && children->value.IsArray()) {
        for (const rapidjson::Value& item : children->value.GetArray()) {
            if (ui::Widget* child = widgetFromJson(item)) widget->addChild(child);
        }
    }
    return widget;
}

void GUIReader::registerCustomClass(const std::string& className, Ref* object, ParseCallback callback) {
    _customObjects[className] = object;
    _customCallbacks[className] = callback;
}

ui::Widget* GUIReader::widgetFromBinaryFile(const char* fileName) {
    noteCall("GUIReader::widgetFromBinaryFile", fileName);
    return nullptr;
}

// Four whole numbers joined by dots, nothing after them; anything else is 0.
// A part or a sum too large for an int gives its nearest end.
int GUIReader::getVersionInteger(const char* str) {
    if (!str) return 0;
    static const double kWeights[4] = {1000, 100, 10, 1};
    double version = 0;
    const char* at = str;
    for (int part = 0; part < 4; ++part) {
        // The first part has no dot before it; for the others the test also steps past the dot.
        // "1.2.0" meets the end of the text here and gives 0.
        if (part > 0 && *at++ != '.') return 0;
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        // strtol leaves the end at the start when it finds no number, as between the dots of
        // "1..0.0".
        if (end == at) return 0;
        // Summed as a double, because a large part times its weight could overflow an integer
        // before the result is clamped.
        version += static_cast<double>(value) * kWeights[part];
        at = end;
    }
    return *at == '\0' ? saturated<int>(version) : 0;
}

SceneReader* SceneReader::getInstance() { return PlainSingleton<SceneReader>::get(); }

void SceneReader::destroyInstance() { PlainSingleton<SceneReader>::destroy(); }

const char* SceneReader::sceneReaderVersion() { return "1.2.0.0"; }

void SceneReader::setTarget(const std::function<void(Ref*, void*)>& selector) {
    noteCall("SceneReader::setTarget", selector);
    _target = selector;
}

Node* SceneReader::createNodeWithSceneFile(const std::string& fileName, AttachComponentType attachComponent) {
    noteCall("SceneReader::createNodeWithSceneFile", fileName, static_cast<int>(attachComponent));
    // Stored even though no node is made, so getAttachComponentType reports the type of the latest
    // call.
    _attachComponent = attachComponent;
    return nullptr;
}

Node* SceneReader::getNodeByTag(int tag) {
    noteCall("SceneReader::getNodeByTag", tag);
    return nullptr;
}

}  // namespace veng
