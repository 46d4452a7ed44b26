#include "engine/platform/XmlText.h"

#include <tinyxml2.h>

namespace veng {
namespace xml {

namespace {

// tinyxml2's blanks: the bytes isspace names in the C locale.
bool isXmlBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool needsCharacterReference(unsigned char c, bool inAttribute) {
    return c < 0x20 && (inAttribute || (c != '\t' && c != '\n'));
}

const char* markupEntity(unsigned char c, bool inAttribute) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return inAttribute ? "&quot;" : nullptr;
        case '\'':
            return inAttribute ? "&apos;" : nullptr;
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
    bool plain = true;
    bool blanksAlone = !inAttribute && *begin;
    for (const char* p = begin; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (needsCharacterReference(c, inAttribute) || markupEntity(c, inAttribute)) plain = false;
        if (!isXmlBlank(c)) blanksAlone = false;
    }
    if (plain && !blanksAlone) return begin;
    buffer.clear();
    for (const char* p = begin; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (blanksAlone || needsCharacterReference(c, inAttribute))
            appendCharacterReference(buffer, c);
        else if (const char* entity = markupEntity(c, inAttribute))
            buffer += entity;
        else
            buffer += *p;
    }
    return buffer.c_str();
}

std::string printed(const tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int size = printer.CStrSize();  // counts the closing zero
    return std::string(printer.CStr(), static_cast<size_t>(size > 0 ? size - 1 : 0));
}

}  // namespace xml
}  // namespace veng
