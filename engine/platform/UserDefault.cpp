/*
 * Keeps settings as a map from key to text, loaded from an XML file when the store is built. The
 * typed setters turn their value into text and pass through set, which changes the map and then
 * has flush write the whole file again. The typed getters look the text up with find and parse it
 * on each call, so a value's type is not stored, and the caller's default serves only for a key
 * that is absent.
 */
#include "engine/platform/UserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/XmlText.h"

namespace veng {

namespace {

const char kRoot[] = "userDefaultRoot";
const char kEntry[] = "entry";

// The buffer has room for the two formats used below: seventeen digits with sign, point and
// exponent come to 24 characters at most.
std::string formatted(const char* format, double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The two parts are joined as they are, with no separator added between them.
std::string fileUnderWritablePath() {
    return FileUtils::getInstance()->getWritablePath() + "UserDefault.xml";
}

}  // namespace

const std::string& UserDefault::getXMLFilePath() {
    // Asks for an existing store rather than get(), so that asking for the path does not open one.
    if (const UserDefault* open = PlainSingleton<UserDefault>::existing()) return open->_path;
    static std::string path;
    // Worked out again on each call, so a reference kept from an earlier call sees its text
    // change.
    path = fileUnderWritablePath();
    return path;
}

bool UserDefault::isXMLFileExist() { return FileUtils::getInstance()->isFileExist(getXMLFilePath()); }

// <userDefaultRoot><entry key="...">value</entry>...</userDefaultRoot>;
// an unreadable file starts an empty store. Temporaries that a write killed
// part-way left beside the file go first: nothing else ever removes them.
UserDefault::UserDefault() : _path(fileUnderWritablePath()) {
    FileUtils::getInstance()->removeLeftoverTemporaries(_path);
    const Data data = FileUtils::getInstance()->getDataFromFile(_path);
    // With no data the store starts empty; the file is first written by a set or a flush.
    if (data.isNull()) return;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())) !=
        tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), kRoot) != 0) return;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(kEntry); e;
         e = e->NextSiblingElement(kEntry)) {
        const char* key = e->Attribute("key");
        const char* value = e->GetText();
        // An entry without a key attribute is skipped, an empty element reads as "", and of two
        // entries with one key the later wins.
        if (key) _values[key] = value ? value : "";
    }
}

// The pointer leads into the map, so it shows later changes to that entry. A null key counts as
// absent.
const std::string* UserDefault::find(const char* key) const {
    if (!key) return nullptr;
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

// A null key changes nothing and writes nothing. The map is changed before flush, which writes
// what the map then holds.
void UserDefault::set(const char* key, std::string value) {
    if (!key) return;
    _values[key] = std::move(value);
    flush();
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const std::string* value = find(key);
    // Only the exact text "true" is true. A key set as the integer 1 reads as false here, even
    // with a default of true.
    return value ? *value == "true" : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    const std::string* value = find(key);
    // Text that is no number reads as 0, not as the default, and "3.7" reads as 3.
    return value ? saturated<int>(std::strtol(value->c_str(), nullptr, 10)) : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    const std::string* value = find(key);
    return value ? std::strtof(value->c_str(), nullptr) : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const std::string* value = find(key);
    return value ? std::strtod(value->c_str(), nullptr) : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    const std::string* value = find(key);
    return value ? *value : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) { set(key, value ? "true" : "false"); }

void UserDefault::setIntegerForKey(const char* key, int value) { set(key, std::to_string(value)); }

// Nine and seventeen significant digits give the same float and double back.
void UserDefault::setFloatForKey(const char* key, float value) { set(key, formatted("%.9g", value)); }

void UserDefault::setDoubleForKey(const char* key, double value) { set(key, formatted("%.17g", value)); }

void UserDefault::setStringForKey(const char* key, const std::string& value) { set(key, value); }

// The document is streamed to the printer: it is rewritten whole by every
// set, and a tree of it would cost more than the printing.
void UserDefault::flush() {
    xml::VerbatimPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement(kRoot);
    // Declared outside the loop so that their storage is reused from entry to entry.
    std::string key, value;  // each text's escaped form, when it needs one
    // The map is ordered by key, so equal contents give the same file whatever the order of the
    // sets.
    for (const auto& entry : _values) {
        printer.OpenElement(kEntry);
        printer.PushAttribute("key", xml::escaped(entry.first, true, key));
        printer.PushText(xml::escaped(entry.second, false, value));
        printer.CloseElement();
    }
    printer.CloseElement();
    FileUtils::getInstance()->writeStringToFileReplacing(printer.text(), _path);
}

}  // namespace veng
