#include "script/LuaCallFunc.h"

#include "script/HandlerKinds.h"
#include "engine/base/ScriptSupport.h"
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
    int functionId = ScriptHandlerMgr::instance()->findHandler(this, veng::HANDLER_CALL_FUNC);
    if (functionId == 0) return nullptr;
    auto* copy = new LuaCallFunc();
    if (_callback) copy->_callback = _callback;
    copy->autorelease();
    int copiedId = veng::ScriptEngineManager::getInstance()->getScriptEngine()->duplicateHandler(functionId);
    ScriptHandlerMgr::instance()->setHandler(copy, copiedId, veng::HANDLER_CALL_FUNC);
    return copy;
}
