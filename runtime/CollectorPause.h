// Holds a state's garbage collector still while a batch of registrations
// runs. Registering makes tables, strings and functions that all stay
// reachable, so the collector's steps during it free nothing and only cost
// time (at launch they were a tenth of the registrations' work). It runs
// again when the batch ends.
#pragma once

extern "C" {
#include "lua.h"
}

namespace binding {

class CollectorPause {
public:
    explicit CollectorPause(lua_State* L) : _L(L) { lua_gc(L, LUA_GCSTOP, 0); }
    ~CollectorPause() { lua_gc(_L, LUA_GCRESTART, 0); }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    lua_State* _L;
};

}  // namespace binding
