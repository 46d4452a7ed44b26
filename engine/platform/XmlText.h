// Texts in the XML files the engine writes (user defaults, property lists),
// written so that an XML reader gives back their bytes.
//
// A reader changes some text on its way in: line ends are normalised (a CR
// or CR LF reads as LF), tabs and line ends inside an attribute value read
// as spaces, and tinyxml2 drops text of blanks alone between two tags. Such
// bytes are written as character references, which every reader gives back
// as they are; what a reader of the files already written reads is
// unchanged, since only the writing is.
#pragma once

#include <string>

#include <tinyxml2.h>

namespace veng {
namespace xml {

// `text` as it stands in an element's content, or with `inAttribute` in a
// double-quoted attribute value: &, < and > (and in an attribute " and ')
// as entities; as character references a control byte other than tab and
// LF, a tab or LF in an attribute, and every byte of a content that is
// blanks alone. The text ends at its first zero byte. XML 1.0 cannot hold
// the other control bytes (1-8, 11, 12, 14-31), not even as references, nor
// bytes that are not UTF-8: the first are written as references, the second
// as they are; tinyxml2 reads both back as they were, and a strict reader
// refuses the file, as it did when they were written raw. Answers
// text.c_str() when nothing needs escaping, else the text made in `buffer`.
const char* escaped(const std::string& text, bool inAttribute, std::string& buffer);

// tinyxml2's printer writing escaped() texts as they are, instead of
// escaping their references again: streamed to it, or from a document made
// with entity processing off (the printer takes that from the document).
class VerbatimPrinter : public tinyxml2::XMLPrinter {
public:
    VerbatimPrinter();
    // What was printed.
    std::string text() const;
};

// The document, made with entity processing off, as the printer lays it out.
std::string printed(const tinyxml2::XMLDocument& doc);

}  // namespace xml
}  // namespace veng
