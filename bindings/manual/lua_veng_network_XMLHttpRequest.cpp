// The bindings of "cc.XMLHttpRequest", which its description declares:
// properties for the request's state and outcome, methods to open,
// configure, send and abort it and to file the ready-state handler (kind
// HANDLER_XHR_READY_STATE).
//
// Every function and accessor is written on the frame: self is tested first
// (its message names the bare function, the description's native name), then
// the argument count (the values after self) with the older classes' message
// that names the function and the class. Arguments are read loosely: texts
// from strings or numbers (anything else reads as ""), flags by truth,
// numbers by Lua's conversion. Functions that change the request return
// nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "bindings/auto/network/xmlhttprequest.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/ValueConversions.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using Request = LuaMinXmlHttpRequest;
using binding::AnyArguments;
using binding::Binding;
using binding::Call;
using binding::Form;
using binding::Loose;
using binding::NoResultCall;
using binding::Pushed;

// ---- properties ----

// A property's value as its getter gives it (a text up to a zero byte); values
// after self are passed over.
template <auto getter>
int get(lua_State* L, const Binding& b) {
    return binding::method<Request>(L, b, [](Call& c, Request* self) {
        return c.list<AnyArguments>([self](AnyArguments) { return (self->*getter)(); });
    });
}

// The value a property setter takes, read loosely: numbers narrowed by the
// value's type, any value as its truth.
template <auto setter>
int set(lua_State* L, const Binding& b) {
    using Value = typename binding::EngineParameters<decltype(setter)>::template Parameter<0>;
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<Value>>([self](Value value) { (self->*setter)(value); });
    });
}

// The response data as a string of exactly its size.
Pushed pushResponseData(lua_State* L, const Request* self) {
    lua_pushlstring(L, self->responseData().data(), self->dataSize());
    return {1};
}

// The response data as a table of its bytes, each 0 to 255, at 1 to n.
Pushed pushResponseBytes(lua_State* L, const Request* self) {
    push_byte_array_to_lua(L, reinterpret_cast<const unsigned char*>(self->responseData().data()),
                           self->dataSize());
    return {1};
}

// A call that does nothing, before self is tested, when any value follows
// argument 1.
struct IgnoresValuesRules : binding::NoResultRules {
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
};
using IgnoresValuesCall = binding::BasicCall<IgnoresValuesRules>;

}  // namespace

// The properties' accessors, which the description's variables table names.
namespace xhr_properties {

int getResponseType(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getResponseType", "getResponseType", Form::MethodOfClass,
                               true, 0};
    return get<&Request::responseType>(L, b);
}

int setResponseType(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:setResponseType", "setResponseType", Form::MethodOfClass,
                               true, 1};
    return set<&Request::setResponseType>(L, b);
}

int getWithCredentials(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getWithCredentials", "getWithCredentials",
                               Form::MethodOfClass, true, 0};
    return get<&Request::withCredentials>(L, b);
}

int setWithCredentials(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:setWithCredentials", "setWithCredentials",
                               Form::MethodOfClass, true, 1};
    return set<&Request::setWithCredentials>(L, b);
}

int getTimeout(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getTimeout", "getTimeout", Form::MethodOfClass, true, 0};
    return get<&Request::timeout>(L, b);
}

int setTimeout(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:setTimeout", "setTimeout", Form::MethodOfClass, true, 1};
    return set<&Request::setTimeout>(L, b);
}

int getReadyState(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getReadyState", "getReadyState", Form::MethodOfClass, true,
                               0};
    return get<&Request::readyState>(L, b);
}

int getStatus(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getStatus", "getStatus", Form::MethodOfClass, true, 0};
    return get<&Request::status>(L, b);
}

int getStatusText(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getStatusText", "getStatusText", Form::MethodOfClass, true,
                               0};
    return get<&Request::statusText>(L, b);
}

int getResponseText(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getResponseText", "getResponseText", Form::MethodOfClass,
                               true, 0};
    return binding::method<Request>(L, b, [](Call& c, Request* self) {
        return c.list<AnyArguments>([&](AnyArguments) { return pushResponseData(c.L, self); });
    });
}

// By response type: JSON (4) the data as text and a table of bytes (1), each
// only once a reply is stored without error; any other type the data as text.
int getResponse(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getResponse", "getResponse", Form::MethodOfClass, true, 0};
    return binding::method<Request>(L, b, [](Call& c, Request* self) {
        return c.list<AnyArguments>([&](AnyArguments) {
            const int type = self->responseType();
            if (type != Request::kResponseTypeJson && type != Request::kResponseTypeArrayBuffer)
                return pushResponseData(c.L, self);
            if (self->readyState() != Request::kDone || self->errorFlag()) return Pushed{0};
            if (type == Request::kResponseTypeJson) return pushResponseData(c.L, self);
            return pushResponseBytes(c.L, self);
        });
    });
}

}  // namespace xhr_properties

// ---- functions ----

int lua_veng_network_XMLHttpRequest_constructor(lua_State* L) {
    static constexpr Binding b{"XMLHttpRequest", "lua_veng_network_XMLHttpRequest_constructor", Form::New,
                               true, 0};
    return binding::call(
        L, b, [](Call& c) { return c.list<>([] { return binding::Created<Request>{new Request()}; }); });
}

// Async unless a third value says otherwise; values after it are passed over.
int lua_veng_network_XMLHttpRequest_open(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:open", "open", Form::MethodOfClass, true, 2};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<std::string>, Loose<std::string>, std::optional<Loose<bool>>, AnyArguments>(
            [self](const std::string& method, const std::string& url, std::optional<bool> async,
                   AnyArguments) { self->open(method, url, async.value_or(true)); });
    });
}

// Exactly one value, a string or a number, is the body; any other call sends
// none.
int lua_veng_network_XMLHttpRequest_send(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:send", "send", Form::MethodOfClass, true, 0};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<binding::Maybe<binding::Text>>([self](const std::optional<std::string>& body) {
            if (body)
                self->send(body->data(), body->size());
            else
                self->send(nullptr, 0);
        }) || c.list<AnyArguments>([self](AnyArguments) { self->send(nullptr, 0); });
    });
}

int lua_veng_network_XMLHttpRequest_abort(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:abort", "abort", Form::MethodOfClass, true, 0};
    // With any argument nothing happens at all, before self is looked at:
    // no object is read, so no self can be misused.
    return binding::method<Request, IgnoresValuesCall>(
        L, b, binding::ArgumentCounts::at_most(0),
        [](IgnoresValuesCall& c, Request* self) { return c.list<>([self] { self->abort(); }); });
}

int lua_veng_network_XMLHttpRequest_setRequestHeader(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:setRequestHeader", "setRequestHeader", Form::MethodOfClass,
                               true, 2};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<std::string>, Loose<std::string>>(
            [self](const std::string& name, const std::string& value) {
                self->storeRequestHeader(name, value);
            });
    });
}

int lua_veng_network_XMLHttpRequest_getAllResponseHeaders(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getAllResponseHeaders", "getAllResponseHeaders",
                               Form::MethodOfClass, true, 0};
    return binding::method<Request>(L, b, [](Call& c, Request* self) {
        return c.list<>([&] {
            std::string all;
            for (const auto& header : self->responseHeaders())
                all += header.first + ": " + header.second + "\n";
            return Pushed{binding::push_bytes(c.L, all)};
        });
    });
}

// The value stored under exactly that name, nil when none is.
int lua_veng_network_XMLHttpRequest_getResponseHeader(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:getResponseHeader", "getResponseHeader",
                               Form::MethodOfClass, true, 1};
    return binding::method<Request>(L, b, [](Call& c, Request* self) {
        return c.list<Loose<std::string>>([&](const std::string& name) {
            const auto& headers = self->responseHeaders();
            const auto header = headers.find(name);
            if (header == headers.end()) {
                lua_pushnil(c.L);
                return Pushed{1};
            }
            return Pushed{binding::push_bytes(c.L, header->second)};
        });
    });
}

// A value that is not a function files no handler: the earlier one is
// released and none is called afterwards.
int lua_veng_network_XMLHttpRequest_registerScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:registerScriptHandler", "registerScriptHandler",
                               Form::MethodOfClass, true, 1};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<LuaHandler>([&](LuaHandler& function) {
            ScriptHandlerMgr::of(c.L).setHandler(self, std::move(function), veng::HANDLER_XHR_READY_STATE);
        });
    });
}

int lua_veng_network_XMLHttpRequest_unregisterScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.XMLHttpRequest:unregisterScriptHandler", "unregisterScriptHandler",
                               Form::MethodOfClass, true, 0};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<>([&] { ScriptHandlerMgr::of(c.L).dropHandler(self, veng::HANDLER_XHR_READY_STATE); });
    });
}
