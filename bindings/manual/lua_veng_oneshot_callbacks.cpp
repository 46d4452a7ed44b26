#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <tolua++.h>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/texture.h"
#include "bindings/auto/core/utils.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/ChildSearch.h"
#include "engine/2d/Node.h"
#include "engine/base/Console.h"
#include "engine/base/Value.h"
#include "engine/director/Utils.h"
#include "engine/renderer/TextureCache.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/Messages.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ValueConversions.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using binding::Loose;

// A function called at most once: the engine's callable holds it shared,
// and the first call takes it out, so its id is released right after.
using OneShot = std::shared_ptr<LuaHandler>;

OneShot oneShot(LuaHandler function) { return std::make_shared<LuaHandler>(std::move(function)); }

// Takes the function out of the shared slot; empty when it has run (or its
// state has closed).
LuaHandler takeOnce(const OneShot& slot) {
    LuaHandler once = std::move(*slot);
    return once.state() ? std::move(once) : LuaHandler();
}

}  // namespace

int lua_veng_TextureCache_addImageAsync(lua_State* L) {
    static constexpr binding::Binding b{"cc.TextureCache:addImageAsync",
                                        "lua_veng_TextureCache_addImageAsync", binding::Form::FunctionOfClass,
                                        true, 2};
    return binding::method<veng::TextureCache, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::TextureCache* self) {
            return c.list<Loose<std::string>, LuaHandler>([self](const std::string& path, LuaHandler& given) {
                OneShot function = oneShot(std::move(given));
                self->addImageAsync(path, [function](veng::Texture2D* texture) {
                    const LuaHandler once = takeOnce(function);
                    if (!once) return;
                    push_object_to_lua(once.state(), "cc.Texture2D", texture);
                    once.call(1);
                });
            });
        });
}

namespace {

// Refuses a search pattern that does not read, naming it: the call raises
// its error once the body is over, from copies of the texts that the Lua
// stack keeps until then. True when the search reads.
template <class CallType>
bool searchReads(CallType& c, const veng::ChildSearch& search) {
    if (search.fault().empty()) return true;
    lua_pushlstring(c.L, search.pattern().data(), search.pattern().size());
    lua_pushlstring(c.L, search.fault().data(), search.fault().size());
    c.template refuse<binding::raise_malformed_search>(lua_tostring(c.L, -2), lua_tostring(c.L, -1));
    return false;
}

}  // namespace

// The name is a search pattern (engine/2d/ChildSearch.h): every node it
// finds reaches the function until it answers true, and the function is
// released once the walk is over. A pattern that does not read raises an
// error that names it.
int lua_veng_Node_enumerateChildren(lua_State* L) {
    static constexpr binding::Binding b{"enumerateChildren", "lua_veng_Node_enumerateChildren",
                                        binding::Form::Method, true, 2};
    return binding::method<veng::Node>(L, b, [](binding::Call& c, veng::Node* self) {
        return c.list<Loose<std::string>, LuaHandler>(
            [&c, self](const std::string& name, const LuaHandler& function) {
                const veng::ChildSearch search(name);
                if (!searchReads(c, search)) return;
                self->enumerateChildren(search, [&function](veng::Node* child) {
                    lua_State* state = function.state();
                    if (!state) return false;
                    push_object_to_lua(state, "cc.Node", child);
                    return function.call(1) != 0;
                });
            });
    });
}

namespace {

// Calls the console command's function (filed on the console, which owns
// it) with the descriptor and the argument text; the Lua stack is left as
// found.
void runConsoleCommand(const LuaHandlerRef& function, int fd, const std::string& args) {
    LuaDelivery delivery(function);
    if (!delivery) return;
    lua_State* L = delivery.state();
    lua_pushinteger(L, fd);
    lua_pushlstring(L, args.data(), args.size());
    delivery.call(2);
}

}  // namespace

// A map that does not read adds no command and keeps no function; the
// console comes back either way.
struct AddCommandRules : binding::FrameRules {
    static constexpr binding::Unreadable unreadable = binding::Unreadable::AnswersSelf;
    static constexpr binding::Reading reading = binding::Reading::UntilUnreadable;
};
using AddCommandCall = binding::BasicCall<AddCommandRules>;

int lua_veng_Console_addCommand(lua_State* L) {
    static constexpr binding::Binding b{"cc.Console:addCommand", "lua_veng_Console_addCommand",
                                        binding::Form::StaticOverloaded, true, 2};
    return binding::method<veng::Console, AddCommandCall>(L, b, [](AddCommandCall& c, veng::Console* self) {
        return c.list<veng::ValueMap, LuaHandler>([&](const veng::ValueMap& map, LuaHandler& function) {
            const auto text = [&map](const char* key) {
                auto found = map.find(key);
                return found == map.end() ? veng::Value().asString() : found->second.asString();
            };
            veng::Console::Command command;
            command.name = text("name");
            command.help = text("help");
            command.callback = [handler = function.borrow()](int fd, const std::string& args) {
                runConsoleCommand(handler, fd, args);
            };
            ScriptHandlerMgr::of(c.L).allocateCustomKind(self, std::move(function));
            self->addCommand(command);
        });
    });
}

// A broken connection reports an error here instead of ending the process.
int lua_veng_Console_send(lua_State* L) {
    static constexpr binding::Binding b{"cc.Console:send", "lua_veng_Console_send",
                                        binding::Form::StaticOverloaded, true, 2};
    return binding::method<veng::Console, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::Console*) {
            // The text is sent whole, zero bytes included; nil sends nothing.
            return c.list<std::int32_t, binding::Text>([](std::int32_t fd, const std::string& text) {
                if (!text.empty()) (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            });
        });
}

// The duration is worked out in 64 bits; a negative one returns at once.
int lua_veng_Console_wait(lua_State* L) {
    static constexpr binding::Binding b{"cc.Console:wait", "lua_veng_Console_wait",
                                        binding::Form::StaticOverloaded, true, 1};
    return binding::method<veng::Console, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::Console*) {
            return c.list<std::int32_t>([](std::int32_t seconds) {
                if (seconds > 0)
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(static_cast<std::int64_t>(seconds) * 1000));
            });
        });
}

// ---- the "utils" table of "cc" (bindings/auto/core/utils.bind) ----

namespace cc_utils {

// utils:captureScreen(function, file name): function(succeeded, path), once.
// A file name that is no string is the empty one; nothing is ever raised.
int captureScreen(lua_State* L) {
    static constexpr binding::Binding b{"cc.utils:captureScreen", "captureScreen", binding::Form::HandWritten,
                                        true, 2};
    return binding::call<binding::NoResultCall>(L, b, [](binding::NoResultCall& c) {
        return c.list<std::optional<LuaHandler>, std::optional<binding::Maybe<binding::String>>,
                      binding::AnyArguments>([](std::optional<LuaHandler> given,
                                                std::optional<std::optional<std::string>> fileName,
                                                binding::AnyArguments) {
            OneShot function = oneShot(given ? std::move(*given) : LuaHandler());
            veng::utils::captureScreen(
                [function](bool succeeded, const std::string& path) {
                    const LuaHandler once = takeOnce(function);
                    if (!once) return;
                    lua_State* state = once.state();
                    lua_pushboolean(state, succeeded);
                    lua_pushlstring(state, path.data(), path.size());
                    once.call(2);
                },
                fileName && *fileName ? **fileName : std::string());
        });
    });
}

// utils:findChildren(node, name) -> the nodes the search pattern finds, as
// enumerateChildren calls back with them; a value that is no node gives an
// empty table, a name that is no string the empty name, and a pattern that
// does not read an error that names it.
int findChildren(lua_State* L) {
    static constexpr binding::Binding b{"cc.utils:findChildren", "findChildren", binding::Form::HandWritten,
                                        true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::optional<binding::Element<veng::Node>>,
                      std::optional<binding::Maybe<binding::String>>, binding::AnyArguments>(
            [&](std::optional<veng::Node*> node, std::optional<std::optional<std::string>> name,
                binding::AnyArguments) {
                const veng::ChildSearch search(name && *name ? **name : std::string());
                if (!searchReads(c, search)) return binding::Pushed{0};
                std::vector<veng::Node*> found;
                if (node && *node) found = veng::utils::findChildren(**node, search);
                lua_createtable(c.L, static_cast<int>(found.size()), 0);
                int next = 1;
                for (veng::Node* child : found) {
                    binding::push_result(c.L, child);
                    lua_rawseti(c.L, -2, next++);
                }
                return binding::Pushed{1};
            });
    });
}

}  // namespace cc_utils
