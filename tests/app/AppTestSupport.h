// Helpers of the client shell's tests: a case with the client's classes in
// the script host's state, Lua snippets with what they give, the work
// directory and the sample work directory; the client's own process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ClientProcess.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

struct lua_State;

namespace apptest {

using namespace std::chrono_literals;
using test_support::ClientProcess;
using test_support::kClientBinary;
using test_support::readFile;
using test_support::TempDir;
using test_support::waitForFile;
using test_support::waitForOutput;
using test_support::writeFile;

// Points the engine's work directory at `dir` (VELTRINE_WORKDIR) and forgets
// every cached copy of the old one.
void useWorkDirectory(const std::string& dir);

// A case with the script host's state, the client's own classes registered
// in it. The state is the case's own: it ends with the case.
class ClientLuaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L = nullptr;
};

struct LuaResult {
    bool ok = false;
    std::string text;  // tostring of the first result, or the error message
};
// Runs `code` as a chunk, leaving the stack as found.
LuaResult runLua(lua_State* L, const std::string& code);

// One Lua snippet and what it gives: its first result as text, or (ok false)
// a piece of the error it raises.
struct LuaCase {
    const char* code;
    bool ok;
    const char* text;
};
void expectLuaCases(lua_State* L, const std::vector<LuaCase>& cases);

std::vector<unsigned char> readBytes(const std::string& path);

// Copies the sample work directory demo/ into `dir` as it is in the sources:
// without the save/ folder a run of the demo leaves there.
void copySample(const std::string& dir);

}  // namespace apptest
