// The registry of Lua handlers: for each native object, a list of
// (HandlerKind, function id) pairs. The registry owns the function ids it
// holds: whoever removes a pair releases its id. Objects are keyed by address
// only; nothing keeps them alive (LuaEngine::forgetObject drops an object's
// handlers when it dies). Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

struct lua_State;

class ScriptHandlerMgr {
public:
    // (kind, function id)
    using HandlerPair = std::pair<int, int>;
    using HandlerList = std::vector<HandlerPair>;

    // Custom kinds start here; fixed kinds lie below.
    static constexpr int kCustomKindFirst = 10000;

    static ScriptHandlerMgr* instance();

    // Replaces the object's handler of `kind` (the old id is released) and
    // appends the new pair. A null object does nothing.
    void setHandler(const void* object, int functionId, int kind);
    // Appends `functionId` under a new custom kind for the object and returns
    // the kind: one more than the object's highest custom kind, 10000 at least.
    int allocateCustomKind(const void* object, int functionId);
    // The function id of the object's first pair of `kind`, or 0.
    int findHandler(const void* object, int kind) const;
    // Releases and removes the object's first pair of `kind`.
    void dropHandler(const void* object, int kind);
    // Releases every id of the object in list order and removes its entry.
    void dropAllHandlers(const void* object);

    // The object's pairs, or null when it has no entry (for tests and tools).
    const HandlerList* handlersOf(const void* object) const;
    size_t objectCount() const { return _handlers.size(); }

    virtual ~ScriptHandlerMgr();

private:
    ScriptHandlerMgr() = default;
    std::map<const void*, HandlerList> _handlers;
};
