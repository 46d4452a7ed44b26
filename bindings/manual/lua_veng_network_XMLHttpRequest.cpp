// The bindings of "cc.XMLHttpRequest", which its description declares:
// properties for the request's state and outcome, methods to open,
// configure, send and abort it and to file the ready-state handler (kind
// HANDLER_XHR_READY_STATE).
//
// Every function and accessor tests self first (the frame's self error,
// named after the bare function), then its argument count (the values after
// self) with the method's own message. Arguments are read loosely: texts
// from strings or numbers (anything else reads as ""), flags by truth,
// numbers by Lua's conversion.
#include <cstdint>
#include <optional>
#include <string>

#include <tolua++.h>

#include "bindings/auto/network/xmlhttprequest.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"
#include "script/ScriptValue.h"

namespace {

using binding::AnyArguments;
using binding::Binding;
using binding::Form;
using binding::Loose;
using binding::NoResultCall;
using binding::Pushed;
using Request = LuaMinXmlHttpRequest;

constexpr const char* kClassName = "XMLHttpRequest";

// The description of a function or accessor: named after the bare function,
// its count message the method-of-class one.
constexpr Binding described(const char* function, int expected) {
    return Binding{function, function, Form::MethodOfClass, true, expected, kClassName};
}

Pushed pushResponseData(lua_State* L, const Request* self) {
    lua_pushlstring(L, self->responseData().data(), self->dataSize());
    return {1};
}

// ---- properties ----

// A property's value as its getter gives it (a text up to a zero byte),
// whatever follows the request.
template <auto getter>
int get(lua_State* L, const char* getterName) {
    const Binding b = described(getterName, 0);
    return binding::method<Request>(L, b, [](binding::Call& c, Request* self) {
        return c.list<AnyArguments>([self](AnyArguments) { return (self->*getter)(); });
    });
}

// The value a property setter takes: numbers truncated to 32 bits, any
// value as its truth.
template <class Setter>
struct SetterValue;
template <class V>
struct SetterValue<void (Request::*)(V)> {
    using type = V;
};

template <auto setter>
int set(lua_State* L, const char* setterName) {
    using V = typename SetterValue<decltype(setter)>::type;
    const Binding b = described(setterName, 1);
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<V>>([self](V value) { (self->*setter)(value); });
    });
}

// A function that reads nothing of what follows the request.
template <class Answer>
int any_count(lua_State* L, const Binding& b, Answer answer) {
    return binding::method<Request>(L, b, [&answer](binding::Call& c, Request* self) {
        return c.list<AnyArguments>([&](AnyArguments) { return answer(c.L, self); });
    });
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

int getResponseText(lua_State* L) {
    static constexpr Binding b = described("getResponseText", 0);
    return any_count(L, b, pushResponseData);
}

// By response type: JSON (4) the data as text and a table of bytes (1), each
// only once a reply is stored without error; any other type the data as text.
int getResponse(lua_State* L) {
    static constexpr Binding b = described("getResponse", 0);
    return any_count(L, b, [](lua_State* L, Request* self) {
        const int type = self->responseType();
        if (type != Request::kResponseTypeJson && type != Request::kResponseTypeArrayBuffer)
            return pushResponseData(L, self);
        if (self->readyState() != Request::kDone || self->errorFlag()) return Pushed{0};
        if (type == Request::kResponseTypeJson) return pushResponseData(L, self);
        // The table goes through the engine's stack, which must be this state's.
        LuaEngine* engine = LuaEngine::existingInstance();
        LuaStack* stack = engine ? engine->luaStack() : nullptr;
        if (!stack || stack->luaState() != L) return Pushed{0};
        ScriptValueArray bytes;
        bytes.reserve(self->dataSize());
        for (size_t i = 0; i < self->dataSize(); ++i)
            bytes.push_back(ScriptValue::makeInt(static_cast<unsigned char>(self->responseData()[i])));
        stack->putValueArray(bytes);
        return Pushed{1};
    });
}

}  // namespace xhr_properties

// ---- functions ----

int lua_veng_network_XMLHttpRequest_constructor(lua_State* L) {
    static constexpr Binding b{kClassName, "lua_veng_network_XMLHttpRequest_constructor", Form::New, true, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([&] {
            auto* request = new Request();
            request->autorelease();
            push_object_to_lua(c.L, "cc.XMLHttpRequest", request);
            return Pushed{1};
        });
    });
}

// (method, url[, async = true, ...]).
int lua_veng_network_XMLHttpRequest_open(lua_State* L) {
    static constexpr Binding b = described("open", 2);
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<std::string>, Loose<std::string>, std::optional<Loose<bool>>, AnyArguments>(
            [self](const std::string& method, const std::string& url, std::optional<bool> async,
                   AnyArguments) { self->open(method, url, async.value_or(true)); });
    });
}

// One string or number sends its bytes; anything else sends no body.
int lua_veng_network_XMLHttpRequest_send(lua_State* L) {
    static constexpr Binding b{"send", "send", Form::MethodOfClass, false, 0, kClassName};
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<binding::Text>([self](const std::string& body) {
            self->send(body.data(), body.size());
        }) || c.list<AnyArguments>([self](AnyArguments) { self->send(nullptr, 0); });
    });
}

// With any argument nothing happens at all, before self is looked at.
struct AbortRules : binding::NoResultRules {
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
};

int lua_veng_network_XMLHttpRequest_abort(lua_State* L) {
    static constexpr Binding b = described("abort", 0);
    using AbortCall = binding::BasicCall<AbortRules>;
    return binding::method<Request, AbortCall>(
        L, b, binding::ArgumentCounts::at_most(0), [](AbortCall& c, Request* self) {
            return c.list<AnyArguments>([self](AnyArguments) { self->abort(); });
        });
}

int lua_veng_network_XMLHttpRequest_setRequestHeader(lua_State* L) {
    static constexpr Binding b = described("setRequestHeader", 2);
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<Loose<std::string>, Loose<std::string>>(
            [self](const std::string& name, const std::string& value) {
                self->storeRequestHeader(name, value);
            });
    });
}

int lua_veng_network_XMLHttpRequest_getAllResponseHeaders(lua_State* L) {
    static constexpr Binding b = described("getAllResponseHeaders", 0);
    return binding::method<Request>(L, b, [](binding::Call& c, Request* self) {
        return c.list<>([&] {
            std::string all;
            for (const auto& header : self->responseHeaders())
                all += header.first + ": " + header.second + "\n";
            lua_pushlstring(c.L, all.data(), all.size());
            return Pushed{1};
        });
    });
}

int lua_veng_network_XMLHttpRequest_getResponseHeader(lua_State* L) {
    static constexpr Binding b = described("getResponseHeader", 1);
    return binding::method<Request>(L, b, [](binding::Call& c, Request* self) {
        return c.list<Loose<std::string>>([&](const std::string& name) {
            const auto& headers = self->responseHeaders();
            const auto header = headers.find(name);
            if (header == headers.end())
                lua_pushnil(c.L);
            else
                lua_pushlstring(c.L, header->second.data(), header->second.size());
            return Pushed{1};
        });
    });
}

// A value that is not a function files id 0: the earlier handler is
// released and none is called afterwards.
int lua_veng_network_XMLHttpRequest_registerScriptHandler(lua_State* L) {
    static constexpr Binding b = described("registerScriptHandler", 1);
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<LuaHandler>([&](LuaHandler& function) {
            ScriptHandlerMgr::of(c.L).setHandler(self, std::move(function), veng::HANDLER_XHR_READY_STATE);
        });
    });
}

int lua_veng_network_XMLHttpRequest_unregisterScriptHandler(lua_State* L) {
    static constexpr Binding b = described("unregisterScriptHandler", 0);
    return binding::method<Request, NoResultCall>(L, b, [](NoResultCall& c, Request* self) {
        return c.list<>([&] { ScriptHandlerMgr::of(c.L).dropHandler(self, veng::HANDLER_XHR_READY_STATE); });
    });
}
