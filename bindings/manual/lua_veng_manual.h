// Where every hand-written core method reaches its class.
//
// lua_veng_add_manual runs once per state, after the core module and "gl"
// are registered: its rows, in order, raw-set fields into the class tables
// that the core registration made, and skip, silently, a class that this
// state does not register. Each row is one addition function named after its
// class; a row lists the fields in the order its class receives them. The
// rows, their tables and functions are generated from the "fields" tables of
// the core descriptions and their order from the module's additions-order
// (bindings/auto/core/additions.h declares them); only add_fields is written
// here.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace manual {

// One field an addition assigns.
struct Field {
    enum class Kind : unsigned char {
        Method,     // `function` under `name`
        Variable,   // getter `function` and setter `setter` (may be null) in ".get"/".set"
        Collector,  // `function` under ".collector", assigned after the other fields
    };
    Kind kind;
    const char* name;  // null ends a list
    lua_CFunction function;
    lua_CFunction setter;
};

// One row of lua_veng_add_manual.
struct Row {
    const char* luaClass;
    void (*add)(lua_State* L);
    const Field* fields;
};

// The rows in the order lua_veng_add_manual runs them; `count` receives
// their number.
const Row* rows(std::size_t* count);

// Assigns `fields` into the class table of `luaClass` when this state
// registers that class; the stack is left as found.
void add_fields(lua_State* L, const char* luaClass, const Field* fields);

}  // namespace manual
