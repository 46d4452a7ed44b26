// A namespace of a properties file: its name and id, named properties (texts
// read through typed getters), child namespaces, variables, and the parsers
// of value texts (comma-separated numbers for vectors and colours).
//
// The tree is built in memory (addProperty, addNamespace); a namespace owns
// its children. Output pointers may be null: the value is parsed into a
// temporary and only the answer says whether the text parsed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Quaternion.h"

namespace veng {

class Properties {
public:
    enum class Type : int { NONE = 0, STRING, NUMBER, VECTOR2, VECTOR3, VECTOR4, MATRIX };

    explicit Properties(std::string nameSpace = "", std::string id = "");
    virtual ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    void addProperty(const std::string& name, const std::string& value);
    // The new child namespace, owned by this one.
    Properties* addNamespace(const std::string& nameSpace, const std::string& id = "");

    const char* getNamespace() const { return _namespace.c_str(); }
    // The child (or, with recurse, descendant) whose id is id; with
    // searchNames, a namespace name matches too. Null when none does.
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getId() const { return _id.c_str(); }

    // Iteration: each call gives the next property name (then null), and
    // makes it the current property that a null name stands for.
    const char* getNextProperty();
    Properties* getNextNamespace();
    void rewind();

    bool exists(const char* name) const;
    Type getType(const char* name = nullptr) const;
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    bool getMat4(const char* name, Mat4* out) const;
    bool getVec2(const char* name, Vec2* out) const;
    bool getVec3(const char* name, Vec3* out) const;
    bool getVec4(const char* name, Vec4* out) const;
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
    bool getColor(const char* name, Vec3* out) const;
    bool getColor(const char* name, Vec4* out) const;
    // The property as an existing file's full path.
    bool getPath(const char* name, std::string* path) const;

    // Own variables first, then the enclosing namespaces'.
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    void setVariable(const char* name, const char* value);

    // A new object the caller owns for the file of `url` (a "#id" part names
    // a namespace, not read here); null when the file does not exist. The
    // stand-in reads no properties: the object starts empty.
    static Properties* createNonRefCounted(const std::string& url);

    static bool parseVec2(const char* text, Vec2* out);
    static bool parseVec3(const char* text, Vec3* out);
    static bool parseVec4(const char* text, Vec4* out);
    static bool parseAxisAngle(const char* text, Quaternion* out);
    static bool parseColor(const char* text, Vec3* out);
    static bool parseColor(const char* text, Vec4* out);

private:
    using Entry = std::pair<std::string, std::string>;

    const std::string* find(const char* name) const;

    std::string _namespace;
    std::string _id;
    std::vector<Entry> _properties;
    std::vector<std::unique_ptr<Properties>> _namespaces;
    std::vector<Entry> _variables;
    Properties* _parent = nullptr;
    size_t _nextProperty = 0;  // index of the next property to give
    size_t _nextNamespace = 0;
    const std::string* _current = nullptr;  // name of the current property
};

}  // namespace veng
