/*
 * Keeps a tree of namespaces whose properties are stored as text and converted each time they are
 * read. The typed getters share one lookup, find, where a null name means the property last given
 * by getNextProperty; the vector, colour and matrix getters then pass the text to strict parsers
 * that demand an exact count of numbers. Iteration state lives in each namespace separately, and
 * variable lookup climbs the parent links.
 */
#include "engine/platform/Properties.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/CheckedNarrowing.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// Up to `most` comma-separated numbers; the count read, or -1 when the text
// holds anything else.
int parseNumbers(const char* text, float* out, int most) {
    if (!text || !*text) return -1;
    int count = 0;
    const char* p = text;
    while (true) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // Refuses a missing number, as in "1,,2" or after a trailing comma, and one number too
        // many. The count is tested before the write, so out never receives more than `most`
        // values.
        if (end == p || count == most) return -1;
        out[count++] = value;
        // Only blanks after a number need skipping here, since strtof skips those before one. "1 ,
        // 2" therefore reads as two numbers.
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') return count;
        if (*p != ',') return -1;
        ++p;
    }
}

// N comes from the array's size. For two values, "1" and "1,2,3" both fail, yet the array may
// already be partly written, so callers parse into a local.
template <int N>
bool parseExactly(const char* text, float (&values)[N]) {
    return parseNumbers(text, values, N) == N;
}

}  // namespace

Properties::Properties(std::string nameSpace, std::string id)
    : _namespace(std::move(nameSpace)), _id(std::move(id)) {}

Properties::~Properties() = default;

// A repeated name replaces the value in place, so names stay unique and keep their first position
// in the iteration order.
void Properties::addProperty(const std::string& name, const std::string& value) {
    for (Entry& entry : _properties)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    _properties.emplace_back(name, value);
}

Properties* Properties::addNamespace(const std::string& nameSpace, const std::string& id) {
    // Holding children by unique_ptr keeps their addresses stable when the vector grows, so
    // returned pointers and the children's _parent links remain valid.
    _namespaces.push_back(std::make_unique<Properties>(nameSpace, id));
    _namespaces.back()->_parent = this;
    return _namespaces.back().get();
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
    if (!id) return nullptr;
    // All direct children are checked before any descent, so a child wins over a deeper match
    // under an earlier sibling.
    for (const auto& child : _namespaces)
        if (child->_id == id || (searchNames && child->_namespace == id)) return child.get();
    if (recurse)
        for (const auto& child : _namespaces)
            if (Properties* found = child->getNamespace(id, searchNames, true)) return found;
    return nullptr;
}

const char* Properties::getNextProperty() {
    if (_nextProperty >= _properties.size()) {
        // With the current name cleared, getters given a null name fall back to their
        // missing-property answers.
        _current = nullptr;
        return nullptr;
    }
    // Points into _properties, so it holds only until an added property makes that vector
    // reallocate.
    _current = &_properties[_nextProperty++].first;
    return _current->c_str();
}

Properties* Properties::getNextNamespace() {
    if (_nextNamespace >= _namespaces.size()) return nullptr;
    return _namespaces[_nextNamespace++].get();
}

// Resets this namespace only; the children keep their own positions.
void Properties::rewind() {
    _nextProperty = 0;
    _nextNamespace = 0;
    _current = nullptr;
}

const std::string* Properties::find(const char* name) const {
    if (!name) {
        if (!_current) return nullptr;
        name = _current->c_str();
    }
    for (const Entry& entry : _properties)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

// A null name answers false here, even while there is a current property.
bool Properties::exists(const char* name) const { return name && find(name); }

Properties::Type Properties::getType(const char* name) const {
    const std::string* value = find(name);
    if (!value) return Type::NONE;
    // Sixteen is the largest count with a type of its own. Five numbers, or more than sixteen,
    // count as STRING.
    float numbers[16];
    switch (parseNumbers(value->c_str(), numbers, 16)) {
        case 1:
            return Type::NUMBER;
        case 2:
            return Type::VECTOR2;
        case 3:
            return Type::VECTOR3;
        case 4:
            return Type::VECTOR4;
        case 16:
            return Type::MATRIX;
        default:
            return Type::STRING;
    }
}

// The default serves only a missing property; an empty value is returned as empty text. The
// pointer belongs to the stored string and lasts until that is changed.
const char* Properties::getString(const char* name, const char* defaultValue) const {
    const std::string* value = find(name);
    return value ? value->c_str() : defaultValue;
}

// Changes existing properties only; an unknown name answers false and adds nothing.
bool Properties::setString(const char* name, const char* value) {
    if (!value) return false;
    if (!name) {
        if (!_current) return false;
        name = _current->c_str();
    }
    for (Entry& entry : _properties)
        if (entry.first == name) {
            entry.second = value;
            return true;
        }
    return false;
}

bool Properties::getBool(const char* name, bool defaultValue) const {
    const std::string* value = find(name);
    // The match is exact: "True" and "1" read as false, whatever the default.
    return value ? *value == "true" : defaultValue;
}

int Properties::getInt(const char* name) const {
    const std::string* value = find(name);
    // strtol takes the leading whole number, so "12.7" gives 12 and "abc" gives 0. A long can be
    // wider than int, hence the narrowing step.
    return value ? saturated<int>(std::strtol(value->c_str(), nullptr, 10)) : 0;
}

float Properties::getFloat(const char* name) const {
    const std::string* value = find(name);
    // Reads just the leading number: "1.5,2" gives 1.5, where the vector parsers would insist on
    // the count.
    return value ? std::strtof(value->c_str(), nullptr) : 0.0f;
}

long Properties::getLong(const char* name) const {
    const std::string* value = find(name);
    return value ? std::strtol(value->c_str(), nullptr, 10) : 0L;
}

bool Properties::getMat4(const char* name, Mat4* out) const {
    const std::string* value = find(name);
    float m[16];
    if (!value || !parseExactly(value->c_str(), m)) return false;
    if (out) std::memcpy(out->m, m, sizeof m);
    return true;
}

bool Properties::getVec2(const char* name, Vec2* out) const {
    const std::string* value = find(name);
    return value && parseVec2(value->c_str(), out);
}

bool Properties::getVec3(const char* name, Vec3* out) const {
    const std::string* value = find(name);
    return value && parseVec3(value->c_str(), out);
}

bool Properties::getVec4(const char* name, Vec4* out) const {
    const std::string* value = find(name);
    return value && parseVec4(value->c_str(), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const {
    const std::string* value = find(name);
    return value && parseAxisAngle(value->c_str(), out);
}

// The output type picks the overload: three numbers for Vec3, four for Vec4, with no alpha filled
// in.
bool Properties::getColor(const char* name, Vec3* out) const {
    const std::string* value = find(name);
    return value && parseColor(value->c_str(), out);
}

bool Properties::getColor(const char* name, Vec4* out) const {
    const std::string* value = find(name);
    return value && parseColor(value->c_str(), out);
}

bool Properties::getPath(const char* name, std::string* path) const {
    const std::string* value = find(name);
    if (!value) return false;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(*value);
    // An empty result means the file was not found, and path stays untouched.
    if (full.empty()) return false;
    if (path) *path = full;
    return true;
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const {
    if (!name) return defaultValue;
    // Walks outwards from this namespace, so an inner variable hides an outer one of the same
    // name.
    for (const Properties* p = this; p; p = p->_parent)
        for (const Entry& entry : p->_variables)
            if (entry.first == name) return entry.second.c_str();
    return defaultValue;
}

// Writes to this namespace only, leaving an enclosing variable of that name unchanged. A null
// value is stored as empty text.
void Properties::setVariable(const char* name, const char* value) {
    if (!name) return;
    for (Entry& entry : _variables)
        if (entry.first == name) {
            entry.second = value ? value : "";
            return;
        }
    _variables.emplace_back(name, value ? value : "");
}

bool Properties::parseVec2(const char* text, Vec2* out) {
    float v[2];
    if (!parseExactly(text, v)) return false;
    if (out) *out = Vec2(v[0], v[1]);
    return true;
}

bool Properties::parseVec3(const char* text, Vec3* out) {
    float v[3];
    if (!parseExactly(text, v)) return false;
    if (out) *out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool Properties::parseVec4(const char* text, Vec4* out) {
    float v[4];
    if (!parseExactly(text, v)) return false;
    if (out) {
        out->x = v[0];
        out->y = v[1];
        out->z = v[2];
        out->w = v[3];
    }
    return true;
}

// "x, y, z, angle": the axis and the angle in degrees.
bool Properties::parseAxisAngle(const char* text, Quaternion* out) {
    float v[4];
    if (!parseExactly(text, v)) return false;
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero axis has no direction, and the division below needs a nonzero length.
    if (length == 0.0f) return false;
    // Half the angle in radians: degrees times pi over 180, then halved. For "0, 0, 2, 90" half is
    // about 0.785 and s about 0.354, so z and w both come to about 0.707.
    const float half = v[3] * 3.14159265358979f / 360.0f;
    const float s = std::sin(half) / length;
    if (out) *out = Quaternion(v[0] * s, v[1] * s, v[2] * s, std::cos(half));
    return true;
}

bool Properties::parseColor(const char* text, Vec3* out) { return parseVec3(text, out); }

bool Properties::parseColor(const char* text, Vec4* out) { return parseVec4(text, out); }

Properties* Properties::createNonRefCounted(const std::string& url) {
    // Without a "#", find gives npos and the whole url is kept. "#id" alone leaves an empty name
    // and so gives null.
    const std::string file = url.substr(0, url.find('#'));
    if (file.empty() || !FileUtils::getInstance()->isFileExist(file)) return nullptr;
    return new Properties();
}

}  // namespace veng
