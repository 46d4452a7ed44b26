/*
 * Turns XML property list text into trees of Value and a map back into text. Reading parses the
 * text into a tinyxml2 document, checks its depth, finds the root value and lets readValue,
 * readDict and readArray call one another down the tree. Writing mirrors this with writeValue and
 * writeDict, which build a document that is then printed. The Value trees hold their own data, so
 * the document lives only for the length of one call.
 */
#include "engine/platform/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "engine/base/CheckedNarrowing.h"
#include "engine/platform/XmlText.h"

namespace veng {
namespace plist {

namespace {

using tinyxml2::XMLElement;

// Depth of an element's subtree; the reader refuses documents deeper than
// kMaxDepth before it recurses, so the recursion below stays bounded.
bool withinDepth(const XMLElement* element, int depth) {
    // Tested before the children are visited, so this walk itself stops one level past the limit.
    // The outermost element counts as depth 1, so with a <plist> wrapper the top dict is already
    // at depth 2.
    if (depth > kMaxDepth) return false;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (!withinDepth(child, depth + 1)) return false;
    return true;
}

bool readValue(const XMLElement* element, Value* out);

// Walks the children as key and value pairs: the element right after a <key> is its value. An
// element standing where a key is expected is stepped over.
ValueMap readDict(const XMLElement* dict) {
    ValueMap map;
    const XMLElement* child = dict->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) {
            child = child->NextSiblingElement();
            continue;
        }
        const char* key = child->GetText();
        const XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) break;
        Value value;
        // A value of an unknown kind is dropped together with its key:
        // <key>a</key><date/><key>b</key><true/> gives only b. An empty <key/> has null text and
        // becomes the key "", and a repeated key keeps its last value.
        if (readValue(valueElement, &value)) map[key ? key : ""] = std::move(value);
        child = valueElement->NextSiblingElement();
    }
    return map;
}

// Unreadable items leave no gap, so later ones move up: integer 1, date, integer 2 gives a vector
// of two.
ValueVector readArray(const XMLElement* array) {
    ValueVector vector;
    for (const XMLElement* child = array->FirstChildElement(); child; child = child->NextSiblingElement()) {
        Value value;
        if (readValue(child, &value)) vector.push_back(std::move(value));
    }
    return vector;
}

// Chooses by element name and leaves `out` untouched when it answers false. GetText is null for an
// empty element, which then reads as "", 0 or 0.0. Numbers are parsed as far as they go, so an
// integer of "12abc" reads as 12.
bool readValue(const XMLElement* element, Value* out) {
    const char* name = element->Name();
    const char* text = element->GetText();
    if (std::strcmp(name, "dict") == 0)
        *out = Value(readDict(element));
    else if (std::strcmp(name, "array") == 0)
        *out = Value(readArray(element));
    else if (std::strcmp(name, "string") == 0)
        *out = Value(std::string(text ? text : ""));
    else if (std::strcmp(name, "integer") == 0)
        *out = Value(text ? saturated<int>(std::strtol(text, nullptr, 10)) : 0);
    else if (std::strcmp(name, "real") == 0)
        *out = Value(text ? std::strtod(text, nullptr) : 0.0);
    else if (std::strcmp(name, "true") == 0)
        *out = Value(true);
    else if (std::strcmp(name, "false") == 0)
        *out = Value(false);
    else
        return false;
    return true;
}

// The root value element: the first element inside <plist>, or the root
// itself when the document has no <plist> wrapper.
const XMLElement* rootValue(tinyxml2::XMLDocument& doc, const char* text, size_t length) {
    // The element returned belongs to `doc`, so the caller must keep the document alive while it
    // reads.
    if (!text || length == 0 || doc.Parse(text, length) != tinyxml2::XML_SUCCESS) return nullptr;
    const XMLElement* root = doc.RootElement();
    if (!root || !withinDepth(root, 1)) return nullptr;
    if (std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    return root;
}

void writeValue(tinyxml2::XMLDocument& doc, XMLElement* parent, const Value& value);

// An element of the document (made with entity processing off) holding `text`.
void insertText(XMLElement* parent, const char* name, const std::string& text) {
    // SetText copies the characters into the document, so this buffer may die with the call.
    std::string buffer;
    parent->InsertNewChildElement(name)->SetText(xml::escaped(text, false, buffer));
}

void writeDict(tinyxml2::XMLDocument& doc, XMLElement* parent, const ValueMap& map) {
    XMLElement* dict = parent->InsertNewChildElement("dict");
    for (const auto& entry : map) {
        insertText(dict, "key", entry.first);
        writeValue(doc, dict, entry.second);
    }
}

// Adds at most one element under `parent`. Bytes are written as integers and floats as reals, so
// the narrower type is not kept in the file.
void writeValue(tinyxml2::XMLDocument& doc, XMLElement* parent, const Value& value) {
    switch (value.getType()) {
        case Value::Type::MAP:
            writeDict(doc, parent, value.asValueMap());
            break;
        case Value::Type::VECTOR: {
            XMLElement* array = parent->InsertNewChildElement("array");
            for (const Value& item : value.asValueVector()) writeValue(doc, array, item);
            break;
        }
        case Value::Type::BOOLEAN:
            // The element's name is the whole value; it has no text.
            parent->InsertNewChildElement(value.asBool() ? "true" : "false");
            break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            parent->InsertNewChildElement("integer")->SetText(value.asInt());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: {
            char buffer[40];
            // Seventeen significant digits bring the same double back: 0.1 is written as
            // 0.10000000000000001. The longest such text takes 24 characters, well within the
            // buffer.
            std::snprintf(buffer, sizeof buffer, "%.17g", value.asDouble());
            parent->InsertNewChildElement("real")->SetText(buffer);
            break;
        }
        case Value::Type::STRING:
            insertText(parent, "string", value.asString());
            break;
        default:  // nothing a property list holds
            break;
    }
}

}  // namespace

ValueMap readMap(const char* text, size_t length) {
    tinyxml2::XMLDocument doc;
    const XMLElement* root = rootValue(doc, text, length);
    // A root of another kind gives the same empty map as a malformed text or an empty dict, so
    // callers cannot tell these apart.
    if (!root || std::strcmp(root->Name(), "dict") != 0) return ValueMap();
    return readDict(root);
}

ValueVector readVector(const char* text, size_t length) {
    tinyxml2::XMLDocument doc;
    const XMLElement* root = rootValue(doc, text, length);
    if (!root || std::strcmp(root->Name(), "array") != 0) return ValueVector();
    return readArray(root);
}

std::string writeMap(const ValueMap& map) {
    tinyxml2::XMLDocument doc(false);  // holds escaped texts
    // Nodes print in the order they are inserted: the declaration has to come first, then the
    // DOCTYPE, then the root.
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    doc.InsertEndChild(
        doc.NewUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    XMLElement* root = doc.NewElement("plist");
    root->SetAttribute("version", "1.0");
    doc.InsertEndChild(root);
    writeDict(doc, root, map);
    return xml::printed(doc);
}

}  // namespace plist
}  // namespace veng
