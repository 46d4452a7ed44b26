// Engine objects that are not reference counted (a plain singleton, a 3-D
// bundle, the 2-D physics world and its joints, contact records) and that
// scripts may still hold when the engine destroys them. The engine reports
// each such destruction to the installed script engine first, as a Ref's
// destructor does, so the userdata Lua holds is cut loose: its next call
// fails the self test instead of using freed memory, and a new object at
// the same address gets a userdata of its own.
#pragma once

#include <typeinfo>

#include "engine/base/ScriptSupport.h"

namespace veng {

// Reports that `object` is about to go, under its dynamic type, before any
// of its destructors has run (a destructor already running sees only the
// class it belongs to). Safe on null.
template <class T>
inline void reportPlainObjectGone(T* object) {
    if (!object) return;
    ScriptEngineManager::getInstance()->getScriptEngine()->forgetPlainObject(
        const_cast<void*>(static_cast<const void*>(object)), typeid(*object).name());
}

// The instances of the plain singletons (PlainSingleton) alive now. The
// engine owns them: Lua reaches them through getInstance and never destroys
// them, whatever a script hands a class's collector.
void notePlainSingleton(const void* object, bool alive);
bool isPlainSingleton(const void* object);

// Reports `object` gone and deletes it. Safe on null.
template <class T>
inline void deletePlainObject(T* object) {
    if (!object) return;
    reportPlainObjectGone(object);
    delete object;
}

}  // namespace veng
