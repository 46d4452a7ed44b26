// The special row of "CDownLoad"; the plain ones and the registration
// lua_CDownLoad_define_classes are generated from descriptions/CDownLoad.
#include "bindings/app/lua_CDownLoad.h"

#include "bindings/app/CDownLoad/CDownLoad.h"

int lua_CDownLoad_registerCallFunc(lua_State* L) {
    using binding::ToluaArgs;
    auto* service =
        ToluaArgs::method<CDownLoad>(L, "registerCallFunc").number().value_function().self<CDownLoad>();
    // A refused kind keeps no handler, so its function is released at once.
    return binding::push_number(
        L, service->registerCallFunc(binding::tolua_int32(L, 2), binding::tolua_handler(L, 3)));
}
