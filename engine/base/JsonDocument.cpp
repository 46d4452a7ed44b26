#include "engine/base/JsonDocument.h"

// The standard headers rapidjson includes, ahead of it, so the region below
// declares rapidjson's own functions only.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

// rapidjson 1.1.0's stack adds to its null pointer before its first
// allocation (internal/stack.h, Reserve), which clang's undefined-behaviour
// check stops at; the sum is only compared, never used. The parser and the
// document's builder are instantiated in this file alone, so that one check is
// turned off for rapidjson's functions here.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

namespace veng {

namespace {

// Hands the parser's events on to the document, counting the arrays and
// objects open; refuses the one that would be one too many.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& document, unsigned maxDepth)
        : _document(document), _maxDepth(maxDepth) {}

    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned i) { return _document.Uint(i); }
    bool Int64(int64_t i) { return _document.Int64(i); }
    bool Uint64(uint64_t i) { return _document.Uint64(i); }
    bool Double(double d) { return _document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return _document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --_depth;
        return _document.EndObject(members);
    }
    bool StartArray() { return enter() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --_depth;
        return _document.EndArray(elements);
    }

private:
    bool enter() { return _depth++ < _maxDepth; }

    rapidjson::Document& _document;
    unsigned _maxDepth;
    unsigned _depth = 0;
};

}  // namespace

bool parseJsonDocument(rapidjson::Document& document, const std::string& text, unsigned maxDepth) {
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler(target, maxDepth);
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::Reader reader;
        // Iterative: the parser keeps its own stack on the heap instead of
        // recursing once per level.
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(input, handler).IsError();
        return parsed;
    };
    document.Populate(generate);
    if (!parsed) document.SetNull();
    return parsed;
}

}  // namespace veng
