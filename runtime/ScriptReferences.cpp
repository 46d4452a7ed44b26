#include "runtime/ScriptReferences.h"

#include "engine/base/Ref.h"
#include "runtime/LuaRuntime.h"

namespace binding {

void script_holds_reference(lua_State* L, veng::Ref* object) {
    LuaRuntime::HeldReferences& held = LuaRuntime::of(L).scriptReferences[object];
    // An entry of another object, once at this address, whose death was
    // never reported: it holds nothing of this one.
    if (held.objectId != object->_ID) held = LuaRuntime::HeldReferences{object->_ID, 0};
    ++held.count;
}

bool script_gives_up_reference(lua_State* L, veng::Ref* object) {
    auto& references = LuaRuntime::of(L).scriptReferences;
    auto it = references.find(object);
    if (it == references.end()) return false;
    if (it->second.objectId != object->_ID) {
        references.erase(it);
        return false;
    }
    if (--it->second.count == 0) references.erase(it);
    return true;
}

}  // namespace binding
