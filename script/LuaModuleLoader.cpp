#include "script/LuaModuleLoader.h"

#include <string>

#include <sys/stat.h>

#include <lua.hpp>

#include "engine/platform/FileUtils.h"
#include "script/ScriptErrorLog.h"

const char* const luaSourceExtension = ".lua";
const char* const luaBytecodeExtension = ".luac";

namespace {

// The registry key of the state's compiler (a light userdata).
char compilerKey;

int compile(lua_State* L, const char* bytes, size_t length, const char* chunkName) {
    lua_pushlightuserdata(L, &compilerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* compiler = static_cast<ChunkCompiler*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (compiler) return compiler->loadChunk(L, bytes, length, chunkName);
    return luaL_loadbuffer(L, bytes, length, chunkName);
}

// The module name without a script extension, with '.' turned into '/'.
std::string modulePathOf(const char* moduleName) {
    static const std::string bytecodeExtension = luaBytecodeExtension;
    static const std::string sourceExtension = luaSourceExtension;
    std::string name = moduleName;
    size_t cut = name.rfind(bytecodeExtension);
    if (cut != std::string::npos)
        name.resize(cut);
    else if (name.size() >= sourceExtension.size() &&
             name.compare(name.size() - sourceExtension.size(), std::string::npos, sourceExtension) == 0)
        name.resize(name.size() - sourceExtension.size());
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// Something is there under `path`, but no regular file: a FIFO, a device, a
// socket or a directory.
bool isThereButNotRegular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The first file along `path` that the searchers after this loader would
// open for `moduleName` (each '?' of an entry standing for the name with '.'
// as '/') and that is no regular file; empty when there is none.
std::string notRegularForOtherSearchers(const std::string& moduleName, const std::string& path) {
    std::string name = moduleName;
    for (char& c : name)
        if (c == '.') c = '/';
    size_t begin = 0;
    while (begin < path.size()) {
        size_t end = path.find(';', begin);
        if (end == std::string::npos) end = path.size();
        std::string file;
        for (size_t i = begin; i < end; ++i) {
            if (path[i] == '?')
                file += name;
            else
                file += path[i];
        }
        if (!file.empty() && isThereButNotRegular(file)) return file;
        begin = end + 1;
    }
    return "";
}

std::string packagePath(lua_State* L) {
    std::string path;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (const char* text = lua_tostring(L, -1)) path = text;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return path;
}

}  // namespace

void set_module_compiler(lua_State* L, ChunkCompiler* compiler) {
    lua_pushlightuserdata(L, &compilerKey);
    lua_pushlightuserdata(L, compiler);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int lua_module_loader(lua_State* L) {
    const char* moduleName = luaL_checkstring(L, 1);
    const std::string name = modulePathOf(moduleName);
    const std::string path = packagePath(L);
    auto* files = veng::FileUtils::getInstance();

    std::string chosen;
    std::string refused;  // the first candidate that is there but no regular file
    size_t begin = 0;
    for (bool first = true; first || begin < path.size(); first = false) {
        size_t end = path.find(';', begin);
        if (end == std::string::npos) end = path.size();
        std::string prefix = path.substr(begin, end - begin);
        if (prefix.compare(0, 2, "./") == 0) prefix.erase(0, 2);
        size_t mark = prefix.find("?.lua");
        if (mark != std::string::npos) prefix.resize(mark);
        for (const char* extension : {luaBytecodeExtension, luaSourceExtension}) {
            std::string candidate = prefix + name + extension;
            if (files->isFileExist(candidate)) {
                chosen = std::move(candidate);
                break;
            }
            const std::string inWorkDirectory =
                files->isAbsolutePath(candidate) ? candidate : files->getWorkDirectory() + candidate;
            if (refused.empty() && isThereButNotRegular(inWorkDirectory)) refused = inWorkDirectory;
        }
        if (!chosen.empty() || end >= path.size()) break;
        begin = end + 1;
    }
    // A file refused as no regular file is opened by no later searcher
    // either (LuaJIT's own would wait for ever on a FIFO): the module is an
    // error at once.
    if (chosen.empty()) {
        if (refused.empty()) refused = notRegularForOtherSearchers(moduleName, path);
        if (refused.empty()) return 0;
        return luaL_error(L, "module '%s': '%s' is not a regular file", moduleName, refused.c_str());
    }

    // An existing file that gives no data ends the search.
    veng::Data data = files->getDataFromFile(chosen);
    if (data.isNull()) return 0;
    // A compile error is require's reason to go on with the next loader; it
    // is logged too, as the message would otherwise end up among the
    // reasons a module was not found, or nowhere.
    if (compile(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                chosen.c_str()) != 0)
        logScriptError(L, -1);
    return 1;
}
