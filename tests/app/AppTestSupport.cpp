#include "AppTestSupport.h"

#include "app/CFileTools.h"
#include "bindings/app/lua_CBitop.h"
#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CGamePackge.h"
#include "bindings/app/lua_Tools.h"
#include "bindings/app/lua_WindModule.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace apptest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrine-app-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    _path = std::string(made) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void useWorkDirectory(const std::string& dir) {
    ::setenv("VELTRINE_WORKDIR", dir.c_str(), 1);
    veng::FileUtils::destroyInstance();
    CFileTools::clearWorkDirCache();
}

lua_State* clientLuaState() {
    static lua_State* L = nullptr;
    if (!L) {
        L = LuaEngine::instance()->luaStack()->luaState();
        lua_WindModule_define_classes(L);
        lua_CBitop_define_classes(L);
        lua_CGamePackge_define_classes(L);
        lua_CFileTools_define_classes(L);
        lua_Tools_define_classes(L);
    }
    return L;
}

LuaResult runLua(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    LuaResult result;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        result.ok = false;
    } else {
        result.ok = true;
    }
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    result.text.assign(text ? text : "", length);
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), top) << "Lua stack not balanced after: " << code;
    return result;
}

void expectLuaCases(lua_State* L, const std::vector<LuaCase>& cases) {
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.code);
        const LuaResult r = runLua(L, c.code);
        EXPECT_EQ(r.ok, c.ok) << r.text;
        if (c.ok) {
            EXPECT_EQ(r.text, c.text);
        } else {
            EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
        }
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    const std::string text = readFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void writeZip(const std::string& path, const std::string& entry, const std::string& content) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip(zip, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

void copySample(const std::string& dir) {
    const std::filesystem::path sample = std::string(VELTRINE_SOURCE_DIR) + "/demo";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
        if (entry.path().filename() == "save") continue;
        std::filesystem::copy(entry.path(), std::filesystem::path(dir) / entry.path().filename(),
                              std::filesystem::copy_options::recursive);
    }
}

}  // namespace apptest
