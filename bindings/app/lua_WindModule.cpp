// The special rows of "WindModule"; the plain ones and the registration
// lua_WindModule_define_classes are generated from descriptions/WindModule.
#include "bindings/app/lua_WindModule.h"

#include <memory>

#include "bindings/app/WindModule/WindModule.h"

using binding::push_number;
using binding::tolua_number;
using binding::ToluaArgs;

namespace {

// The window message is the hottest delivery: its three integers go
// straight onto the stack above the function, and its result is not read.
class LuaMessageReceiver final : public WindModule::MessageReceiver {
public:
    explicit LuaMessageReceiver(LuaHandler handler) : _handler(std::move(handler)) {}
    void receive(std::int32_t message, std::int32_t wParam, std::int32_t lParam) override {
        _handler.deliverIntegers({message, wParam, lParam});
    }

private:
    const LuaHandler _handler;
};

}  // namespace

std::unique_ptr<WindModule::MessageReceiver> lua_WindModule_messageReceiver(LuaHandler handler) {
    if (!handler) return nullptr;
    return std::make_unique<LuaMessageReceiver>(std::move(handler));
}

int lua_WindModule_regWndPro(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "regWndPro").function().self<WindModule>();
    return push_number(
        L, self->setMessageReceiver(lua_WindModule_messageReceiver(binding::tolua_handler(L, 2))));
}

int lua_WindModule_size(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "size").numbers(2).optional_number().self<WindModule>();
    return push_number(
        L, self->size(tolua_number<int>(L, 2), tolua_number<int>(L, 3), binding::tolua_number_or(L, 4, 1)));
}

namespace {

// Word and byte helpers are statics called on the object; their parts reach
// Lua as signed 16-bit and 8-bit values.
template <class Signed, std::uint32_t (*Part)(std::uint32_t)>
int signedPart(lua_State* L, const char* name) {
    ToluaArgs::method<WindModule>(L, name).number().self<WindModule>();
    return push_number(L, static_cast<Signed>(Part(tolua_number<std::uint32_t>(L, 2))));
}

// Screen sizes reach Lua as unsigned 32-bit words.
template <int (WindModule::*Size)() const>
int unsignedSize(lua_State* L, const char* name) {
    auto* self = ToluaArgs::method<WindModule>(L, name).self<WindModule>();
    return push_number(L, static_cast<std::uint32_t>((self->*Size)()));
}

}  // namespace

int lua_WindModule_highWord(lua_State* L) {
    return signedPart<std::int16_t, WindModule::highWord>(L, "highWord");
}
int lua_WindModule_lowerWord(lua_State* L) {
    return signedPart<std::int16_t, WindModule::lowerWord>(L, "lowerWord");
}
int lua_WindModule_highByte(lua_State* L) {
    return signedPart<std::int8_t, WindModule::highByte>(L, "highByte");
}
int lua_WindModule_lowerByte(lua_State* L) {
    return signedPart<std::int8_t, WindModule::lowerByte>(L, "lowerByte");
}

int lua_WindModule_getScreenH(lua_State* L) { return unsignedSize<&WindModule::getScreenH>(L, "getScreenH"); }
int lua_WindModule_getScreenW(lua_State* L) { return unsignedSize<&WindModule::getScreenW>(L, "getScreenW"); }
int lua_WindModule_getScreenHNotitle(lua_State* L) {
    return unsignedSize<&WindModule::getScreenHNotitle>(L, "getScreenHNotitle");
}
int lua_WindModule_getScreenWNotitle(lua_State* L) {
    return unsignedSize<&WindModule::getScreenWNotitle>(L, "getScreenWNotitle");
}

int lua_WindModule_setTextFromClipboard(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "setTextFromClipboard").text().self<WindModule>();
    // nil (which passes the text test) offers an empty text.
    const char* text = binding::tolua_text(L, 2);
    return push_number(L, self->setTextFromClipboard(text ? text : ""));
}
