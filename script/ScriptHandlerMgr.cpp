#include "script/ScriptHandlerMgr.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "script/LuaEngine.h"

namespace {

ScriptHandlerMgr* g_manager = nullptr;

void releaseFunctionId(int functionId) {
    // Ids only mean something while the engine's state exists; during
    // shutdown there is nothing left to release them from.
    if (LuaEngine* engine = LuaEngine::existingInstance()) engine->releaseHandler(functionId);
}

}  // namespace

ScriptHandlerMgr* ScriptHandlerMgr::instance() {
    if (!g_manager) g_manager = new ScriptHandlerMgr();
    return g_manager;
}

ScriptHandlerMgr::~ScriptHandlerMgr() {
    if (g_manager == this) g_manager = nullptr;
}

void ScriptHandlerMgr::setHandler(const void* object, int functionId, int kind) {
    if (!object) return;
    dropHandler(object, kind);
    _handlers[object].emplace_back(kind, functionId);
}

int ScriptHandlerMgr::allocateCustomKind(const void* object, int functionId) {
    if (!object) return 0;
    HandlerList& list = _handlers[object];
    // Never below the first custom kind, so a custom handler can never take
    // the place of a fixed kind the object also holds.
    int kind = kCustomKindFirst;
    for (const HandlerPair& pair : list)
        if (pair.first >= kind) kind = pair.first + 1;
    list.emplace_back(kind, functionId);
    return kind;
}

int ScriptHandlerMgr::findHandler(const void* object, int kind) const {
    if (!object) return 0;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end()) return 0;
    for (const HandlerPair& pair : entry->second)
        if (pair.first == kind) return pair.second;
    return 0;
}

void ScriptHandlerMgr::dropHandler(const void* object, int kind) {
    if (!object) return;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end()) return;
    HandlerList& list = entry->second;
    auto pair =
        std::find_if(list.begin(), list.end(), [kind](const HandlerPair& p) { return p.first == kind; });
    if (pair == list.end()) return;
    int functionId = pair->second;
    list.erase(pair);
    releaseFunctionId(functionId);
}

void ScriptHandlerMgr::dropAllHandlers(const void* object) {
    if (!object) return;
    auto entry = _handlers.find(object);
    if (entry == _handlers.end()) return;
    // Take the list out first: releasing may run code that touches the map.
    HandlerList list = std::move(entry->second);
    _handlers.erase(entry);
    for (const HandlerPair& pair : list) releaseFunctionId(pair.second);
}

const ScriptHandlerMgr::HandlerList* ScriptHandlerMgr::handlersOf(const void* object) const {
    auto entry = _handlers.find(object);
    return entry == _handlers.end() ? nullptr : &entry->second;
}
