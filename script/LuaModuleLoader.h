// The package loader that finds modules as ".luac" or ".lua" files along
// package.path (bytecode first in each entry) and compiles them through
// LuaStack::loadChunk, so enciphered modules load like plain ones. The
// relative candidate path serves as the chunk name.
#pragma once

#include <cstddef>

struct lua_State;

// The script file extensions (LuaStack::runFile and the loader).
extern const char* const luaSourceExtension;    // ".lua"
extern const char* const luaBytecodeExtension;  // ".luac"

// What compiles a module's chunk in a state: the state's stack, which
// deciphers a chunk that carries the sign. Compiles one chunk into `L` (0
// and the function pushed, or the status and the message pushed).
class ChunkCompiler {
public:
    virtual int loadChunk(lua_State* L, const char* bytes, size_t length, const char* chunkName) = 0;

protected:
    ~ChunkCompiler() = default;
};

// Names what the loader compiles with in L's state; without one it compiles
// chunks as they are.
void set_module_compiler(lua_State* L, ChunkCompiler* compiler);

int lua_module_loader(lua_State* L);
