/*
 * Runs a native callback, or the engine's own call without one, when the action executes, and
 * makes clones that carry the callback and their own duplicate of the Lua handler.
 */
#include "script/LuaCallFunc.h"

#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

bool LuaCallFunc::assignFunction(const Callback& callback) {
    if (&callback != &_callback) _callback = callback;
    return true;
}

void LuaCallFunc::execute() {
    if (_callback)
        _callback(this, getTarget());
    else
        veng::CallFunc::execute();
}

LuaCallFunc* LuaCallFunc::clone() const {
    auto* copy = new LuaCallFunc();
    if (_callback) copy->_callback = _callback;
    copy->autorelease();
    // The copy's handler is filed beside the source's, in the same state.
    const ScriptHandlerMgr::Filed source = ScriptHandlerMgr::locate(this, veng::HANDLER_CALL_FUNC);
    // `source.function` is read only once a registry is found.
    if (source.registry)
        source.registry->setHandler(copy, source.function->duplicate(), veng::HANDLER_CALL_FUNC);
    return copy;
}
