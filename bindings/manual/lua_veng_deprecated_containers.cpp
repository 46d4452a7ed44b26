// The methods of "CCArray" and "CCString", the engine's old-style object
// array and string object under their former global names, which their
// description declares.
#include <algorithm>
#include <cstring>
#include <string>

#include <tolua++.h>

#include "bindings/auto/deprecated_containers/containers.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"

namespace {

// String members test their object as a constant string, which every
// "CCString" object is.
struct ConstString : veng::__String {};

}  // namespace

BINDING_LUA_CLASS(ConstString, "const CCString", true);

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

const __String* stringSelf(lua_State* L, const char* function) {
    return ToluaArgs::method<ConstString>(L, function).self<__String>();
}

}  // namespace

// ---- CCArray ----

int lua_veng_CCArray_create(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "create").check();
    return pushObject(L, __Array::create(), kArray);
}

int lua_veng_CCArray_createWithObject(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithObject").object(kRef).check();
    return pushObject(L, __Array::createWithObject(objectAt(L, 2)), kArray);
}

int lua_veng_CCArray_createWithArray(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithArray").object(kArray).check();
    return pushObject(L, __Array::createWithArray(arrayAt(L, 2)), kArray);
}

int lua_veng_CCArray_createWithCapacity(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithCapacity").number().check();
    return pushObject(L, __Array::createWithCapacity(indexAt(L, 2)), kArray);
}

int lua_veng_CCArray_createWithContentsOfFile(lua_State* L) {
    ToluaArgs::static_call(L, kArray, "createWithContentsOfFile").text().check();
    return pushObject(L, __Array::createWithContentsOfFile(binding::tolua_bytes(L, 2)), kArray);
}

int lua_veng_CCArray_count(lua_State* L) { return binding::push_number(L, arraySelf(L, "count")->count()); }

int lua_veng_CCArray_capacity(lua_State* L) {
    return binding::push_number(L, arraySelf(L, "capacity")->capacity());
}

int lua_veng_CCArray_indexOfObject(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "indexOfObject").object(kRef));
    // Read as an unsigned 32-bit word: an absent object is 4294967295.
    return binding::push_number(L, static_cast<std::uint32_t>(self->getIndexOfObject(objectAt(L, 2))));
}

// Outside 0 to count - 1 there is no slot to read: nil.
int lua_veng_CCArray_objectAtIndex(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "objectAtIndex").number());
    return pushObject(L, self->getObjectAtIndex(indexAt(L, 2)), kRef);
}

int lua_veng_CCArray_lastObject(lua_State* L) {
    return pushObject(L, arraySelf(L, "lastObject")->getLastObject(), kRef);
}

int lua_veng_CCArray_randomObject(lua_State* L) {
    return pushObject(L, arraySelf(L, "randomObject")->getRandomObject(), kRef);
}

int lua_veng_CCArray_isEqualToArray(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "isEqualToArray").object(kArray));
    return pushBoolean(L, self->isEqualToArray(arrayAt(L, 2)));
}

int lua_veng_CCArray_containsObject(lua_State* L) {
    __Array* self = arraySelf(ToluaArgs::method<__Array>(L, "containsObject").object(kRef));
    return pushBoolean(L, self->containsObject(objectAt(L, 2)));
}

int lua_veng_CCArray_addObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "addObject").object(kRef))->addObject(objectAt(L, 2));
    return 0;
}

int lua_veng_CCArray_addObjectsFromArray(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "addObjectsFromArray").object(kArray))
        ->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}

int lua_veng_CCArray_insertObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "insertObject").object(kRef).number())
        ->insertObject(objectAt(L, 2), indexAt(L, 3));
    return 0;
}

int lua_veng_CCArray_removeLastObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeLastObject").optional_boolean())
        ->removeLastObject(releaseAt(L, 2));
    return 0;
}

int lua_veng_CCArray_removeObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObject").object(kRef).optional_boolean())
        ->removeObject(objectAt(L, 2), releaseAt(L, 3));
    return 0;
}

int lua_veng_CCArray_removeObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObjectAtIndex").number().optional_boolean())
        ->removeObjectAtIndex(indexAt(L, 2), releaseAt(L, 3));
    return 0;
}

int lua_veng_CCArray_removeObjectsInArray(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "removeObjectsInArray").object(kArray))
        ->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}

int lua_veng_CCArray_removeAllObjects(lua_State* L) {
    arraySelf(L, "removeAllObjects")->removeAllObjects();
    return 0;
}

int lua_veng_CCArray_fastRemoveObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "fastRemoveObject").object(kRef))
        ->fastRemoveObject(objectAt(L, 2));
    return 0;
}

int lua_veng_CCArray_fastRemoveObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "fastRemoveObjectAtIndex").number())
        ->fastRemoveObjectAtIndex(indexAt(L, 2));
    return 0;
}

int lua_veng_CCArray_exchangeObject(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "exchangeObject").object(kRef).object(kRef))
        ->exchangeObject(objectAt(L, 2), objectAt(L, 3));
    return 0;
}

int lua_veng_CCArray_exchangeObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "exchangeObjectAtIndex").number().number())
        ->exchangeObjectAtIndex(indexAt(L, 2), indexAt(L, 3));
    return 0;
}

int lua_veng_CCArray_reverseObjects(lua_State* L) {
    arraySelf(L, "reverseObjects")->reverseObjects();
    return 0;
}

int lua_veng_CCArray_reduceMemoryFootprint(lua_State* L) {
    arraySelf(L, "reduceMemoryFootprint")->reduceMemoryFootprint();
    return 0;
}

int lua_veng_CCArray_replaceObjectAtIndex(lua_State* L) {
    arraySelf(ToluaArgs::method<__Array>(L, "replaceObjectAtIndex").number().object(kRef).optional_boolean())
        ->replaceObjectAtIndex(indexAt(L, 2), objectAt(L, 3), releaseAt(L, 4));
    return 0;
}

// ---- CCString ----

int lua_veng_CCString_intValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "intValue")->intValue());
}

int lua_veng_CCString_uintValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "uintValue")->uintValue());
}

int lua_veng_CCString_floatValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "floatValue")->floatValue());
}

int lua_veng_CCString_doubleValue(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "doubleValue")->doubleValue());
}

int lua_veng_CCString_boolValue(lua_State* L) {
    return pushBoolean(L, stringSelf(L, "boolValue")->boolValue());
}

int lua_veng_CCString_getCString(lua_State* L) {
    return binding::push_text(L, stringSelf(L, "getCString")->getCString());
}

int lua_veng_CCString_length(lua_State* L) {
    return binding::push_number(L, stringSelf(L, "length")->length());
}

// A nil text compares as "".
int lua_veng_CCString_compare(lua_State* L) {
    const __String* self = ToluaArgs::method<ConstString>(L, "compare").text().self<__String>();
    const char* text = binding::tolua_text(L, 2);
    return binding::push_number(L, self->compare(text ? text : ""));
}

// The argument is tested as "const CCObject", a class that nothing
// registers: only nil passes, and compares with no object.
int lua_veng_CCString_isEqual(lua_State* L) {
    const __String* self =
        ToluaArgs::method<__String>(L, "isEqual").object("const CCObject").self<__String>();
    return pushBoolean(L, self->isEqual(objectAt(L, 2)));
}

int lua_veng_CCString_create(lua_State* L) {
    ToluaArgs::static_call(L, kString, "create").text().check();
    return pushObject(L, __String::create(binding::tolua_bytes(L, 2)), kString);
}

// The length counts at most the text's own bytes; a nil text is "".
int lua_veng_CCString_createWithData(lua_State* L) {
    ToluaArgs::static_call(L, kString, "createWithData").text().number().check();
    const std::string bytes = binding::tolua_bytes(L, 2);
    const ssize_t length =
        std::min(static_cast<ssize_t>(binding::tolua_uint32(L, 3)), static_cast<ssize_t>(bytes.size()));
    return pushObject(
        L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), length), kString);
}

int lua_veng_CCString_createWithContentsOfFile(lua_State* L) {
    ToluaArgs::static_call(L, kString, "createWithContentsOfFile").text().check();
    return pushObject(L, __String::createWithContentsOfFile(binding::tolua_bytes(L, 2)), kString);
}
