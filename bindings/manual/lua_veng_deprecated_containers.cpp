// "CCArray" and "CCString": the engine's old-style object array and string
// object under their former global names. Neither goes into the type-name
// maps; an array or string reaches Lua under these names only when nothing
// more derived is registered for it.
#include <algorithm>
#include <cstring>
#include <string>

#include <tolua++.h>

#include "bindings/manual/lua_veng_deprecated.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/String.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"

namespace {

// String members test their object as a constant string, which every
// "CCString" object is.
struct ConstString : veng::__String {};

}  // namespace

BINDING_LUA_CLASS(veng::__Array, "CCArray", true);
BINDING_LUA_CLASS(ConstString, "const CCString", true);
BINDING_LUA_CLASS(veng::__String, "CCString", true);

using binding::ToluaArgs;
using veng::__Array;
using veng::__String;
using veng::Ref;

namespace {

constexpr const char* kArray = "CCArray";
constexpr const char* kString = "CCString";
constexpr const char* kRef = "cc.Ref";

Ref* objectAt(lua_State* L, int index) { return static_cast<Ref*>(tolua_tousertype(L, index, nullptr)); }
__Array* arrayAt(lua_State* L, int index) {
    return static_cast<__Array*>(tolua_tousertype(L, index, nullptr));
}
// An index argument: truncated to 64 bits, of which the low 32 count.
ssize_t indexAt(lua_State* L, int index) { return static_cast<ssize_t>(binding::tolua_uint32(L, index)); }
// An optional release flag: true when absent.
bool releaseAt(lua_State* L, int index) { return lua_gettop(L) < index || binding::tolua_bool(L, index); }

int pushObject(lua_State* L, Ref* object, const char* defaultClass) {
    push_object_to_lua(L, defaultClass, object);
    return 1;
}

int pushBoolean(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

__Array* arraySelf(ToluaArgs args) { return args.self<__Array>(); }
__Array* arraySelf(lua_State* L, const char* function) {
    return arraySelf(ToluaArgs::method<__Array>(L, function));
}

// ---- CCArray ----

int arrayCreate(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "create").check();
    return pushObject(L, __Array::create(), kArray);
}

int arrayCreateWithObject(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithObject").object(kRef).check();
    return pushObject(L, __Array::createWithObject(objectAt(L, 2)), kArray);
}

int arrayCreateWithArray(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithArray").object(kArray).check();
    return pushObject(L, __Array::createWithArray(arrayAt(L, 2)), kArray);
}

int arrayCreateWithCapacity(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithCapacity").number().check();
    return pushObject(L, __Array::createWithCapacity(indexAt(L, 2)), kArray);
}

int arrayCreateWithContentsOfFile(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithContentsOfFile").text().check();
    return pushObject(L, __Array::createWithContentsOfFile(binding::tolua_bytes(L, 2)), kArray);
}

int arrayCount(lua_State* L) { return binding::push_number(L, arraySelf(L, "count")->count()); }

int arrayCapacity(lua_State* L) { return binding::push_number(L, arraySelf(L, "capacity")->capacity()); }

int arrayIndexOfObject(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "indexOfObject").object(kRef));
    // Read as an unsigned 32-bit word: an absent object is 4294967295.
    return binding::push_number(L, static_cast<std::uint32_t>(self->getIndexOfObject(objectAt(L, 2))));
}

// Outside 0 to count - 1 there is no slot to read: nil.
int arrayObjectAtIndex(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "objectAtIndex").number());
    return pushObject(L, self->getObjectAtIndex(indexAt(L, 2)), kRef);
}

int arrayLastObject(lua_State* L) { return pushObject(L, arraySelf(L, "lastObject")->getLastObject(), kRef); }

int arrayRandomObject(lua_State* L) {
    return pushObject(L, arraySelf(L, "randomObject")->getRandomObject(), kRef);
}

int arrayIsEqualToArray(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "isEqualToArray").object(kArray));
    return pushBoolean(L, self->isEqualToArray(arrayAt(L, 2)));
}

int arrayContainsObject(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "containsObject").object(kRef));
    return pushBoolean(L, self->containsObject(objectAt(L, 2)));
}

int arrayAddObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "addObject").object(kRef))->addObject(objectAt(L, 2));
    return 0;
}

int arrayAddObjectsFromArray(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "addObjectsFromArray").object(kArray))
        ->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}

int arrayInsertObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "insertObject").object(kRef).number())
        ->insertObject(objectAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayRemoveLastObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeLastObject").optional_boolean())
        ->removeLastObject(releaseAt(L, 2));
    return 0;
}

int arrayRemoveObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObject").object(kRef).optional_boolean())
        ->removeObject(objectAt(L, 2), releaseAt(L, 3));
    return 0;
}

int arrayRemoveObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObjectAtIndex").number().optional_boolean())
        ->removeObjectAtIndex(indexAt(L, 2), releaseAt(L, 3));
    return 0;
}

int arrayRemoveObjectsInArray(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObjectsInArray").object(kArray))
        ->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}

int arrayRemoveAllObjects(lua_State* L) {
    arraySelf(L, "removeAllObjects")->removeAllObjects();
    return 0;
}

int arrayFastRemoveObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "fastRemoveObject").object(kRef))
        ->fastRemoveObject(objectAt(L, 2));
    return 0;
}

int arrayFastRemoveObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "fastRemoveObjectAtIndex").number())
        ->fastRemoveObjectAtIndex(indexAt(L, 2));
    return 0;
}

int arrayExchangeObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "exchangeObject").object(kRef).object(kRef))
        ->exchangeObject(objectAt(L, 2), objectAt(L, 3));
    return 0;
}

int arrayExchangeObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "exchangeObjectAtIndex").number().number())
        ->exchangeObjectAtIndex(indexAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayReverseObjects(lua_State* L) {
    arraySelf(L, "reverseObjects")->reverseObjects();
    return 0;
}

int arrayReduceMemoryFootprint(lua_State* L) {
    arraySelf(L, "reduceMemoryFootprint")->reduceMemoryFootprint();
    return 0;
}

int arrayReplaceObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "replaceObjectAtIndex").number().object(kRef).optional_boolean())
        ->replaceObjectAtIndex(indexAt(L, 2), objectAt(L, 3), releaseAt(L, 4));
    return 0;
}

// ---- CCString ----

const __String* stringSelf(lua_State* L, const char* function) {
    return ToluaArgs::method<ConstString>(L, function).self<__String>();
}

int stringIntValue(lua_State* L) { return binding::push_number(L, stringSelf(L, "intValue")->intValue()); }

int stringUintValue(lua_State* L) { return binding::push_number(L, stringSelf(L, "uintValue")->uintValue()); }

int stringFloatValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "floatValue")->floatValue());
}

int stringDoubleValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "doubleValue")->doubleValue());
}

int stringBoolValue(lua_State* L) { return pushBoolean(L, stringSelf(L, "boolValue")->boolValue()); }

int stringGetCString(lua_State* L) {
    return binding::push_text(L, stringSelf(L, "getCString")->getCString());
}

int stringLength(lua_State* L) { return binding::push_number(L, stringSelf(L, "length")->length()); }

// A nil text compares as "".
int stringCompare(lua_State* L) {
    const __String* self = ToluaArgs::method<ConstString>(L, "compare").text().self<__String>();
    const char* text = binding::tolua_text(L, 2);
    return binding::push_number(L, self->compare(text ? text : ""));
}

// The argument is tested as "const CCObject", a class that nothing
// registers: only nil passes, and compares with no object.
int stringIsEqual(lua_State* L) {
    const __String* self =
        ToluaArgs::method<__String>(L, "isEqual").object("const CCObject").self<__String>();
    return pushBoolean(L, self->isEqual(objectAt(L, 2)));
}

int stringCreate(lua_State* L) {
    ToluaArgs::static_call(L, kString, "create").text().check();
    return pushObject(L, __String::create(binding::tolua_bytes(L, 2)), kString);
}

// The length counts at most the text's own bytes; a nil text is "".
int stringCreateWithData(lua_State* L) {
    ToluaArgs::static_call(L, kString, "createWithData").text().number().check();
    const std::string bytes = binding::tolua_bytes(L, 2);
    const ssize_t length =
        std::min(static_cast<ssize_t>(binding::tolua_uint32(L, 3)), static_cast<ssize_t>(bytes.size()));
    return pushObject(
        L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), length), kString);
}

int stringCreateWithContentsOfFile(lua_State* L) {
    ToluaArgs::static_call(L, kString, "createWithContentsOfFile").text().check();
    return pushObject(L, __String::createWithContentsOfFile(binding::tolua_bytes(L, 2)), kString);
}

}  // namespace

void lua_veng_deprecated_register_containers(lua_State* L) {
    static const luaL_Reg arrayFunctions[] = {{"create", arrayCreate},
                                              {"createWithObject", arrayCreateWithObject},
                                              {"createWithArray", arrayCreateWithArray},
                                              {"createWithCapacity", arrayCreateWithCapacity},
                                              {"createWithContentsOfFile", arrayCreateWithContentsOfFile},
                                              {"count", arrayCount},
                                              {"capacity", arrayCapacity},
                                              {"indexOfObject", arrayIndexOfObject},
                                              {"objectAtIndex", arrayObjectAtIndex},
                                              {"lastObject", arrayLastObject},
                                              {"randomObject", arrayRandomObject},
                                              {"isEqualToArray", arrayIsEqualToArray},
                                              {"containsObject", arrayContainsObject},
                                              {"addObject", arrayAddObject},
                                              {"addObjectsFromArray", arrayAddObjectsFromArray},
                                              {"insertObject", arrayInsertObject},
                                              {"removeLastObject", arrayRemoveLastObject},
                                              {"removeObject", arrayRemoveObject},
                                              {"removeObjectAtIndex", arrayRemoveObjectAtIndex},
                                              {"removeObjectsInArray", arrayRemoveObjectsInArray},
                                              {"removeAllObjects", arrayRemoveAllObjects},
                                              {"fastRemoveObject", arrayFastRemoveObject},
                                              {"fastRemoveObjectAtIndex", arrayFastRemoveObjectAtIndex},
                                              {"exchangeObject", arrayExchangeObject},
                                              {"exchangeObjectAtIndex", arrayExchangeObjectAtIndex},
                                              {"reverseObjects", arrayReverseObjects},
                                              {"reduceMemoryFootprint", arrayReduceMemoryFootprint},
                                              {"replaceObjectAtIndex", arrayReplaceObjectAtIndex},
                                              {nullptr, nullptr}};
    static const luaL_Reg stringFunctions[] = {{"intValue", stringIntValue},
                                               {"uintValue", stringUintValue},
                                               {"floatValue", stringFloatValue},
                                               {"doubleValue", stringDoubleValue},
                                               {"boolValue", stringBoolValue},
                                               {"getCString", stringGetCString},
                                               {"length", stringLength},
                                               {"compare", stringCompare},
                                               {"isEqual", stringIsEqual},
                                               {"create", stringCreate},
                                               {"createWithData", stringCreateWithData},
                                               {"createWithContentsOfFile", stringCreateWithContentsOfFile},
                                               {nullptr, nullptr}};
    // "CCObject" is a base no class registers: an array inherits nothing.
    binding::declare_tolua_class(L, kArray, "CCObject", nullptr, arrayFunctions);
    binding::declare_tolua_class(L, kString, kRef, nullptr, stringFunctions);
}
