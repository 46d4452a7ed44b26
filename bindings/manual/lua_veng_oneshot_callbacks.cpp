#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <tolua++.h>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/texture.h"
#include "bindings/auto/core/utils.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/base/Console.h"
#include "engine/base/Value.h"
#include "engine/director/Utils.h"
#include "engine/renderer/TextureCache.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/Messages.h"
#include "runtime/StackGuard.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/ValueConversions.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// A text argument: a string or a number's text; anything else is empty.
std::string textAt(lua_State* L, int index) {
    if (!lua_isstring(L, index)) return std::string();
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

// A function called at most once: the engine's callable holds it shared,
// and the first call takes it out, so its id is released right after.
using OneShot = std::shared_ptr<LuaHandler>;

OneShot storeOneShot(lua_State* L, int index) {
    return std::make_shared<LuaHandler>(LuaHandler::store(L, index));
}

// Takes the function out of the shared slot; empty when it has run (or no
// script engine remains to run it).
LuaHandler takeOnce(const OneShot& slot) {
    LuaHandler once = std::move(*slot);
    return LuaEngine::existingStack() ? std::move(once) : LuaHandler();
}

void pushObjectOrNil(LuaStack* stack, veng::Ref* object, const char* luaClass) {
    if (object)
        stack->putObject(object, luaClass);
    else
        stack->putNil();
}

}  // namespace

int lua_veng_TextureCache_addImageAsync(lua_State* L) {
    static constexpr binding::Binding b{"cc.TextureCache:addImageAsync",
                                        "lua_veng_TextureCache_addImageAsync", binding::Form::HandWritten,
                                        true, 2};
    auto* self = binding::checked_self_of_class_count<veng::TextureCache>(L, b, "TextureCache");
    const std::string path = textAt(L, 2);
    OneShot function = storeOneShot(L, 3);
    self->addImageAsync(path, [function](veng::Texture2D* texture) {
        LuaHandler once = takeOnce(function);
        if (!once) return;
        pushObjectOrNil(LuaEngine::existingStack(), texture, "cc.Texture2D");
        once.call(1);
    });
    return 0;
}

// Every match reaches the function until it answers true; the function is
// released once the walk is over.
int lua_veng_Node_enumerateChildren(lua_State* L) {
    static constexpr binding::Binding b{"enumerateChildren", "lua_veng_Node_enumerateChildren",
                                        binding::Form::Method, true, 2};
    auto* self = binding::checked_self_and_count<veng::Node>(L, b);
    {
        const std::string name = textAt(L, 2);
        const LuaHandler function = LuaHandler::store(L, 3);
        self->enumerateChildren(name, [&function](veng::Node* child) {
            LuaStack* stack = LuaEngine::existingStack();
            if (!function || !stack) return false;
            stack->putObject(child, "cc.Node");
            return function.call(1) != 0;
        });
    }
    return binding::self_result(L);
}

namespace {

// Calls the console command's function by its id (filed on the console,
// which owns it) with the descriptor and the argument text; the Lua stack
// is left as found.
void runConsoleCommand(int functionId, int fd, const std::string& args) {
    LuaStack* stack = LuaEngine::existingStack();
    if (!stack) return;
    lua_State* L = stack->luaState();
    const StackGuard restore(L);
    if (stack->putHandler(functionId)) {
        lua_pushinteger(L, fd);
        lua_pushlstring(L, args.data(), args.size());
        stack->callFunction(2);
    }
}

}  // namespace

int lua_veng_Console_addCommand(lua_State* L) {
    static constexpr binding::Binding b = binding::hand_written(
        "cc.Console:addCommand", "lua_veng_Console_addCommand", 2, binding::Form::StaticOverloaded);
    auto* self = binding::checked_self_and_count<veng::Console>(L, b);
    {
        veng::ValueMap map;
        if (read_value_map_from_lua(L, 2, &map, b.luaName)) {
            const auto text = [&map](const char* key) {
                auto found = map.find(key);
                return found == map.end() ? veng::Value().asString() : found->second.asString();
            };
            LuaHandler function = LuaHandler::store(L, 3);
            const int functionId = function.id();
            ScriptHandlerMgr::of(L).allocateCustomKind(self, std::move(function));
            veng::Console::Command command;
            command.name = text("name");
            command.help = text("help");
            command.callback = [functionId](int fd, const std::string& args) {
                runConsoleCommand(functionId, fd, args);
            };
            self->addCommand(command);
        }
    }
    return binding::self_result(L);
}

// A broken connection reports an error here instead of ending the process.
int lua_veng_Console_send(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.Console:send", "lua_veng_Console_send", 2, binding::Form::StaticOverloaded);
    return binding::method<veng::Console, binding::QuietCall>(L, b, [](binding::QuietCall& c, veng::Console*) {
        return c.list<std::int32_t, std::string>([&](std::int32_t fd, const std::string&) {
            // The text is sent whole, zero bytes included; nil sends nothing.
            const std::string text = textAt(c.L, 3);
            if (!text.empty()) (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        });
    });
}

// The duration is worked out in 64 bits; a negative one returns at once.
int lua_veng_Console_wait(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.Console:wait", "lua_veng_Console_wait", 1, binding::Form::StaticOverloaded);
    return binding::method<veng::Console, binding::QuietCall>(L, b, [](binding::QuietCall& c, veng::Console*) {
        return c.list<std::int32_t>([](std::int32_t seconds) {
            if (seconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<std::int64_t>(seconds) * 1000));
        });
    });
}

// ---- the "utils" table of "cc" (bindings/auto/core/utils.bind) ----

namespace cc_utils {

// utils:captureScreen(function, file name): function(succeeded, path), once.
int captureScreen(lua_State* L) {
    OneShot function = storeOneShot(L, 2);
    const std::string fileName = lua_type(L, 3) == LUA_TSTRING ? textAt(L, 3) : std::string();
    veng::utils::captureScreen(
        [function](bool succeeded, const std::string& path) {
            LuaHandler once = takeOnce(function);
            if (!once) return;
            LuaStack* stack = LuaEngine::existingStack();
            stack->putBool(succeeded);
            stack->putBytes(path.data(), path.size());
            once.call(2);
        },
        fileName);
    return 0;
}

// utils:findChildren(node, name) -> the direct children of that name; a
// value that is no node gives an empty table.
int findChildren(lua_State* L) {
    auto* node = luaconv::ref_element_at<veng::Node>(L, 2);
    const std::string name = lua_type(L, 3) == LUA_TSTRING ? textAt(L, 3) : std::string();
    std::vector<veng::Node*> found;
    if (node) found = veng::utils::findChildren(*node, name);
    lua_createtable(L, static_cast<int>(found.size()), 0);
    int next = 1;
    for (veng::Node* child : found) {
        binding::push_result(L, child);
        lua_rawseti(L, -2, next++);
    }
    return 1;
}

}  // namespace cc_utils
