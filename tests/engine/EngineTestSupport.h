// Helpers shared by the engine tests: a unique temporary directory, a script
// engine that records what the engine reports, and a fixture that gives each
// test fresh engine singletons.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/veng.h"

namespace veng_test {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute, ending in "/".
    const std::string& path() const { return _path; }
    // Writes a file (parents created); answers its full path.
    std::string write(const std::string& relative, const std::string& content) const;
    std::string mkdir(const std::string& relative) const;

private:
    std::string _path;
};

// Writes a zip archive with minizip. A name ending in "/" is a directory
// entry. Answers false when the archive could not be written.
bool writeZip(const std::string& zipPath, const std::vector<std::pair<std::string, std::string>>& entries);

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

// Fresh Director, FileUtils, pool and script engine for every test.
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
    void TearDown() override;

    TempDir work;
    veng::FileUtils* files = nullptr;
};

}  // namespace veng_test
