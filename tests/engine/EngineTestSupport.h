// Helpers shared by the engine tests: a script engine that records what the
// engine reports, and fixtures that install it, one with a work directory of
// the case's own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/veng.h"
#include "tests/support/TempDir.h"

namespace veng_test {

// Records forgetObject (by object id), deliverTick and releaseHandler calls.
class RecordingScriptEngine : public veng::ScriptEngineProtocol {
public:
    int scriptLanguage() override { return veng::kScriptTypeLua; }
    void forgetObject(veng::Ref* object) override;
    int deliverTick(int functionId, float elapsed, veng::Ref* unused) override;
    void releaseHandler(int functionId) override { released.push_back(functionId); }
    int dispatchScriptEvent(veng::ScriptEventRecord* record) override;

    std::map<unsigned int, int> forgotten;  // object id -> times reported
    std::vector<int> ticks;                 // function ids, in order
    std::vector<float> tickTimes;           // elapsed times, in order
    std::vector<int> released;              // function ids, in order
    std::thread::id tickThread;
    std::vector<std::pair<unsigned int, int>> nodeEvents;  // (object id, action)
    std::vector<unsigned int> menuTaps;
};

// An object that tells whether it was freed.
class Watched : public veng::Ref {
public:
    explicit Watched(bool& freed) : _freed(freed) {}
    ~Watched() override { _freed = true; }

private:
    bool& _freed;
};

// The recording script engine installed for the case.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingScriptEngine engine;
};

// EngineTest with a fresh FileUtils whose work directory is a temporary
// directory of the test's own.
class WorkDirTest : public EngineTest {
protected:
    void SetUp() override;

    test_support::TempDir work;
    veng::FileUtils* files = nullptr;
};

}  // namespace veng_test
