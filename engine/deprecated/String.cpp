/*
 * Builds autoreleased strings from text, printf formats, raw bytes or files, and reads them back
 * as numbers or flags. Numeric readings and compare stop at an embedded zero byte, while isEqual
 * compares the whole contents.
 */
#include "engine/deprecated/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/CheckedNarrowing.h"
#include "engine/platform/FileUtils.h"

namespace veng {

__String* __String::create(const std::string& str) {
    auto* s = new __String(str);
    s->autorelease();
    return s;
}

__String* __String::createWithFormat(const char* format, ...) {
    auto* s = create("");
    if (!format) return s;
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs a copy taken before it.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative result is a format error; it leaves the string empty, as a length of zero does.
    if (needed > 0) {
        // One extra byte for the terminator: "abc" needs 3, gets a buffer of 4, and 3 are
        // assigned.
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        s->_string.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
    return s;
}

__String* __String::createWithData(const unsigned char* data, ssize_t size) {
    auto* s = create("");
    if (data && size > 0) s->_string.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return s;
}

__String* __String::createWithContentsOfFile(const std::string& filename) {
    return create(FileUtils::getInstance()->getStringFromFile(filename));
}

int __String::intValue() const { return saturated<int>(std::strtol(_string.c_str(), nullptr, 10)); }

unsigned int __String::uintValue() const {
    return static_cast<unsigned int>(std::strtoul(_string.c_str(), nullptr, 10));
}

float __String::floatValue() const { return std::strtof(_string.c_str(), nullptr); }

double __String::doubleValue() const { return std::strtod(_string.c_str(), nullptr); }

// The match is exact, so "0.0", "False" and " " all read as true.
bool __String::boolValue() const { return !(_string.empty() || _string == "0" || _string == "false"); }

int __String::compare(const char* str) const { return std::strcmp(_string.c_str(), str ? str : ""); }

bool __String::isEqual(const Ref* object) const {
    // Null or a Ref of another type fails the cast and compares unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

}  // namespace veng
