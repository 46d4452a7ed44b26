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

// Each object the loader makes, alone, to the createNode handler.
static void lua_veng_csloader_CSLoader_createNode_callback(const LuaHandler& handler, veng::Ref* object) {
    lua_State* L = handler.state();
    if (!object || !L) return;
    push_object_to_lua(L, "cc.Ref", object);
    handler.call(1);
}

// (file[, handler]): a file name that does not read is the wrong count of
// the several-signature form.
int lua_veng_csloader_CSLoader_createNode(lua_State* L) {
    static constexpr binding::Binding b{"cc.CSLoader:createNode", "lua_veng_csloader_CSLoader_createNode",
                                        binding::Form::StaticOverloaded, false, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string>([&](const std::string& file) {
            push_object_to_lua(c.L, "cc.Node", veng::CSLoader::createNode(file));
            return binding::Pushed{1};
        }) || c.list<std::string, LuaHandler>([&](const std::string& file, LuaHandler& handler) {
            veng::Node* node = veng::CSLoader::createNode(file, [&handler](veng::Ref* object) {
                lua_veng_csloader_CSLoader_createNode_callback(handler, object);
            });
            // Filed under the node, whose end releases it; a file that
            // does not load keeps nothing, and the handler releases it now.
            if (node && handler) ScriptHandlerMgr::of(c.L).allocateCustomKind(node, std::move(handler));
            push_object_to_lua(c.L, "cc.Node", node);
            return binding::Pushed{1};
        });
    });
}

// (file): an unreadable name gives no value and no error.
int lua_veng_csloader_CSLoader_createTimeline(lua_State* L) {
    static constexpr binding::Binding b{"cc.CSLoader:createTimeline",
                                        "lua_veng_csloader_CSLoader_createTimeline", binding::Form::Static,
                                        true, 1};
    return binding::call<binding::QuietCall>(L, b, [](binding::QuietCall& c) {
        return c.list<std::string>([&](const std::string& file) {
            push_object_to_lua(c.L, "ccs.ActionTimeline", veng::CSLoader::createTimeline(file));
            return binding::Pushed{1};
        });
    });
}
