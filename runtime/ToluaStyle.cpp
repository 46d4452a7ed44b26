/*
 * Tests the arguments of tolua++-style bindings in a chain, pushes their results and declares
 * their classes. The chain shares one cursor, one pass flag and one error record: a test looks at
 * the slot under the cursor and moves it on, and after the first failure the later tests leave all
 * three alone. A failed test raises nothing by itself; check() or self() at the end of the chain
 * does, from the recorded error, while fits() only answers.
 */
#include "runtime/ToluaStyle.h"

#include "runtime/ClassMetatables.h"
#include "runtime/FunctionStore.h"

namespace binding {

ToluaArgs ToluaArgs::static_call(lua_State* L, const char* luaClass, const char* function) {
    ToluaArgs args(L, function);
    args._ok = tolua_isusertable(L, 1, luaClass, 0, &args._err) != 0;
    return args;
}

ToluaArgs& ToluaArgs::test(bool passed) {
    ++_next;
    _ok = passed;
    return *this;
}

// Each test runs only while every earlier one passed, so the error names
// the first argument that failed. The common case (a value of exactly the
// type asked for) is answered without tolua++, which is asked only for the
// rest and for its error record.
ToluaArgs& ToluaArgs::number() {
    if (!_ok) return *this;
    // tolua's test also accepts a string that converts to a number, such as "12", so the type
    // comparison is only a shortcut and cannot replace it.
    return test(lua_type(_L, _next) == LUA_TNUMBER || tolua_isnumber(_L, _next, 0, &_err) != 0);
}

ToluaArgs& ToluaArgs::numbers(int count) {
    for (int i = 0; i < count; ++i) number();
    return *this;
}

ToluaArgs& ToluaArgs::optional_number() {
    // The cursor moves on even when the slot is absent: called with self alone, the test passes at
    // slot 2, the cursor becomes 3, and fits() still sees a top of 1 below it.
    return _ok ? test(tolua_isnumber(_L, _next, 1, &_err) != 0) : *this;
}

ToluaArgs& ToluaArgs::text() {
    if (!_ok) return *this;
    return test(lua_type(_L, _next) == LUA_TSTRING || tolua_isstring(_L, _next, 0, &_err) != 0);
}

ToluaArgs& ToluaArgs::boolean() { return _ok ? test(tolua_isboolean(_L, _next, 0, &_err) != 0) : *this; }

ToluaArgs& ToluaArgs::optional_boolean() {
    return _ok ? test(tolua_isboolean(_L, _next, 1, &_err) != 0) : *this;
}

ToluaArgs& ToluaArgs::function() {
    return _ok ? test(toluafix_check_function(_L, _next, "LUA_FUNCTION", 0, &_err) != 0) : *this;
}

ToluaArgs& ToluaArgs::value_function() {
    if (!_ok) return *this;
    // Here a true answer is the failure, so the flag is cleared by hand; the error record then
    // describes the nil instead of a wrong type.
    if (tolua_isvaluenil(_L, _next, &_err)) {
        _ok = false;
        return *this;
    }
    return function();
}

ToluaArgs& ToluaArgs::object(const char* luaClass) {
    return _ok ? test(tolua_isusertype(_L, _next, luaClass, 0, &_err) != 0) : *this;
}

ToluaArgs& ToluaArgs::table() {
    if (!_ok) return *this;
    return test(lua_type(_L, _next) == LUA_TTABLE || tolua_istable(_L, _next, 0, &_err) != 0);
}

ToluaArgs& ToluaArgs::optional_table() { return _ok ? test(tolua_istable(_L, _next, 1, &_err) != 0) : *this; }

ToluaArgs& ToluaArgs::userdata() { return _ok ? test(tolua_isuserdata(_L, _next, 0, &_err) != 0) : *this; }

void ToluaArgs::check() {
    if (fits()) return;
    // Not pushed: tolua's error function names the type of the slot above
    // the last argument too ("[no object]").
    char text[160];
    format_message(text, sizeof text, Message::ToluaArgumentError, _function);
    tolua_error(_L, text, &_err);
}

// The cursor now stands one past the last tested slot. After one number(), it is 3: a top of 2
// fits, while a third value makes tolua_isnoobj fail and record that slot.
bool ToluaArgs::fits() { return _ok && (lua_gettop(_L) < _next || tolua_isnoobj(_L, _next, &_err)); }

void* ToluaArgs::self() {
    check();
    if (!_self) _self = tolua_tousertype(_L, 1, nullptr);
    if (_self) return _self;
    if (_selfObject) raise_invalid_named_self(_L, _selfObject, _selfFunction);
    raise_invalid_self_of(_L, _function);
}

int push_number(lua_State* L, lua_Number value) {
    lua_pushnumber(L, value);
    return 1;
}

std::string tolua_bytes(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // The length comes from Lua, so zero bytes survive; building from the pointer alone would stop
    // at the first one.
    return text ? std::string(text, length) : std::string();
}

int push_text(lua_State* L, const char* text) {
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    return 1;
}

int push_bytes(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

namespace detail {

void push_new_object(lua_State* L, void* object, const char* luaClass, bool collected) {
    tolua_pushusertype(L, object, luaClass);
    if (collected) tolua_register_gc(L, lua_gettop(L));
}

}  // namespace detail

void declare_tolua_class(lua_State* L, const char* luaClass, const char* luaBase, lua_CFunction collector,
                         const luaL_Reg* methods, const luaL_Reg* more) {
    tolua_open(L);
    int methodCount = 0;
    // Either list may be null, as `more` is by default.
    for (const luaL_Reg* list : {methods, more})
        for (const luaL_Reg* m = list; m && m->name; ++m) ++methodCount;
    const bool guarded =
        make_class_metatables(L, luaClass, luaBase, methodCount, false, collector != nullptr);
    tolua_usertype(L, luaClass);
    if (luaBase && *luaBase) tolua_usertype(L, luaBase);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, luaClass, luaClass, luaBase ? luaBase : "", collector);
    tolua_beginmodule(L, luaClass);
    // Rows are set in order, so a name in `more` replaces the same name in `methods`.
    for (const luaL_Reg* list : {methods, more})
        for (const luaL_Reg* m = list; m && m->name; ++m) tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    tolua_endmodule(L);
    install_index_event(L, luaClass, guarded);
    class_declared(L);
}

}  // namespace binding
