/*
 * Files Lua handlers by native object and kind, and finds them again when an event arrives. Each
 * Lua state gets its registry on the first call to of, and the registry enters a process-wide list
 * as it is built and leaves it as it is destroyed. The static lookups walk that list, so an event
 * reaches its handler whichever state filed it, while the member functions touch one registry.
 * Handler pointers handed out point into a registry's lists, so they hold only until that object's
 * entries change.
 */
#include "script/ScriptHandlerMgr.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/LuaHandler.h"

namespace {

std::unique_ptr<LuaStateExtension> makeRegistry() { return std::make_unique<ScriptHandlerMgr>(); }

// The registries of the open states, in the order they were made. Never
// destroyed: a state may close during the process's own teardown.
std::vector<ScriptHandlerMgr*>& registries() {
    static auto* all = new std::vector<ScriptHandlerMgr*>();
    return *all;
}

// Returned by reference, so setEngineState assigns through the same slot that ofEngine reads.
lua_State*& engineState() {
    static lua_State* state = nullptr;
    return state;
}

}  // namespace

ScriptHandlerMgr::ScriptHandlerMgr() { registries().push_back(this); }

ScriptHandlerMgr::~ScriptHandlerMgr() {
    auto& all = registries();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

ScriptHandlerMgr& ScriptHandlerMgr::of(lua_State* L) {
    // The host's only extension of a state's record.
    return static_cast<ScriptHandlerMgr&>(LuaRuntime::of(L).extension(makeRegistry));
}

ScriptHandlerMgr* ScriptHandlerMgr::ofEngine() { return engineState() ? &of(engineState()) : nullptr; }

void ScriptHandlerMgr::setEngineState(lua_State* L) { engineState() = L; }

// An entry whose handler tests false does not end the search. If the first registry has an empty
// handler of the kind and the second a live one, the second is answered.
ScriptHandlerMgr::Filed ScriptHandlerMgr::locate(const void* object, int kind) {
    if (!object) return {};
    for (ScriptHandlerMgr* registry : registries()) {
        const LuaHandler* function = registry->handler(object, kind);
        if (function && *function) return {registry, function};
    }
    return {};
}

const LuaHandler* ScriptHandlerMgr::filed(const void* object, int kind) {
    return locate(object, kind).function;
}

void ScriptHandlerMgr::notifyEngineHandler(const void* object, int kind) {
    const LuaHandler* function = filed(object, kind);
    if (!function) return;
    // The call goes through the delivery's own state, which need not be the engine's.
    LuaDelivery delivery(function->borrow());
    if (!delivery) return;
    lua_pushstring(delivery.state(), "");
    delivery.call(1);
}

void ScriptHandlerMgr::setHandler(const void* object, LuaHandler function, int kind) {
    if (!object) return;
    // Drop first: appending alone would leave the old entry ahead of the new one, and handler
    // answers the first match.
    dropHandler(object, kind);
    _handlers[object].push_back(Entry{kind, std::move(function)});
}

int ScriptHandlerMgr::allocateCustomKind(const void* object, LuaHandler function) {
    if (!object) return 0;
    HandlerList& list = _handlers[object];
    // Never below the first custom kind, so a custom handler can never take
    // the place of a fixed kind the object also holds.
    int kind = kCustomKindFirst;
    // With kinds 3, 10000 and 10004 in the list, 3 is passed over, 10000 raises the result to
    // 10001 and 10004 raises it to 10005. Gaps are not filled, but the highest kind can be given
    // out again once its entry is dropped.
    for (const Entry& entry : list)
        if (entry.kind >= kind) kind = entry.kind + 1;
    list.push_back(Entry{kind, std::move(function)});
    return kind;
}

const LuaHandler* ScriptHandlerMgr::handler(const void* object, int kind) const {
    if (!object) return nullptr;
    auto found = _handlers.find(object);
    if (found == _handlers.end()) return nullptr;
    for (const Entry& entry : found->second)
        if (entry.kind == kind) return &entry.function;
    return nullptr;
}

int ScriptHandlerMgr::findHandler(const void* object, int kind) const {
    const LuaHandler* function = handler(object, kind);
    return function ? function->id() : 0;
}

void ScriptHandlerMgr::dropHandler(const void* object, int kind) {
    if (!object) return;
    auto found = _handlers.find(object);
    if (found == _handlers.end()) return;
    HandlerList& list = found->second;
    auto entry = std::find_if(list.begin(), list.end(), [kind](const Entry& e) { return e.kind == kind; });
    if (entry == list.end()) return;
    // Out of the list before it is released.
    LuaHandler function = std::move(entry->function);
    // An emptied list stays in the map, so objectCount still counts the object until
    // dropAllHandlers.
    list.erase(entry);
}

void ScriptHandlerMgr::dropAllHandlers(const void* object) {
    if (!object) return;
    auto found = _handlers.find(object);
    if (found == _handlers.end()) return;
    // Take the list out first: releasing may run code that touches the map.
    HandlerList list = std::move(found->second);
    // The handlers are released when the local list goes out of scope, after the map no longer
    // knows the object.
    _handlers.erase(found);
}

const ScriptHandlerMgr::HandlerList* ScriptHandlerMgr::handlersOf(const void* object) const {
    auto found = _handlers.find(object);
    return found == _handlers.end() ? nullptr : &found->second;
}

ScriptHandlerMgr::HandlerIds ScriptHandlerMgr::idsOf(const HandlerList& list) {
    HandlerIds ids;
    ids.reserve(list.size());
    for (const Entry& entry : list) ids.emplace_back(entry.kind, entry.function.id());
    return ids;
}
