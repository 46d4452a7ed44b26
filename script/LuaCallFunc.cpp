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
    // The copy's handler is filed beside the source's, in the same state.
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::holding(this, veng::HANDLER_CALL_FUNC);
    if (!handlers) return nullptr;
    const LuaHandler* function = handlers->handler(this, veng::HANDLER_CALL_FUNC);
    auto* copy = new LuaCallFunc();
    if (_callback) copy->_callback = _callback;
    copy->autorelease();
    handlers->setHandler(copy, function->duplicate(), veng::HANDLER_CALL_FUNC);
    return copy;
}
