// The frame of the bindings written in tolua++'s package style: the client's
// own classes (IClientSocket, CNetStream, CFileTools, CDownLoad, WindModule,
// ...) and the older hand-written engine additions.
//
// Such a binding tests every argument before it converts any, the way
// tolua++'s generated code does, and names its Lua function (not its C name)
// in two texts:
//   - a failed test raises "#ferror in function '<name>'." through tolua's
//     error function, which adds the failing argument's position and types;
//   - a member whose object is nil (or deleted) then raises
//     "invalid 'self' in function '<name>'".
//
//     int lua_CFileTools_writeInt(lua_State* L) {
//         auto* self = binding::ToluaArgs::method<CFileTools>(L, "writeInt").number().self<CFileTools>();
//         return binding::push_number(L, self->writeInt(binding::tolua_number<std::int32_t>(L, 2)));
//     }
//
// Both raising calls leave through lua_error; ToluaArgs holds nothing that
// needs destroying, so nothing is left behind by the jump.
#pragma once

#include <cstdint>
#include <string>

#include <tolua++.h>

#include "runtime/BindingFrame.h"
#include "runtime/EntryRoom.h"
#include "runtime/LuaClass.h"
#include "runtime/LuaHandler.h"
#include "runtime/OwnedObjects.h"
#include "runtime/conversions/NumberNarrowing.h"

namespace binding {

class ToluaArgs {
public:
    // Argument 1 is the class table of `luaClass` (static functions, new,
    // getInstance).
    static ToluaArgs static_call(lua_State* L, const char* luaClass, const char* function);
    // A function of a plain module table (called with a dot): the first
    // argument lies in slot 1.
    static ToluaArgs module_function(lua_State* L, const char* function) {
        ToluaArgs args(L, function);
        args._next = 1;
        return args;
    }
    // Argument 1 is an object of T's Lua class or of a class derived from it;
    // nil passes this test (self() rejects it). The class's cached metatable
    // is compared first.
    template <class T>
    static ToluaArgs method(lua_State* L, const char* function) {
        ToluaArgs args(L, function);
        args._self = self_of<T>(L);
        if (!args._self) args._ok = tolua_isusertype(L, 1, LuaClass<T>::name, 0, &args._err) != 0;
        return args;
    }

    // The tests of the next argument, in order.
    ToluaArgs& number();            // a number
    ToluaArgs& numbers(int count);  // `count` numbers
    ToluaArgs& optional_number();   // a number, or nothing at all
    ToluaArgs& text();              // a string or a number; nil passes
    ToluaArgs& boolean();
    ToluaArgs& optional_boolean();            // a boolean, or nothing at all
    ToluaArgs& function();                    // a Lua function
    ToluaArgs& value_function();              // a Lua function, where nil is named a missing value
    ToluaArgs& object(const char* luaClass);  // an object of the class; nil passes
    ToluaArgs& userdata();                    // a full or light userdata
    ToluaArgs& table();                       // a table
    ToluaArgs& optional_table();              // a table, or nothing at all

    // For the classes whose self error names the object and the binding's C
    // function: "invalid '<object>' in function '<cFunction>'\n".
    ToluaArgs& self_named(const char* object, const char* cFunction) {
        _selfObject = object;
        _selfFunction = cFunction;
        return *this;
    }

    // Tests that no value follows the last argument; raises the argument
    // error when any test failed.
    void check();
    // The same tests without raising: whether every test passed and no value
    // follows the last argument (for functions that fall back on another
    // argument list before they report).
    bool fits();
    // check(), then the object in argument 1; raises the self error when it
    // is null.
    void* self();
    template <class T>
    T* self() {
        return static_cast<T*>(self());
    }
    // check(), then the object in argument 1, or null for nil (or an object
    // already gone), for the functions that then do nothing.
    template <class T>
    T* self_or_null() {
        check();
        return static_cast<T*>(_self ? _self : tolua_tousertype(_L, 1, nullptr));
    }

private:
    // Every form of the tests starts here: a call without the stack room
    // for the deepest walk is refused before any test (EntryRoom.h).
    ToluaArgs(lua_State* L, const char* function) : _L(L), _function(function) { check_entry_room(L); }
    ToluaArgs& test(bool passed);

    lua_State* _L;
    const char* _function;
    tolua_Error _err{};
    void* _self = nullptr;
    const char* _selfObject = nullptr;
    const char* _selfFunction = nullptr;
    int _next = 2;
    bool _ok = true;
};

// The object of a method that takes nothing, one number or one text.
template <class T>
T* tolua_self(lua_State* L, const char* function) {
    return ToluaArgs::method<T>(L, function).template self<T>();
}
template <class T>
T* tolua_self_number(lua_State* L, const char* function) {
    return ToluaArgs::method<T>(L, function).number().template self<T>();
}
template <class T>
T* tolua_self_text(lua_State* L, const char* function) {
    return ToluaArgs::method<T>(L, function).text().template self<T>();
}

// A Lua number (after a number() test) narrowed by its type's rule
// (luaconv::narrow): tolua_number<std::uint16_t>(L, 3).
template <class V>
inline V tolua_number(lua_State* L, int index) {
    return luaconv::narrow<V>(lua_tonumber(L, index));
}
// The number at `index` (after an optional_number() test) narrowed by its
// type's rule, or `fallback` when the call does not reach that slot.
template <class V>
inline V tolua_number_or(lua_State* L, int index, V fallback) {
    return lua_gettop(L) < index ? fallback : tolua_number<V>(L, index);
}
// A Lua value's truth (after a boolean() test).
inline bool tolua_bool(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
// The string at `index` (after a text() test: nil gives null).
inline const char* tolua_text(lua_State* L, int index) { return tolua_tostring(L, index, nullptr); }
// Every byte of the string at `index`, zero bytes included (after a text()
// test: nil gives an empty string).
std::string tolua_bytes(lua_State* L, int index);
// The object at `index` (after an object() test): null for nil and for an
// object already gone.
template <class T>
inline T* tolua_object(lua_State* L, int index) {
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}
// The structure at `index` (after a table() test: a Vec2, a Color4F, ...),
// read as the frame's reader of its type reads it; keys the table lacks
// keep the structure's defaults.
template <class T>
inline T tolua_record(lua_State* L, int index) {
    static constexpr Binding described{"", "", Form::HandWritten, true, 0};
    ArgOf<T> record;
    record.read(L, index, described);
    return record.get();
}
// The function at `index` as an owned handler (after a function() test).
inline LuaHandler tolua_handler(lua_State* L, int index) { return LuaHandler::store(L, index); }

// Pushes a number and returns 1, the count a binding of one result returns.
int push_number(lua_State* L, lua_Number value);
// Pushes the bytes of a text (zero bytes included) and returns 1.
int push_bytes(lua_State* L, const std::string& text);
// Pushes a zero-terminated text, or nil for null, and returns 1.
int push_text(lua_State* L, const char* text);
// Pushes an object under its class's Lua class (nil for null) and returns 1.
template <class T>
int push_tolua_object(lua_State* L, T* object) {
    tolua_pushusertype(L, object, LuaClass<T>::name);
    return 1;
}

// How Lua lets go of an object of a tolua++-style class that it deletes
// (obj:delete()) or collects (objects of new_local and of a call on the class
// table). A class specialises it where the object is not simply deleted.
template <class T>
struct LuaOwnership {
    // Why Lua may not destroy this object (delete raises it, the collector
    // leaves the object alone); null when it may.
    static const char* refusal(T*) { return nullptr; }
    static void destroy(lua_State*, T* object) { delete object; }
};

// The LuaOwnership of a reference-counted object: its last release frees it,
// never Lua (the engine or a pending call may still hold it), so its
// collector only checks its argument. A class's specialisation derives
// from it.
struct FreedByLastRelease {
    template <class T>
    static const char* refusal(T*) {
        return message_format(Message::FreedByLastRelease);
    }
    template <class T>
    static void destroy(lua_State*, T*) {}
};

namespace detail {
void push_new_object(lua_State* L, void* object, const char* luaClass, bool collected);
}  // namespace detail

// Pushes an object that Lua owns from now on (its class's collector destroys
// it) under its class's Lua class, and returns 1.
template <class T>
int push_collected_tolua_object(lua_State* L, T* object) {
    detail::push_new_object(L, object, LuaClass<T>::name, true);
    return 1;
}

// new and new_local of a class whose constructor takes nothing.
template <class T>
int tolua_new(lua_State* L) {
    ToluaArgs::static_call(L, LuaClass<T>::name, "new").check();
    detail::push_new_object(L, new T(), LuaClass<T>::name, false);
    return 1;
}

template <class T>
int tolua_new_local(lua_State* L) {
    ToluaArgs::static_call(L, LuaClass<T>::name, "new").check();
    detail::push_new_object(L, new T(), LuaClass<T>::name, true);
    return 1;
}

// obj:delete(): the object is destroyed and its userdata forgets it.
template <class T>
int tolua_delete(lua_State* L) {
    T* self = ToluaArgs::method<T>(L, "delete").template self<T>();
    if (const char* refusal = LuaOwnership<T>::refusal(self)) return luaL_error(L, "%s", refusal);
    forget_deleted_object(L, 1, self);
    LuaOwnership<T>::destroy(L, self);
    return 0;
}

// The class's ".collector", which tolua++ runs when it collects an object
// of the class, and which a script can call as well: anything but an object
// of the class raises the argument error, and the userdata forgets the
// object it destroys, so nothing is destroyed twice or used after.
template <class T>
int tolua_collector(lua_State* L) {
    auto* object = static_cast<T*>(collected_object(L, LuaClass<T>::name));
    if (!object || LuaOwnership<T>::refusal(object)) return 0;
    forget_deleted_object(L, 1, object);
    LuaOwnership<T>::destroy(L, object);
    return 0;
}

// Declares a tolua++-style class in the global table with the methods of
// `methods` and then of `more` (each ended by a null name). The self tests
// look their cached metatables up again afterwards.
void declare_tolua_class(lua_State* L, const char* luaClass, const char* luaBase, lua_CFunction collector,
                         const luaL_Reg* methods, const luaL_Reg* more = nullptr);

// The usual class of objects that Lua makes: new, new_local, the call on the
// class table and delete, ahead of `methods`, with the class's collector.
template <class T>
void declare_owned_tolua_class(lua_State* L, const char* luaBase, const luaL_Reg* methods) {
    static const luaL_Reg lifetime[] = {{"new", tolua_new<T>},
                                        {"new_local", tolua_new_local<T>},
                                        {".call", tolua_new_local<T>},
                                        {"delete", tolua_delete<T>},
                                        {nullptr, nullptr}};
    declare_tolua_class(L, LuaClass<T>::name, luaBase, tolua_collector<T>, lifetime, methods);
}

}  // namespace binding
