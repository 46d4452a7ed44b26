// The registry of Lua handlers of one Lua state: for each native object, a
// list of (HandlerKind, owned handler) entries. Each state has its own
// registry, kept with the state's runtime record (ScriptHandlerMgr::of). An
// event for an object is delivered to the handler of its kind wherever it
// was filed (ScriptHandlerMgr::filed), through that handler's own state. The
// registry owns the handlers it holds: an entry removed or replaced releases
// its function. Objects are keyed by address only; nothing keeps them alive
// (an object that dies drops its handlers from every state's registry).
// Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"

struct lua_State;

class ScriptHandlerMgr final : public LuaStateExtension {
public:
    struct Entry {
        int kind;
        LuaHandler function;
    };
    using HandlerList = std::vector<Entry>;
    // (kind, function id) of each entry, in list order.
    using HandlerIds = std::vector<std::pair<int, int>>;

    // Custom kinds start here; fixed kinds lie below.
    static constexpr int kCustomKindFirst = 10000;

    ScriptHandlerMgr();
    ScriptHandlerMgr(const ScriptHandlerMgr&) = delete;
    ScriptHandlerMgr& operator=(const ScriptHandlerMgr&) = delete;
    ~ScriptHandlerMgr() override;

    // The registry of L's state (L may be any of its threads).
    static ScriptHandlerMgr& of(lua_State* L);
    // The registry of the engine's state; null when no engine exists.
    static ScriptHandlerMgr* ofEngine();
    // Names the engine's state (the script engine does as it makes its
    // state, and names none as it ends).
    static void setEngineState(lua_State* L);
    // The registry that holds a handler of `kind` for the object, searched
    // among the open states' registries in the order they were made, and
    // that handler; both null when none does.
    struct Filed {
        ScriptHandlerMgr* registry = nullptr;
        const LuaHandler* function = nullptr;
    };
    static Filed locate(const void* object, int kind);
    // The object's handler of `kind` in that registry; null when none.
    static const LuaHandler* filed(const void* object, int kind);
    // Calls the object's handler of `kind`, wherever it was filed, as a
    // named event with an empty name: with the one argument "".
    static void notifyEngineHandler(const void* object, int kind);

    // Replaces the object's handler of `kind` (the old one is released) and
    // appends the new entry. A null object does nothing.
    void setHandler(const void* object, LuaHandler function, int kind);
    // Appends `function` under a new custom kind for the object and returns
    // the kind: one more than the object's highest custom kind, 10000 at
    // least. A null object files nothing and answers 0.
    int allocateCustomKind(const void* object, LuaHandler function);
    // The object's first handler of `kind`, or null.
    const LuaHandler* handler(const void* object, int kind) const;
    // The function id of the object's first handler of `kind`, or 0.
    int findHandler(const void* object, int kind) const;
    // Releases and removes the object's first entry of `kind`.
    void dropHandler(const void* object, int kind);
    // Releases every handler of the object in list order and removes its entry.
    void dropAllHandlers(const void* object);
    void objectDying(const void* object) override { dropAllHandlers(object); }

    // The object's entries, or null when it has no entry (for tests and tools).
    const HandlerList* handlersOf(const void* object) const;
    // The (kind, id) pairs of a list.
    static HandlerIds idsOf(const HandlerList& list);
    size_t objectCount() const { return _handlers.size(); }

private:
    // By address: found at once however many objects have handlers.
    std::unordered_map<const void*, HandlerList> _handlers;
};
