// The special row of "CDownLoad"; the plain ones and the registration
// lua_CDownLoad_define_classes are generated from descriptions/CDownLoad.
#include "bindings/app/lua_CDownLoad.h"

#include "bindings/app/CDownLoad/CDownLoad.h"
#include "bindings/app/lua_service_callback.h"

namespace {

void putText(LuaStack* stack, const std::string& text) { stack->putBytes(text.data(), text.size()); }

// What each kind hands its handler, in order: error (code, file, name),
// progress (total, received, file, name, extra), downloaded (file, name),
// processed (file, mark, name), completed (file, name).
int pushNotification(int32_t kind, LuaStack* stack, int32_t code, const DownloadTask& record) {
    switch (kind) {
        case DownloadNotifyError:
            stack->putInt(code);
            putText(stack, record.file);
            putText(stack, record.name);
            return 3;
        case DownloadNotifyProgress:
            // Plain Lua numbers, not 32-bit integers: sizes of 2 GiB and more stay exact.
            lua_pushnumber(stack->luaState(), record.total);
            lua_pushnumber(stack->luaState(), record.downloaded);
            putText(stack, record.file);
            putText(stack, record.name);
            putText(stack, record.extra);
            return 5;
        case DownloadNotifyProcessed:
            putText(stack, record.file);
            putText(stack, record.mark);
            putText(stack, record.name);
            return 3;
        default:  // downloaded, completed
            putText(stack, record.file);
            putText(stack, record.name);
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
        binding::tolua_handler(L, 3), [kind](LuaStack* stack, int32_t code, const DownloadTask& record) {
            return pushNotification(kind, stack, code, record);
        });
    return binding::push_number(L, service->registerCallFunc(kind, std::move(callback)));
}
