/*
 * Builds a node tree from an editor's JSON, given as a file or as text. The file calls resolve the
 * name and pass the text on to one shared reader, which parses it with a nesting limit and then
 * walks it recursively, a call per node. A tree comes back whole or not at all: one bad entry
 * makes each level above it return null. Timelines are left to the timeline cache, and the
 * FlatBuffers and callback-binding calls only report failure.
 */
#include "engine/studio/CSLoader.h"

#include <map>
#include <utility>

#include <rapidjson/document.h>

#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CheckedNarrowing.h"
#include "engine/base/JsonDocument.h"
#include "engine/base/PlainSingleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"

namespace veng {

namespace {

using Json = rapidjson::Value;
using NodeCallback = std::function<void(Ref*)>;

// Deeper than any editor file nests: refused while parsing, before a node is
// made, as the walk below recurses once per node.
constexpr unsigned kMaxNesting = 256;

// The node the entry describes with its children, autoreleased; null when
// any part of it is not a node entry.
Node* readNode(const Json& entry, const NodeCallback& callback) {
    // Built once, on first use. The spelled-out return type is needed where `create` returns a
    // derived pointer, as the map stores functions returning `Node*`. A class name not listed here
    // fails the whole tree.
    static const std::map<std::string, Node* (*)()> kinds = {
        {"Node", [] { return Node::create(); }},
        {"Sprite", []() -> Node* { return Sprite::create(); }},
        {"Layer", []() -> Node* { return Layer::create(); }},
    };
    if (!entry.IsObject()) return nullptr;
    std::string kind = "Node";
    auto named = entry.FindMember("class");
    if (named != entry.MemberEnd()) {
        if (!named->value.IsString()) return nullptr;
        kind = named->value.GetString();
    }
    auto maker = kinds.find(kind);
    if (maker == kinds.end()) return nullptr;
    Node* node = maker->second();
    auto name = entry.FindMember("name");
    // A name or tag of the wrong type is skipped and the node kept, whereas a wrong `class` or
    // `children` rejects the entry.
    if (name != entry.MemberEnd() && name->value.IsString()) node->setName(name->value.GetString());
    auto tag = entry.FindMember("tag");
    if (tag != entry.MemberEnd() && tag->value.IsInt()) node->setTag(tag->value.GetInt());
    // Read as a timeline file reads a timeline's, so the two meet whatever
    // number the editor wrote.
    auto actionTag = entry.FindMember("actionTag");
    if (actionTag != entry.MemberEnd() && actionTag->value.IsNumber())
        node->setUserObject(ActionTimelineData::create(saturated<int>(actionTag->value.GetDouble())));
    // Runs before the children are read, so parents are heard before their children. The node
    // already has its name, tag and action tag, but no parent or children yet. It may be called
    // for nodes of a tree that fails later.
    if (callback) callback(node);
    auto children = entry.FindMember("children");
    if (children == entry.MemberEnd()) return node;
    if (!children->value.IsArray()) return nullptr;
    for (const Json& item : children->value.GetArray()) {
        Node* child = readNode(item, callback);
        if (!child) return nullptr;
        // A child is attached once its own subtree is complete: for A holding B holding C, the
        // callback hears A, B, C, while C joins B before B joins A.
        node->addChild(child);
    }
    return node;
}

Node* readNodeText(const std::string& content, const NodeCallback& callback) {
    rapidjson::Document document;
    if (!parseJsonDocument(document, content, kMaxNesting)) return nullptr;
    return readNode(document, callback);
}

Node* readNodeFile(const std::string& filename, const NodeCallback& callback) {
    FileUtils* files = FileUtils::getInstance();
    // An empty path means that the file was not found.
    const std::string path = files->fullPathForFilename(filename);
    if (path.empty()) return nullptr;
    return readNodeText(files->getStringFromFile(path), callback);
}

}  // namespace

CSLoader* CSLoader::getInstance() { return PlainSingleton<CSLoader>::get(); }

void CSLoader::destroyInstance() { PlainSingleton<CSLoader>::destroy(); }

// The null pointer becomes an empty function, which the reader tests for and skips.
Node* CSLoader::createNode(const std::string& filename) { return readNodeFile(filename, nullptr); }

Node* CSLoader::createNode(const std::string& filename, const std::function<void(Ref*)>& callback) {
    return readNodeFile(filename, callback);
}

ActionTimeline* CSLoader::createTimeline(const std::string& filename) {
    return ActionTimelineCache::createAction(filename);
}

void CSLoader::init() {}

Node* CSLoader::createNodeFromJson(const std::string& filename) { return readNodeFile(filename, nullptr); }

Node* CSLoader::loadNodeWithFile(const std::string& fileName) { return readNodeFile(fileName, nullptr); }

Node* CSLoader::loadNodeWithContent(const std::string& content) { return readNodeText(content, nullptr); }

// Does not look at the file; the caller sees the same null as from a failed load.
Node* CSLoader::createNodeWithFlatBuffersFile(const std::string&) { return nullptr; }

Node* CSLoader::createNodeWithFlatBuffersForSimulator(const std::string&) { return nullptr; }

// False tells the caller that nothing was bound.
bool CSLoader::bindCallback(const std::string&, const std::string&, ui::Widget*, Node*) { return false; }

}  // namespace veng
