// JSON that comes from outside (editor files, skeleton files, component
// attributes), read into a document without recursion per nesting level: a
// file of a few hundred thousand nested brackets cannot overflow the stack.
#pragma once

#include <limits>
#include <string>

#include <rapidjson/fwd.h>

namespace veng {

// No bound on nesting, for readers that walk their document without recursion.
constexpr unsigned kJsonAnyDepth = std::numeric_limits<unsigned>::max();

// Parses `text` into `document`. False, with the document null, when the text
// is not one JSON value or opens more than `maxDepth` arrays and objects
// inside one another; the parse stops at the first level too deep.
bool parseJsonDocument(rapidjson::Document& document, const std::string& text,
                       unsigned maxDepth = kJsonAnyDepth);

}  // namespace veng
