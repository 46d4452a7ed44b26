// A tagged value that native callbacks build and LuaStack::putValue pushes as
// one Lua value: numbers, a flag, a text, string-keyed dictionaries and lists
// (nesting freely), or an engine object with its Lua class.
//
// A value owns what it holds: copying makes a deep copy (and one more retain
// of an object), destruction or clear() releases it. Pointers are kept at
// their full width.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace veng {
class Ref;
}

class ScriptValue;
using ScriptValueDict = std::map<std::string, ScriptValue>;  // ordered by key, byte-wise
using ScriptValueArray = std::vector<ScriptValue>;

enum ScriptValueType : int32_t {
    SCRIPT_VALUE_INT = 0,
    SCRIPT_VALUE_FLOAT = 1,
    SCRIPT_VALUE_BOOL = 2,
    SCRIPT_VALUE_STRING = 3,
    SCRIPT_VALUE_DICT = 4,
    SCRIPT_VALUE_ARRAY = 5,
    SCRIPT_VALUE_OBJECT = 6,
};

class ScriptValue {
public:
    ScriptValue() = default;  // the integer 0
    ScriptValue(const ScriptValue& other) { copy(other); }
    ScriptValue(ScriptValue&& other) noexcept;
    ScriptValue& operator=(const ScriptValue& other);
    ScriptValue& operator=(ScriptValue&& other) noexcept;
    ~ScriptValue() { clear(); }

    static ScriptValue makeInt(int32_t value);
    static ScriptValue makeFloat(float value);
    static ScriptValue makeBool(bool value);
    static ScriptValue makeString(const std::string& text);
    static ScriptValue makeString(const char* text);  // null gives ""
    static ScriptValue makeDict(const ScriptValueDict& dict);
    static ScriptValue makeArray(const ScriptValueArray& array);
    // Retains `object` and keeps a copy of its Lua class name.
    static ScriptValue makeObject(veng::Ref* object, const std::string& luaType);
    static ScriptValue makeObject(veng::Ref* object, const char* luaType);

    // Makes this value an independent copy of `other` (releasing what it held).
    void copy(const ScriptValue& other);
    // Releases what the value owns; it becomes the integer 0.
    void clear();

    ScriptValueType type() const { return _type; }
    int32_t intValue() const { return _type == SCRIPT_VALUE_INT ? _value.i : 0; }
    float floatValue() const { return _type == SCRIPT_VALUE_FLOAT ? _value.f : 0.0f; }
    bool boolValue() const { return _type == SCRIPT_VALUE_BOOL && _value.b; }
    const std::string* stringValue() const { return _type == SCRIPT_VALUE_STRING ? _value.s : nullptr; }
    const ScriptValueDict* dictValue() const { return _type == SCRIPT_VALUE_DICT ? _value.d : nullptr; }
    const ScriptValueArray* arrayValue() const { return _type == SCRIPT_VALUE_ARRAY ? _value.a : nullptr; }
    veng::Ref* objectValue() const { return _type == SCRIPT_VALUE_OBJECT ? _value.o : nullptr; }
    const std::string* luaType() const { return _luaType; }

private:
    union Word {
        int32_t i;
        float f;
        bool b;
        std::string* s;
        ScriptValueDict* d;
        ScriptValueArray* a;
        veng::Ref* o;
    };
    Word _value{};
    ScriptValueType _type = SCRIPT_VALUE_INT;
    std::string* _luaType = nullptr;
};

// Push `value` on L as one Lua value (nothing for a value that has none),
// building tables for dictionaries and lists: what LuaStack::putValue and
// its kin do on their stack, for a value that goes on another state.
void push_script_value(lua_State* L, const ScriptValue& value);
void push_script_value_dict(lua_State* L, const ScriptValueDict& dict);
void push_script_value_array(lua_State* L, const ScriptValueArray& array);
// Pushes an engine object as the host pushes every one, by its object id
// under its most derived registered class (`luaType` the default), nil for
// none; answers as toluafix_push_ref_object does.
int push_script_object(lua_State* L, veng::Ref* object, const char* luaType);
