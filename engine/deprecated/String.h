// The old-style string object.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace veng {

class __String : public Ref {
public:
    __String() = default;
    explicit __String(const char* str) : _string(str ? str : "") {}
    explicit __String(const std::string& str) : _string(str) {}

    static __String* create(const std::string& str);
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Null bytes or a size <= 0 give an empty string.
    static __String* createWithData(const unsigned char* data, ssize_t size);
    // Reads the file through FileUtils; a missing file gives an empty string.
    static __String* createWithContentsOfFile(const std::string& filename);

    const char* getCString() const { return _string.c_str(); }
    ssize_t length() const { return static_cast<ssize_t>(_string.length()); }
    // Numeric readings parse a leading number; no number gives 0.
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "0", "false" and the empty string are false.
    bool boolValue() const;
    // strcmp against str (a null str compares as "").
    int compare(const char* str) const;
    bool isEqual(const Ref* object) const;
    void append(const std::string& str) { _string.append(str); }

    std::string _string;
};

}  // namespace veng
