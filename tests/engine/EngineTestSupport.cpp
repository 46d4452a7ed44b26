#include "EngineTestSupport.h"

#include <cstdlib>

#include "tests/support/FreshEngine.h"

namespace veng_test {

void RecordingScriptEngine::forgetObject(veng::Ref* object) { ++forgotten[object->_ID]; }

int RecordingScriptEngine::deliverTick(int functionId, float elapsed, veng::Ref*) {
    ticks.push_back(functionId);
    tickTimes.push_back(elapsed);
    tickThread = std::this_thread::get_id();
    return 0;
}

int RecordingScriptEngine::dispatchScriptEvent(veng::ScriptEventRecord* record) {
    if (!record) return 0;
    auto* data = static_cast<veng::ObjectEventData*>(record->data);
    if (record->kind == veng::SCRIPT_EVENT_NODE)
        nodeEvents.emplace_back(data->object->_ID, *static_cast<int*>(data->value));
    else if (record->kind == veng::SCRIPT_EVENT_MENU_TAP)
        menuTaps.push_back(data->object->_ID);
    return 0;
}

void EngineTest::SetUp() {
    // Views made by these tests never open a window (engine_gl_tests do).
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    veng::ScriptEngineManager::getInstance()->setScriptEngine(&engine);
}

void EngineTest::TearDown() {
    // The case's objects end while the engine that records them is installed;
    // the other singletons end after the case.
    veng::Director::destroyInstance();
    test_support::drainPool();
    veng::ScriptEngineManager::getInstance()->removeScriptEngine();
}

void WorkDirTest::SetUp() {
    EngineTest::SetUp();
    test_support::useWorkDirectory(work.path());
    files = veng::FileUtils::getInstance();
}

}  // namespace veng_test
