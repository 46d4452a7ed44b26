// Helpers of the client shell's tests: a private temporary directory, a Lua
// state with the client's classes, and running Lua snippets.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace apptest {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends with "/".
    const std::string& path() const { return _path; }
    std::string file(const std::string& relative) const { return _path + relative; }

private:
    std::string _path;
};

// Points the engine's work directory at `dir` (VELTRINE_WORKDIR) and forgets
// every cached copy of the old one.
void useWorkDirectory(const std::string& dir);

// The script engine's state with the client's own classes registered.
lua_State* clientLuaState();

struct LuaResult {
    bool ok = false;
    std::string text;  // tostring of the first result, or the error message
};
// Runs `code` as a chunk; checks that the stack is left as found.
LuaResult runLua(lua_State* L, const std::string& code);

// One Lua snippet and what it gives: its first result as text, or (ok false)
// a piece of the error it raises.
struct LuaCase {
    const char* code;
    bool ok;
    const char* text;
};
void expectLuaCases(lua_State* L, const std::vector<LuaCase>& cases);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::vector<unsigned char> readBytes(const std::string& path);
// A zip archive holding one file.
void writeZip(const std::string& path, const std::string& entry, const std::string& content);

// Copies the sample work directory demo/ into `dir` as it is in the sources:
// without the save/ folder a run of the demo leaves there.
void copySample(const std::string& dir);

}  // namespace apptest
