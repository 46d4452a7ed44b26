// The bindings of "cc.XMLHttpRequest", which its description declares:
// properties for the request's state and outcome, methods to open,
// configure, send and abort it and to file the ready-state handler (kind
// HANDLER_XHR_READY_STATE).
//
// Every function and accessor tests self first (the frame's self error,
// named after the bare function), then its argument count (the values after
// self) with the method's own message. Arguments are read loosely: texts from strings or
// numbers (anything else reads as ""), flags by truth, numbers by Lua's
// conversion.
#include <cstdint>
#include <string>

#include <tolua++.h>

#include "bindings/auto/network/xmlhttprequest.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/Messages.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"
#include "script/ScriptValue.h"

namespace {

using Request = LuaMinXmlHttpRequest;

constexpr const char* kClassName = "XMLHttpRequest";

Request* selfOf(lua_State* L, const char* function) {
    Request* self = binding::self_of<Request>(L);
    if (!self) binding::raise_invalid_self_of(L, function);
    return self;
}

// A string's bytes or a number's text; "" for anything else.
std::string textAt(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

// ---- properties ----

// A property's value as its getter gives it.
template <auto getter>
int get(lua_State* L, const char* getterName) {
    binding::push_result(L, (selfOf(L, getterName)->*getter)());  // a text up to a zero byte
    return 1;
}

// The value a property setter takes: numbers truncated to 32 bits, any
// value as its truth.
template <class V>
V propertyValueAt(lua_State* L, int index);

template <class Setter>
struct SetterValue;
template <class V>
struct SetterValue<void (Request::*)(V)> {
    using type = V;
};
template <>
int propertyValueAt<int>(lua_State* L, int index) {
    return luaconv::to_int32(lua_tonumber(L, index));
}
template <>
std::uint32_t propertyValueAt<std::uint32_t>(lua_State* L, int index) {
    return luaconv::to_uint32(lua_tonumber(L, index));
}
template <>
bool propertyValueAt<bool>(lua_State* L, int index) {
    return lua_toboolean(L, index) != 0;
}

template <auto setter>
int set(lua_State* L, const char* setterName) {
    Request* self = selfOf(L, setterName);
    binding::check_method_of_class_count(L, setterName, kClassName, 1);
    (self->*setter)(propertyValueAt<typename SetterValue<decltype(setter)>::type>(L, 2));
    return 0;
}

int pushResponseData(lua_State* L, const Request* self) {
    lua_pushlstring(L, self->responseData().data(), self->dataSize());
    return 1;
}

}  // namespace

// The properties' accessors, which the description's variables table names.
namespace xhr_properties {

int getResponseType(lua_State* L) { return get<&Request::responseType>(L, "getResponseType"); }
int setResponseType(lua_State* L) { return set<&Request::setResponseType>(L, "setResponseType"); }
int getWithCredentials(lua_State* L) { return get<&Request::withCredentials>(L, "getWithCredentials"); }
int setWithCredentials(lua_State* L) { return set<&Request::setWithCredentials>(L, "setWithCredentials"); }
int getTimeout(lua_State* L) { return get<&Request::timeout>(L, "getTimeout"); }
int setTimeout(lua_State* L) { return set<&Request::setTimeout>(L, "setTimeout"); }
int getReadyState(lua_State* L) { return get<&Request::readyState>(L, "getReadyState"); }
int getStatus(lua_State* L) { return get<&Request::status>(L, "getStatus"); }
int getStatusText(lua_State* L) { return get<&Request::statusText>(L, "getStatusText"); }

int getResponseText(lua_State* L) { return pushResponseData(L, selfOf(L, "getResponseText")); }

// By response type: JSON (4) the data as text and a table of bytes (1), each
// only once a reply is stored without error; any other type the data as text.
int getResponse(lua_State* L) {
    Request* self = selfOf(L, "getResponse");
    const int type = self->responseType();
    if (type != Request::kResponseTypeJson && type != Request::kResponseTypeArrayBuffer)
        return pushResponseData(L, self);
    if (self->readyState() != Request::kDone || self->errorFlag()) return 0;
    if (type == Request::kResponseTypeJson) return pushResponseData(L, self);
    // The table goes through the engine's stack, which must be this state's.
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack || stack->luaState() != L) return 0;
    ScriptValueArray bytes;
    bytes.reserve(self->dataSize());
    for (size_t i = 0; i < self->dataSize(); ++i)
        bytes.push_back(ScriptValue::makeInt(static_cast<unsigned char>(self->responseData()[i])));
    stack->putValueArray(bytes);
    return 1;
}

}  // namespace xhr_properties

// ---- functions ----

int lua_veng_network_XMLHttpRequest_constructor(lua_State* L) {
    static constexpr binding::Binding b{kClassName, "lua_veng_network_XMLHttpRequest_constructor",
                                        binding::Form::New, true, 0};
    binding::check_count(L, b);
    auto* request = new Request();
    request->autorelease();
    push_object_to_lua(L, "cc.XMLHttpRequest", request);
    return 1;
}

int lua_veng_network_XMLHttpRequest_open(lua_State* L) {
    Request* self = selfOf(L, "open");
    const int argc =
        binding::check_method_of_class_count(L, "open", kClassName, binding::ArgumentCounts::at_least(2), 2);
    const bool async = argc == 2 || lua_toboolean(L, 4) != 0;
    self->open(textAt(L, 2), textAt(L, 3), async);
    return 0;
}

int lua_veng_network_XMLHttpRequest_send(lua_State* L) {
    Request* self = selfOf(L, "send");
    const int type = lua_type(L, 2);
    if (binding::argument_count(L) == 1 && (type == LUA_TSTRING || type == LUA_TNUMBER)) {
        size_t length = 0;
        const char* body = lua_tolstring(L, 2, &length);
        self->send(body, length);
    } else {
        self->send(nullptr, 0);
    }
    return 0;
}

int lua_veng_network_XMLHttpRequest_abort(lua_State* L) {
    Request* self = selfOf(L, "abort");
    if (binding::argument_count(L) > 0) return 0;  // with any argument nothing happens at all
    self->abort();
    return 0;
}

int lua_veng_network_XMLHttpRequest_setRequestHeader(lua_State* L) {
    Request* self = selfOf(L, "setRequestHeader");
    binding::check_method_of_class_count(L, "setRequestHeader", kClassName, 2);
    self->storeRequestHeader(textAt(L, 2), textAt(L, 3));
    return 0;
}

int lua_veng_network_XMLHttpRequest_getAllResponseHeaders(lua_State* L) {
    Request* self = selfOf(L, "getAllResponseHeaders");
    binding::check_method_of_class_count(L, "getAllResponseHeaders", kClassName, 0);
    std::string all;
    for (const auto& header : self->responseHeaders()) all += header.first + ": " + header.second + "\n";
    lua_pushlstring(L, all.data(), all.size());
    return 1;
}

int lua_veng_network_XMLHttpRequest_getResponseHeader(lua_State* L) {
    Request* self = selfOf(L, "getResponseHeader");
    binding::check_method_of_class_count(L, "getResponseHeader", kClassName, 1);
    const auto& headers = self->responseHeaders();
    const auto header = headers.find(textAt(L, 2));
    if (header == headers.end())
        lua_pushnil(L);
    else
        lua_pushlstring(L, header->second.data(), header->second.size());
    return 1;
}

int lua_veng_network_XMLHttpRequest_registerScriptHandler(lua_State* L) {
    Request* self = selfOf(L, "registerScriptHandler");
    binding::check_method_of_class_count(L, "registerScriptHandler", kClassName, 1);
    // A value that is not a function files id 0: the earlier handler is
    // released and none is called afterwards.
    ScriptHandlerMgr::of(L).setHandler(self, LuaHandler::store(L, 2),
                                             veng::HANDLER_XHR_READY_STATE);
    return 0;
}

int lua_veng_network_XMLHttpRequest_unregisterScriptHandler(lua_State* L) {
    Request* self = selfOf(L, "unregisterScriptHandler");
    binding::check_method_of_class_count(L, "unregisterScriptHandler", kClassName, 0);
    ScriptHandlerMgr::of(L).dropHandler(self, veng::HANDLER_XHR_READY_STATE);
    return 0;
}
