/*
 * Builds, copies and frees tagged values and turns them into Lua values. The tag decides which
 * member of the union is live, so each factory sets both together, and clear frees by the tag.
 * Texts, dictionaries and lists sit in heap copies owned by one value, while an object is shared
 * through its retain count. Pushing recurses: push_script_value hands containers to the dictionary
 * and list functions, which call it back for each element.
 */
#include "script/ScriptValue.h"

#include <utility>

#include "engine/base/Ref.h"
#include "runtime/tolua_fix.h"

ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : _value(other._value), _type(other._type), _luaType(other._luaType) {
    // The source becomes the integer 0, so its destructor does not free the payload that now
    // belongs here.
    other._value = Word{};
    other._type = SCRIPT_VALUE_INT;
    other._luaType = nullptr;
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
    if (this != &other) copy(other);
    return *this;
}

ScriptValue& ScriptValue::operator=(ScriptValue&& other) noexcept {
    if (this != &other) {
        // The old payload goes first, since the assignments below overwrite the only pointer to
        // it.
        clear();
        _value = other._value;
        _type = other._type;
        _luaType = other._luaType;
        other._value = Word{};
        other._type = SCRIPT_VALUE_INT;
        other._luaType = nullptr;
    }
    return *this;
}

// The tag needs no setting here, because a new value already starts as an integer.
ScriptValue ScriptValue::makeInt(int32_t value) {
    ScriptValue v;
    v._value.i = value;
    return v;
}

ScriptValue ScriptValue::makeFloat(float value) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_FLOAT;
    v._value.f = value;
    return v;
}

ScriptValue ScriptValue::makeBool(bool value) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_BOOL;
    v._value.b = value;
    return v;
}

ScriptValue ScriptValue::makeString(const std::string& text) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_STRING;
    v._value.s = new std::string(text);
    return v;
}

// The null test comes before the std::string is built, as constructing one from a null pointer is
// undefined.
ScriptValue ScriptValue::makeString(const char* text) { return makeString(std::string(text ? text : "")); }

ScriptValue ScriptValue::makeDict(const ScriptValueDict& dict) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_DICT;
    // Copying the map copies each value in it through the copy constructor, so nested containers
    // are duplicated and nested objects retained once more.
    v._value.d = new ScriptValueDict(dict);
    return v;
}

ScriptValue ScriptValue::makeArray(const ScriptValueArray& array) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_ARRAY;
    v._value.a = new ScriptValueArray(array);
    return v;
}

ScriptValue ScriptValue::makeObject(veng::Ref* object, const std::string& luaType) {
    ScriptValue v;
    v._type = SCRIPT_VALUE_OBJECT;
    v._value.o = object;
    // This retain is paired with the release in clear. A null object is allowed and still gives a
    // value tagged as an object, with its class name kept.
    if (object) object->retain();
    v._luaType = new std::string(luaType);
    return v;
}

ScriptValue ScriptValue::makeObject(veng::Ref* object, const char* luaType) {
    return makeObject(object, std::string(luaType ? luaType : ""));
}

// The copy is made in a local and then moved in. For a list assigned from its own first element,
// the element is duplicated while the list is still alive, and only then is the list freed.
void ScriptValue::copy(const ScriptValue& other) {
    if (this == &other) return;
    // Build the copy before releasing: `other` may live inside this value.
    ScriptValue fresh;
    fresh._type = other._type;
    switch (other._type) {
        case SCRIPT_VALUE_STRING:
            fresh._value.s = new std::string(*other._value.s);
            break;
        case SCRIPT_VALUE_DICT:
            fresh._value.d = new ScriptValueDict(*other._value.d);
            break;
        case SCRIPT_VALUE_ARRAY:
            fresh._value.a = new ScriptValueArray(*other._value.a);
            break;
        case SCRIPT_VALUE_OBJECT:
            fresh._value.o = other._value.o;
            // Both values will release the object in clear, so each needs its own retain.
            if (fresh._value.o) fresh._value.o->retain();
            fresh._luaType = new std::string(other._luaType ? *other._luaType : std::string());
            break;
        default:
            // Numbers and flags own nothing, so copying the word is enough.
            fresh._value = other._value;
            break;
    }
    *this = std::move(fresh);
}

void ScriptValue::clear() {
    switch (_type) {
        case SCRIPT_VALUE_STRING:
            delete _value.s;
            break;
        case SCRIPT_VALUE_DICT:
            delete _value.d;
            break;
        case SCRIPT_VALUE_ARRAY:
            delete _value.a;
            break;
        case SCRIPT_VALUE_OBJECT:
            // Gives back one retain only, so the object lives on while others hold it.
            if (_value.o) _value.o->release();
            break;
        default:
            break;
    }
    // Only object values have a class name; for the others this deletes null, which does nothing.
    delete _luaType;
    _luaType = nullptr;
    // Back to the integer 0, so a second clear, or the destructor after a clear, finds nothing to
    // free.
    _value = Word{};
    _type = SCRIPT_VALUE_INT;
}

int push_script_object(lua_State* L, veng::Ref* object, const char* luaType) {
    // Null is handled apart because the other call reads the id out of the object. That call also
    // gets the address of _luaID, not its value.
    if (!object) return toluafix_push_ref_object(L, 0, nullptr, nullptr, luaType);
    return toluafix_push_ref_object(L, static_cast<int>(object->_ID), &object->_luaID, object, luaType);
}

void push_script_value(lua_State* L, const ScriptValue& value) {
    switch (value.type()) {
        case SCRIPT_VALUE_INT:
            lua_pushinteger(L, value.intValue());
            break;
        case SCRIPT_VALUE_FLOAT:
            // Widening keeps the float's exact value, so 0.1f reaches Lua as about 0.10000000149.
            lua_pushnumber(L, static_cast<double>(value.floatValue()));
            break;
        case SCRIPT_VALUE_BOOL:
            lua_pushboolean(L, value.boolValue());
            break;
        case SCRIPT_VALUE_STRING:
            lua_pushstring(L, value.stringValue()->c_str());
            break;
        case SCRIPT_VALUE_DICT:
            push_script_value_dict(L, *value.dictValue());
            break;
        case SCRIPT_VALUE_ARRAY:
            push_script_value_array(L, *value.arrayValue());
            break;
        case SCRIPT_VALUE_OBJECT:
            push_script_object(L, value.objectValue(), value.luaType() ? value.luaType()->c_str() : nullptr);
            break;
        // An unknown tag pushes nothing. The container functions below therefore compare the stack
        // top before and after instead of counting on one value.
        default:
            break;
    }
}

void push_script_value_dict(lua_State* L, const ScriptValueDict& dict) {
    lua_createtable(L, 0, static_cast<int>(dict.size()));
    for (const auto& entry : dict) {
        // Pushed with its length, so a key with zero bytes inside stays whole.
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        // Measured after the key is pushed, so an unchanged top means that only the key has to be
        // popped. Otherwise the table lies at -3 under key and value, and lua_rawset takes both
        // off.
        int before = lua_gettop(L);
        push_script_value(L, entry.second);
        if (lua_gettop(L) == before)  // a value that pushes nothing leaves no entry
            lua_pop(L, 1);
        else
            lua_rawset(L, -3);
    }
}

void push_script_value_array(lua_State* L, const ScriptValueArray& array) {
    lua_createtable(L, static_cast<int>(array.size()), 0);
    int index = 1;
    for (const ScriptValue& element : array) {
        int before = lua_gettop(L);
        push_script_value(L, element);
        if (lua_gettop(L) != before) lua_rawseti(L, -2, index);
        // The index moves on even when nothing was stored, so later elements keep their positions:
        // the third element lands at 3 whatever became of the second.
        ++index;
    }
}
