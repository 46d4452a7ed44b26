/*
 * Prepares a Lua state holding the client's classes, runs snippets in it and compares what they
 * give. The fixture takes the state from the engine's shared LuaEngine instance, and
 * expectLuaCases sends each case through runLua. File helpers below supply the directories and
 * bytes that tests check.
 */
#include "AppTestSupport.h"

#include "app/CFileTools.h"
#include "bindings/app/lua_CBitop.h"
#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CGamePackge.h"
#include "bindings/app/lua_Tools.h"
#include "bindings/app/lua_WindModule.h"
#include "script/LuaEngine.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/LuaSnippet.h"

#include <filesystem>

#include "lua.hpp"

namespace apptest {

void useWorkDirectory(const std::string& dir) {
    test_support::useWorkDirectory(dir);
    CFileTools::clearWorkDirCache();
}

void ClientLuaTest::SetUp() {
    L = LuaEngine::instance()->luaStack()->luaState();
    lua_WindModule_define_classes(L);
    lua_CBitop_define_classes(L);
    lua_CGamePackge_define_classes(L);
    lua_CFileTools_define_classes(L);
    // Each registration must leave the stack as it found it, or the check below stops SetUp.
    lua_Tools_define_classes(L);
    ASSERT_EQ(lua_gettop(L), 0);
}

void ClientLuaTest::TearDown() {
    EXPECT_EQ(lua_gettop(L), 0) << "the Lua stack is not balanced";
    // Comes after the balance check, which still needs L.
    test_support::endScriptHost();
}

LuaResult runLua(lua_State* L, const std::string& code) {
    const test_support::SnippetResult result = test_support::runSnippet(L, code);
    return {result.ok, result.first()};
}

void expectLuaCases(lua_State* L, const std::vector<LuaCase>& cases) {
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.code);
        const LuaResult r = runLua(L, c.code);
        EXPECT_EQ(r.ok, c.ok) << r.text;
        if (c.ok) {
            EXPECT_EQ(r.text, c.text);
        } else {
            // An error need only contain the expected piece, so a position put before the message
            // does no harm.
            EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
        }
    }
}

std::vector<unsigned char> readBytes(const std::string& path) {
    const std::string text = readFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void copySample(const std::string& dir) {
    const std::filesystem::path sample = std::string(VELTRINE_SOURCE_DIR) + "/demo";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
        // Only a top-level entry named save is skipped; a deeper one is copied with its parent.
        if (entry.path().filename() == "save") continue;
        std::filesystem::copy(entry.path(), std::filesystem::path(dir) / entry.path().filename(),
                              std::filesystem::copy_options::recursive);
    }
}

}  // namespace apptest
