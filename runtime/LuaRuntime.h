// What the binding runtime keeps for one Lua state: the two type-name maps
// and the answers cached from them, the count of classes declared, the self
// tests' caches, the references to engine objects that its scripts hold, and
// what the host keeps beside them (its handler registry).
// Each state has its own record, so two states share none of it: a class
// declared, a name recorded, a metatable cached or a handler filed in one is
// never seen by the other.
//
// The record is made at the state's first use and destroyed when the state
// closes (a registry entry's collector drops it). Finding it costs one
// comparison when the state's main thread asks again, as the bindings of a
// script do call after call, and one read of the registry's address when
// another of its threads asks. Used from the main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "runtime/LuaTypeNameMap.h"

class LuaHandlerCaller;

// What a layer above the runtime keeps for each state (the host's handler
// registry): made on the state's first ask and destroyed with its record.
class LuaStateExtension {
public:
    virtual ~LuaStateExtension() = default;
    // An object is dying: whatever is kept for it goes.
    virtual void objectDying(const void* object) = 0;
};

// The registry slots every delivery of an event to a script reads
// (runtime/DeliveryFrame.h): the deliveries' message handler, and the name of
// the scripts' own handler kept as a Lua string.
struct DeliverySlots {
    int tracebackName = LUA_NOREF;
    int messageHandler = LUA_NOREF;
};

// How a handler reaches the state its function lives in. The record and
// every handler made in its state share one link; the record empties it as
// the state closes, so a handler that outlives its state finds nothing to
// release or call instead of a freed state.
struct LuaStateLink {
    lua_State* state = nullptr;
    // The host's stack over the state, when a host made it: handlers are
    // called through its protected call.
    LuaHandlerCaller* caller = nullptr;
    // The state's delivery slots, once the host has opened them.
    DeliverySlots slots;
};

// The metatables a self test of one class has accepted: the class's own, its
// twin for objects without peers, and the last derived one seen. Valid while
// `generation` is the state's count of declarations.
struct LuaSelfCache {
    unsigned generation = 0;
    const void* exact = nullptr;
    const void* direct = nullptr;
    const void* derived = nullptr;
};

// A class metatable kept under an integer registry reference: the object
// push finds it so instead of interning the class's name. A name's address
// picks the slot, and the slot holds only while both the address and the
// text are the ones it was filled for (an address may be reused for another
// name). A class's metatable, once made, is never replaced.
struct LuaClassRef {
    const char* name = nullptr;
    std::string text;
    int ref = LUA_NOREF;
    bool holds(const char* luaClass) const {
        return name == luaClass && std::strcmp(text.c_str(), luaClass) == 0;
    }
};

class LuaRuntime {
public:
    // The record of L's state (L may be any of its threads), made on first use.
    static LuaRuntime& of(lua_State* L) {
        // A state's main thread and its registry (one table per state) are
        // both alive exactly as long as the state.
        if (L == _lastMainThread) return *_last;
        const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
        return registry == _lastRegistry ? *_last : find(L, registry);
    }

    LuaRuntime(const LuaRuntime&) = delete;
    LuaRuntime& operator=(const LuaRuntime&) = delete;

    // Run-time type name of a native class -> Lua class name ("cc.Sprite").
    LuaTypeNameMap byRttiName;
    // Plain registered name ("Node") -> Lua class name ("cc.Node").
    LuaTypeNameMap byClassName;

    // The Lua class recorded under a type_info's own name() pointer; null
    // when absent. Answers are kept by that pointer until the map changes.
    const char* luaTypeForRtti(const char* rttiName);

    // Moves on with every class declared in the state, so that no self cache
    // made before a declaration is trusted after it.
    unsigned declarations() const { return _declarations; }
    void classDeclared() { ++_declarations; }

    // The self cache of the class numbered `classIndex` (newClassIndex).
    LuaSelfCache& selfCache(unsigned classIndex) {
        if (classIndex >= _selfCaches.size()) growSelfCaches(classIndex);
        return _selfCaches[classIndex];
    }
    // A number for one more class whose self test keeps a cache.
    static unsigned newClassIndex();

    // The state's extension, made by `make` when the state has none yet.
    LuaStateExtension& extension(std::unique_ptr<LuaStateExtension> (*make)()) {
        if (!_extension) _extension = make();
        return *_extension;
    }
    // Integer registry references to what the host reads on every object
    // push (its tables, the keys it reads them with), in the host's own
    // numbering: Lua finds an integer key in the registry's array part
    // without hashing or interning anything. LUA_NOREF until set.
    static constexpr int kHostRefs = 8;
    int hostRefs[kHostRefs] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF,
                               LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};

    // Where the metatable of the class named by `luaClass` may be kept: a
    // slot chosen by the name's address (see LuaClassRef).
    LuaClassRef& classRef(const char* luaClass) {
        return _classRefs[(reinterpret_cast<uintptr_t>(luaClass) >> 3) & (kClassRefs - 1)];
    }

    // A reference to an engine object that the state's scripts hold
    // (runtime/ScriptReferences.h). The object's id comes with the count, so
    // an entry left by an object whose death went unreported never counts
    // for another object at the same address.
    struct HeldReferences {
        unsigned objectId = 0;
        unsigned count = 0;
    };
    // By object; an entry goes when its count reaches zero or its object dies.
    std::unordered_map<const void*, HeldReferences> scriptReferences;

    // The link that the state's owned handlers share.
    const std::shared_ptr<LuaStateLink>& link() const { return _link; }

    // Tells every open state that an object dies: the extension drops its
    // handlers (the host), and the record forgets the references the
    // state's scripts held to it.
    static void dropObjectHandlers(const void* object);

private:
    LuaRuntime() = default;
    ~LuaRuntime() = default;

    static LuaRuntime& find(lua_State* L, const void* registry);
    static LuaRuntime* make(lua_State* L);
    static int drop(lua_State* L);
    void growSelfCaches(unsigned classIndex);

    struct RttiAnswer {
        const char* rttiName = nullptr;
        const char* luaName = nullptr;
        unsigned generation = 0;
    };
    RttiAnswer _rttiAnswers[256];
    std::string _rttiKey;  // reused, so steady-state lookups allocate nothing
    unsigned _declarations = 1;
    std::vector<LuaSelfCache> _selfCaches;
    static constexpr unsigned kClassRefs = 256;
    LuaClassRef _classRefs[kClassRefs];
    std::shared_ptr<LuaStateLink> _link = std::make_shared<LuaStateLink>();
    // The state's main thread once it has asked (null before).
    lua_State* _mainThread = nullptr;
    // Made by a collector that ran after the record's own, as the state
    // closes: its main thread, about to be freed, is never compared against.
    bool _madeWhileClosing = false;
    // Declared last: what it holds (handlers) is released while the rest
    // still stands.
    std::unique_ptr<LuaStateExtension> _extension;

    // The record asked for last, its state's registry and main thread.
    static inline const void* _lastRegistry = nullptr;
    static inline lua_State* _lastMainThread = nullptr;
    static inline LuaRuntime* _last = nullptr;
};
