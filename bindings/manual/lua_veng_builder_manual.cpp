// cc.CCBProxy and the builder classes' hand-written methods. Object arguments
// are tested against their class: an object of another class counts as nil,
// so the engine never receives an object of the wrong type. The proxy's
// count messages name the class after "function of"; those of the reader
// helpers have a second blank before "has".
#include <cstdint>
#include <optional>
#include <string>

#include <tolua++.h>

#include "bindings/auto/builder/additions.h"
#include "bindings/auto/builder/animation_manager.h"
#include "bindings/auto/builder/proxy.h"
#include "bindings/auto/builder/reader.h"
#include "bindings/auto/lua_class_names.h"
#include "bindings/manual/CCBProxy.h"
#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/builder/CCBAnimationManager.h"
#include "engine/builder/CCBReader.h"
#include "runtime/HandWritten.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using binding::Binding;
using binding::Form;
using binding::Loose;

}  // namespace

int lua_veng_builder_CCBProxy_create(lua_State* L) {
    static constexpr Binding b{"cc.CCBProxy:create", "lua_veng_builder_CCBProxy_create",
                               Form::FunctionOfClass, true, 0};
    return binding::call(L, b, [](binding::Call& c) { return c.list<>([] { return CCBProxy::create(); }); });
}

// The proxy is not used to make the reader, so any first argument does.
int lua_veng_builder_CCBProxy_createCCBReader(lua_State* L) {
    static constexpr Binding b{"cc.CCBProxy:createCCBReader",
                               "lua_veng_builder_CCBProxy_createCCBReader",
                               Form::FunctionOfClass,
                               true,
                               0,
                               "CCBProxy "};
    return binding::call(
        L, b, [](binding::Call& c) { return c.list<>([] { return CCBProxy::createCCBReader(); }); });
}

// The count first; the proxy becomes the graph's owner, so it must be a live
// one. An absent flag is true; nil and false are false.
int lua_veng_builder_CCBProxy_readCCBFromFile(lua_State* L) {
    static constexpr Binding b{"cc.CCBReader:readCCBFromFile",
                               "lua_veng_builder_CCBProxy_readCCBFromFile",
                               Form::FunctionOfClass,
                               true,
                               2,
                               "CCBProxy "};
    return binding::method<CCBProxy>(L, b, {2, 3}, [](binding::Call& c, CCBProxy* self) {
        return c.list<Loose<const char*>, Loose<veng::CCBReader*>, std::optional<Loose<bool>>>(
            [self](const char* fileName, veng::CCBReader* reader, std::optional<bool> setOwner) {
                return self->readCCBFromFile(fileName, reader, setOwner.value_or(true));
            });
    });
}

int lua_veng_builder_CCBProxy_getNodeTypeName(lua_State* L) {
    static constexpr Binding b{"cc.CCBProxy:getNodeTypeName", "lua_veng_builder_CCBProxy_getNodeTypeName",
                               Form::HandWrittenIndented, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Loose<veng::Node*>>([](veng::Node* node) { return CCBProxy::getNodeTypeName(node); });
    });
}

// The count first, then the proxy. Each handler the engine files is a new
// id of the function; an absent mask is 1, any other non-number 0.
int lua_veng_builder_CCBProxy_setCallback(lua_State* L) {
    static constexpr Binding b{"cc.CCBProxy:setCallback", "lua_veng_builder_CCBProxy_setCallback",
                               Form::HandWrittenIndented, true, 2};
    return binding::method<CCBProxy, binding::NoResultCall>(
        L, b, {2, 3}, [](binding::NoResultCall& c, CCBProxy* self) {
            return c.list<Loose<veng::Node*>, LuaHandler, std::optional<Loose<std::int32_t>>>(
                [&](veng::Node* node, const LuaHandler& function, std::optional<std::int32_t> mask) {
                    self->setCallback(
                        ScriptHandlerMgr::of(c.L), node, [&function] { return function.duplicate(); },
                        mask.value_or(1));
                });
        });
}

// The count first, then the reader. An unreadable name or parent size gives
// no value and no error.
int lua_veng_builder_CCBReader_load(lua_State* L) {
    static constexpr Binding b{"cc.CCBReader:load", "lua_veng_builder_CCBReader_load", Form::HandWritten,
                               true, 1};
    return binding::method<veng::CCBReader, binding::ChainedQuietCall>(
        L, b, {1, 2, 3}, [](binding::ChainedQuietCall& c, veng::CCBReader* self) {
            return c.list<std::string>([self](const std::string& fileName) {
                return self->readNodeGraphFromFile(fileName.c_str());
            }) ||
                   c.list<std::string, Loose<veng::Ref*>>(
                       [self](const std::string& fileName, veng::Ref* owner) {
                           return self->readNodeGraphFromFile(fileName.c_str(), owner);
                       }) ||
                   c.list<std::string, Loose<veng::Ref*>, veng::Size>(
                       [self](const std::string& fileName, veng::Ref* owner, const veng::Size& parentSize) {
                           return self->readNodeGraphFromFile(fileName.c_str(), owner, parentSize);
                       });
        });
}

// The count first, then the manager.
int lua_veng_builder_CCBAnimationManager_setCallFuncForLuaCallbackNamed(lua_State* L) {
    static constexpr Binding b{"cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed",
                               "lua_veng_builder_CCBAnimationManager_setCallFuncForLuaCallbackNamed",
                               Form::HandWritten, true, 2};
    return binding::method<veng::CCBAnimationManager, binding::NoResultCall>(
        L, b, {2}, [](binding::NoResultCall& c, veng::CCBAnimationManager* self) {
            return c.list<Loose<veng::CallFunc*>, Loose<const char*>>(
                [self](veng::CallFunc* action, const char* name) {
                    self->setCallFunc(action, name ? name : "");
                });
        });
}
