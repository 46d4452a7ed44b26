// cc.CSLoader's hand-written statics: createNode, which can hand every node
// the loader makes to a Lua function, and createTimeline.
#include <string>

#include "bindings/auto/csloader/additions.h"
#include "engine/2d/Node.h"
#include "engine/studio/CSLoader.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/tolua_fix.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// Both count errors name 1; createNode's has the several-signature ending
// (it also stands for an unreadable file name), createTimeline's the
// one-signature one.
constexpr binding::Binding kCreateNode{"cc.CSLoader:createNode", "lua_veng_csloader_CSLoader_createNode",
                                       binding::Form::StaticOverloaded, false, 1};
constexpr binding::Binding kCreateTimeline{"cc.CSLoader:createTimeline",
                                           "lua_veng_csloader_CSLoader_createTimeline", binding::Form::Static,
                                           true, 1};

}  // namespace

// Each object the loader makes, alone, to the createNode handler.
static void lua_veng_csloader_CSLoader_createNode_callback(const LuaHandler& handler, veng::Ref* object) {
    lua_State* L = handler.state();
    if (!object || !L) return;
    push_object_to_lua(L, "cc.Ref", object);
    handler.call(1);
}

int lua_veng_csloader_CSLoader_createNode(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    bool loaded = false;
    {
        std::string file;
        if ((argc == 1 || argc == 2) && read_string_from_lua(L, 2, &file, kCreateNode.luaName)) {
            loaded = true;
            veng::Node* node = nullptr;
            if (argc == 2) {
                LuaHandler handler = LuaHandler::store(L, 3);
                node = veng::CSLoader::createNode(file, [&handler](veng::Ref* object) {
                    lua_veng_csloader_CSLoader_createNode_callback(handler, object);
                });
                // Filed under the node, whose end releases it; a file that
                // does not load keeps nothing, and the handler releases it now.
                if (node && handler)
                    ScriptHandlerMgr::of(L).allocateCustomKind(node, std::move(handler));
            } else {
                node = veng::CSLoader::createNode(file);
            }
            push_object_to_lua(L, "cc.Node", node);
        }
    }
    if (!loaded) binding::raise_wrong_count(L, kCreateNode, argc);
    return 1;
}

int lua_veng_csloader_CSLoader_createTimeline(lua_State* L) {
    binding::check_count(L, kCreateTimeline);
    int results = 0;
    {
        std::string file;
        // An unreadable name gives no value and no error.
        if (read_string_from_lua(L, 2, &file, kCreateTimeline.luaName)) {
            push_object_to_lua(L, "ccs.ActionTimeline", veng::CSLoader::createTimeline(file));
            results = 1;
        }
    }
    return results;
}
