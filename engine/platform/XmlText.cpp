#include "engine/platform/XmlText.h"

#include <cstring>

namespace veng {
namespace xml {

namespace {

// What each byte asks for, as bits: written otherwise than as itself in an
// element's content, or in an attribute value, and whether tinyxml2 counts
// it a blank (the bytes isspace names in the C locale).
enum : unsigned char { kEscapedInContent = 1, kEscapedInAttribute = 2, kBlank = 4 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c < 0x20; ++c) of[c] = kEscapedInContent | kEscapedInAttribute;
        of['\t'] = of['\n'] = kEscapedInAttribute;  // kept as they are in content
        for (const unsigned char c : {'&', '<', '>'}) of[c] = kEscapedInContent | kEscapedInAttribute;
        for (const unsigned char c : {'"', '\''}) of[c] = kEscapedInAttribute;
        for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) of[c] |= kBlank;
    }
};

constexpr ByteClasses kByteClasses;

const char* markupEntity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return nullptr;
    }
}

void appendCharacterReference(std::string& out, unsigned char c) {
    out += "&#";
    if (c >= 100) out += static_cast<char>('0' + c / 100);
    if (c >= 10) out += static_cast<char>('0' + c / 10 % 10);
    out += static_cast<char>('0' + c % 10);
    out += ';';
}

}  // namespace

const char* escaped(const std::string& text, bool inAttribute, std::string& buffer) {
    // A text ends at its first zero byte, as the document's strings do.
    const char* const begin = text.c_str();
    const size_t length = std::strlen(begin);
    const unsigned char escapedHere = inAttribute ? kEscapedInAttribute : kEscapedInContent;
    unsigned char any = 0, all = kBlank;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char classes = kByteClasses.of[static_cast<unsigned char>(begin[i])];
        any |= classes;
        all &= classes;
    }
    const bool blanksAlone = !inAttribute && length > 0 && (all & kBlank);
    if (!(any & escapedHere) && !blanksAlone) return begin;
    buffer.clear();
    buffer.reserve(length + length / 2 + 8);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(begin[i]);
        if (!blanksAlone && !(kByteClasses.of[c] & escapedHere)) {
            buffer += begin[i];
            continue;
        }
        const char* entity = blanksAlone ? nullptr : markupEntity(begin[i]);
        if (entity)
            buffer += entity;
        else
            appendCharacterReference(buffer, c);
    }
    return buffer.c_str();
}

VerbatimPrinter::VerbatimPrinter() {
    const tinyxml2::XMLDocument verbatim(false);
    VisitEnter(verbatim);
}

std::string VerbatimPrinter::text() const {
    const int size = CStrSize();  // counts the closing zero
    return std::string(CStr(), static_cast<size_t>(size > 0 ? size - 1 : 0));
}

std::string printed(const tinyxml2::XMLDocument& doc) {
    VerbatimPrinter printer;
    doc.Print(&printer);
    return printer.text();
}

}  // namespace xml
}  // namespace veng
