// The special row of "CDownLoad"; the plain ones and the registration
// lua_CDownLoad_define_classes are generated from descriptions/CDownLoad.
#include "bindings/app/lua_CDownLoad.h"

#include "bindings/app/CDownLoad/CDownLoad.h"
#include "bindings/app/lua_service_callback.h"

namespace {

void putText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// What each kind hands its handler, in order: error (code, file, name),
// progress (total, received, file, name, extra), downloaded (file, name),
// processed (file, mark, name), completed (file, name).
int pushNotification(int32_t kind, lua_State* L, int32_t code, const DownloadTask& record) {
    switch (kind) {
        case DownloadNotifyError:
            lua_pushinteger(L, code);
            putText(L, record.file);
            putText(L, record.name);
            return 3;
        case DownloadNotifyProgress:
            // Plain Lua numbers, not 32-bit integers: sizes of 2 GiB and more stay exact.
            lua_pushnumber(L, record.total);
            lua_pushnumber(L, record.downloaded);
            putText(L, record.file);
            putText(L, record.name);
            putText(L, record.extra);
            return 5;
        case DownloadNotifyProcessed:
            putText(L, record.file);
            putText(L, record.mark);
            putText(L, record.name);
            return 3;
        default:  // downloaded, completed
            putText(L, record.file);
            putText(L, record.name);
            return 2;
    }
}

}  // namespace

int lua_CDownLoad_registerCallFunc(lua_State* L) {
    using binding::ToluaArgs;
    auto* service =
        ToluaArgs::method<CDownLoad>(L, "registerCallFunc").number().value_function().self<CDownLoad>();
    const int32_t kind = binding::tolua_number<int32_t>(L, 2);
    // A refused kind keeps no callback, so its function is released at once.
    CDownLoad::Callback callback = client_binding::lua_callback<int32_t, const DownloadTask&>(
        binding::tolua_handler(L, 3), [kind](lua_State* state, int32_t code, const DownloadTask& record) {
            return pushNotification(kind, state, code, record);
        });
    return binding::push_number(L, service->registerCallFunc(kind, std::move(callback)));
}
