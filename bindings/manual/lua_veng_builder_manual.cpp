// cc.CCBProxy and the builder classes' hand-written methods. Object arguments
// are tested against their class: an object of another class counts as nil,
// so the engine never receives an object of the wrong type.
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
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/tolua_fix.h"

namespace {

// The proxy's count messages name the class after "function of"; those of
// the reader helpers have a second blank before "has".
constexpr const char* kProxyText = "CCBProxy";
constexpr const char* kProxyReaderText = "CCBProxy ";

constexpr binding::Binding kReadCCBFromFile{"cc.CCBReader:readCCBFromFile",
                                            "lua_veng_builder_CCBProxy_readCCBFromFile",
                                            binding::Form::HandWritten, false, 2};
constexpr binding::Binding kGetNodeTypeName{"cc.CCBProxy:getNodeTypeName",
                                            "lua_veng_builder_CCBProxy_getNodeTypeName",
                                            binding::Form::HandWrittenIndented, false, 1};
constexpr binding::Binding kSetCallback{"cc.CCBProxy:setCallback", "lua_veng_builder_CCBProxy_setCallback",
                                        binding::Form::HandWrittenIndented, false, 2};
constexpr binding::Binding kLoad{"cc.CCBReader:load", "lua_veng_builder_CCBReader_load",
                                 binding::Form::HandWritten, false, 1};
constexpr binding::Binding kSetCallFunc{"cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed",
                                        "lua_veng_builder_CCBAnimationManager_setCallFuncForLuaCallbackNamed",
                                        binding::Form::HandWritten, false, 2};

// The object at `index` when it is one of `luaClass` (or a derived class);
// null for nil, for any other value and for an object of another class.
template <class T>
T* objectOrNull(lua_State* L, int index, const char* luaClass) {
    T* object = nullptr;
    if (index <= lua_gettop(L) && !read_usertype_from_lua(L, index, luaClass, &object)) object = nullptr;
    return object;
}

}  // namespace

int lua_veng_builder_CCBProxy_create(lua_State* L) {
    binding::check_function_of_class_count(L, "cc.CCBProxy:create", kProxyText, 0);
    binding::push_result(L, CCBProxy::create());
    return 1;
}

// The proxy is not used to make the reader, so any first argument does.
int lua_veng_builder_CCBProxy_createCCBReader(lua_State* L) {
    binding::check_function_of_class_count(L, "cc.CCBProxy:createCCBReader", kProxyReaderText, 0);
    binding::push_result(L, CCBProxy::createCCBReader());
    return 1;
}

int lua_veng_builder_CCBProxy_readCCBFromFile(lua_State* L) {
    binding::check_function_of_class_count(L, kReadCCBFromFile.luaName, kProxyReaderText, {2, 3}, 2);
    // The proxy becomes the graph's owner, so it must be a live one.
    CCBProxy* self = binding::checked_self<CCBProxy>(L, kReadCCBFromFile);
    const char* fileName = tolua_tostring(L, 2, nullptr);
    auto* reader = objectOrNull<veng::CCBReader>(L, 3, "cc.CCBReader");
    // Absent means true; nil and false mean false.
    const bool setOwner = tolua_toboolean(L, 4, 1) != 0;
    binding::push_result(L, self->readCCBFromFile(fileName, reader, setOwner));
    return 1;
}

int lua_veng_builder_CCBProxy_getNodeTypeName(lua_State* L) {
    binding::check_count(L, kGetNodeTypeName);
    const char* name = CCBProxy::getNodeTypeName(objectOrNull<veng::Node>(L, 2, "cc.Node"));
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    return 1;
}

int lua_veng_builder_CCBProxy_setCallback(lua_State* L) {
    binding::check_count(L, kSetCallback, 3);
    CCBProxy* self = binding::checked_self<CCBProxy>(L, kSetCallback);
    auto* node = objectOrNull<veng::Node>(L, 2, "cc.Node");
    // Absent gives 1, any other non-number 0.
    const int mask = luaconv::to_int32(tolua_tonumber(L, 4, 1));
    self->setCallback(
        ScriptHandlerMgr::of(L), node, [L] { return LuaHandler::store(L, 3); }, mask);
    return 0;
}

int lua_veng_builder_CCBReader_load(lua_State* L) {
    binding::check_count(L, kLoad, 3);
    const int argc = binding::argument_count(L);
    veng::CCBReader* self = binding::checked_self<veng::CCBReader>(L, kLoad);
    veng::Node* node = nullptr;
    {
        std::string fileName;
        // An unreadable name or parent size gives no value and no error.
        if (!read_string_from_lua(L, 2, &fileName, kLoad.luaName)) return 0;
        if (argc == 1) {
            node = self->readNodeGraphFromFile(fileName.c_str());
        } else {
            auto* owner = objectOrNull<veng::Ref>(L, 3, "cc.Ref");
            if (argc == 2) {
                node = self->readNodeGraphFromFile(fileName.c_str(), owner);
            } else {
                veng::Size parentSize;
                if (!read_size_from_lua(L, 4, &parentSize, kLoad.luaName)) return 0;
                node = self->readNodeGraphFromFile(fileName.c_str(), owner, parentSize);
            }
        }
    }
    binding::push_result(L, node);
    return 1;
}

int lua_veng_builder_CCBAnimationManager_setCallFuncForLuaCallbackNamed(lua_State* L) {
    binding::check_count(L, kSetCallFunc);
    auto* self = binding::checked_self<veng::CCBAnimationManager>(L, kSetCallFunc);
    auto* action = objectOrNull<veng::CallFunc>(L, 2, "cc.CallFunc");
    const char* name = tolua_tostring(L, 3, nullptr);
    self->setCallFunc(action, name ? name : "");
    return 0;
}
