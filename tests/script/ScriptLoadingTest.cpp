// Loading scripts: plain source, LuaJIT bytecode and enciphered chunks from
// real files, the degenerate enciphered chunks, error names, and the module
// loader's search along package.path.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "script/ScriptKey.h"
#include "script/Xxtea.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/script/XxteaEncoder.h"

namespace script_test {
namespace {

// DecoderBoundsAndKeyPadding counts on this being six bytes long: it adds exactly 10 zero bytes to
// fill the 16 that the cipher uses.
const std::string kKey = "Qm7vRp";
const std::string kSign = "XXTEA";

// LuaJIT bytecode of `source`, made by the luajit tool.
std::string compileBytecode(const TempDir& dir, const std::string& source) {
    // Both file names are fixed, so a second call in the same directory overwrites the first one's
    // files. That works because the bytecode is read into memory before the return.
    std::string in = dir.write("bytecode-source.lua", source);
    std::string out = dir.file("bytecode-out.luac");
    // The single quotes keep the shell from splitting a path that contains spaces.
    std::string command = "luajit -b '" + in + "' '" + out + "'";
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // string. After a failure the function goes on and may return an empty string.
    EXPECT_EQ(std::system(command.c_str()), 0);
    FILE* f = std::fopen(out.c_str(), "rb");
    std::string bytes;
    if (f) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Turns the chunk cipher on for each test and puts back the two search settings that tests change:
// the engine's search paths and Lua's package.path.
class ScriptLoadingTest : public LuaHostTest {
protected:
    void SetUp() override {
        // The base goes first because stack and L are null until it has run.
        LuaHostTest::SetUp();
        stack->setChunkCipher(
            reinterpret_cast<const unsigned char*>(kKey.data()), static_cast<int>(kKey.size()),
            reinterpret_cast<const unsigned char*>(kSign.data()), static_cast<int>(kSign.size()));
        savedSearchPaths = veng::FileUtils::getInstance()->getSearchPaths();
        ASSERT_EQ(run("saved_path = package.path"), "");
    }
    // The base comes last: the restoring above it still needs the live Lua state, which the base
    // ends.
    void TearDown() override {
        stack->clearChunkCipher();
        veng::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        EXPECT_EQ(run("package.path = saved_path"), "");
        LuaHostTest::TearDown();
    }

    std::string globalText(const char* name) {
        lua_getglobal(L, name);
        // lua_tostring gives null for nil, and a std::string cannot be built from null, so a
        // placeholder stands in. The text is copied before the pop, after which Lua may free it.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
        lua_pop(L, 1);
        return text;
    }

    std::vector<std::string> savedSearchPaths;
};

TEST_F(ScriptLoadingTest, RunFileLoadsEveryKindOfChunk) {
    TempDir dir;
    // Sets a global and returns a number, so a case can tell from both that the chunk really ran.
    const std::string source = "loaded = 'yes' return 7";
    struct Case {
        const char* label;
        std::string bytes;
        int expected;        // runFile's answer
        const char* loaded;  // the global afterwards
    };
    // The cases from "sign only" on must run nothing. "abcd" is a single word after the sign and
    // "abc" not even that. Two words hold at most 4 plain bytes, so a length of 5 cannot fit, and
    // four words hold at most 12. The "-- XXTEA" case contains the sign, but not at its start, so
    // it loads as plain source with a Lua comment on top.
    const std::vector<Case> cases = {
        {"plain source", source, 7, "yes"},
        {"bytecode", compileBytecode(dir, source), 7, "yes"},
        {"enciphered source", encipher(source, kKey, kSign), 7, "yes"},
        {"enciphered bytecode", encipher(compileBytecode(dir, source), kKey, kSign), 7, "yes"},
        {"other first bytes while the cipher is on", "-- XXTEA\n" + source, 7, "yes"},
        {"sign only", kSign, 0, "(nil)"},
        {"sign and 4 bytes", kSign + "abcd", 0, "(nil)"},
        {"sign and 3 bytes", kSign + "abc", 0, "(nil)"},
        {"length word 5 in 2 words", encipherWords({0x41414141u, 5u}, kKey, kSign), 0, "(nil)"},
        {"length word far out of range", encipherWords({1u, 2u, 3u, 0xFFFFFFFFu}, kKey, kSign), 0, "(nil)"},
        {"enciphered under another key", encipher(source, "other", kSign), 0, "(nil)"},
    };
    for (const Case& c : cases) {
        // Without this reset a "yes" from the previous case would hide a chunk that did not run.
        ASSERT_EQ(run("loaded = nil"), "");
        std::string path = dir.write("chunk.lua", c.bytes);
        // A value already on the stack must survive the call: runFile has to leave exactly this
        // one entry, whether the chunk ran or failed.
        lua_pushstring(L, "untouched");
        EXPECT_EQ(stack->runFile(path.c_str()), c.expected) << c.label;
        EXPECT_EQ(lua_gettop(L), 1) << c.label;
        lua_settop(L, 0);
        EXPECT_EQ(globalText("loaded"), c.loaded) << c.label;
    }
}

TEST_F(ScriptLoadingTest, DegenerateChunksCompileAsEmptyChunks) {
    // No word, one word, then two words with length 5 or 0, where only 1 to 4 is in range. Loading
    // such a chunk succeeds, which is why RunFileLoadsEveryKindOfChunk sees 0 for them.
    const std::vector<std::string> chunks = {kSign, kSign + "1234", encipherWords({0u, 5u}, kKey, kSign),
                                             encipherWords({0u, 0u}, kKey, kSign)};
    for (const std::string& chunk : chunks) {
        ASSERT_EQ(stack->loadChunk(L, chunk.data(), chunk.size(), "degenerate"), 0);
        EXPECT_TRUE(lua_isfunction(L, -1));
        // LUA_MULTRET keeps every result, so the empty stack checked next proves that the chunk
        // returned nothing.
        EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(ScriptLoadingTest, DecoderBoundsAndKeyPadding) {
    // n = 2 words allows plain lengths 1 to 4.
    for (uint32_t length : {0u, 1u, 4u, 5u}) {
        // The sign is empty because xxtea_decode_buffer is given only the enciphered words.
        std::string chunk = encipherWords({0x64636261u, length}, kKey, "");
        // Starts at a value no case expects, so a refused chunk passes only if the decoder itself
        // writes 0.
        size_t plainLength = 99;
        unsigned char* plain = xxtea_decode_buffer(
            reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size(),
            reinterpret_cast<const unsigned char*>(kKey.data()), kKey.size(), &plainLength);
        bool inRange = length >= 1 && length <= 4;
        EXPECT_EQ(plain != nullptr, inRange) << length;
        EXPECT_EQ(plainLength, inRange ? length : 0u);
        if (plain) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), length), std::string("abcd", length));
            // The decoder puts a zero byte after the plain text, beyond the length it reports.
            EXPECT_EQ(plain[length], 0);
        }
        // The caller owns the decoded buffer. Freeing null, as after a refused length, does
        // nothing.
        std::free(plain);
    }
    // A 6-byte key is the same 6 bytes followed by 10 zero bytes; only the
    // first 16 bytes of a longer key count.
    const std::string padded = kKey + std::string(10, '\0');
    // The text is 15 bytes: four words with one zero byte left over, then the length word 15, five
    // words in all.
    const std::string chunk = encipher("return 'padded'", padded, "");
    // Keys of 6, 16 and 28 bytes, which must all decode the same chunk.
    for (const std::string& key : {kKey, padded, padded + "ignored tail"}) {
        size_t plainLength = 0;
        unsigned char* plain =
            xxtea_decode_buffer(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size(),
                                reinterpret_cast<const unsigned char*>(key.data()), key.size(), &plainLength);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainLength), "return 'padded'");
        std::free(plain);
    }
}

TEST_F(ScriptLoadingTest, ErrorsInDecipheredChunksNameTheScriptAndLine) {
    TempDir dir;
    // The handler stores the message in a global, since runFile itself answers only 0 for a script
    // that raised an error.
    ASSERT_EQ(run("__G__TRACKBACK__ = function(msg) seen = msg end"), "");
    std::string raising = dir.write("secret.lua", encipher("local a = 1\n\nerror('deep')", kKey, kSign));
    EXPECT_EQ(stack->runFile(raising.c_str()), 0);
    std::string seen = globalText("seen");
    EXPECT_NE(seen.find(chunkIdOf(raising) + ":3: deep"), std::string::npos) << seen;

    std::string broken = encipher("local a = 1\nlocal = 2", kKey, kSign);
    // A failed load leaves its message on the stack, which is copied and popped below to keep the
    // stack balanced.
    ASSERT_NE(stack->loadChunk(L, broken.data(), broken.size(), "scripts/broken.lua"), 0);
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_NE(message.find("scripts/broken.lua\"]:2:"), std::string::npos) << message;
    ASSERT_EQ(run("__G__TRACKBACK__ = nil"), "");
}

TEST_F(ScriptLoadingTest, RequireSearchesThePathBytecodeFirst) {
    struct Case {
        const char* path;
        std::vector<const char*> files;  // each returns its own name
        const char* module;
        const char* expected;  // null: not found
    };
    const std::vector<Case> cases = {
        {"./?.lua;src/?.lua", {"a/b.luac", "a/b.lua", "src/a/b.luac"}, "a.b", "a/b.luac"},
        {"./?.lua;src/?.lua", {"a/b.lua", "src/a/b.luac"}, "a.b", "a/b.lua"},
        {"./?.lua;src/?.lua", {"src/a/b.luac", "src/a/b.lua"}, "a.b", "src/a/b.luac"},
        {"./?.lua;src/?.lua", {"src/a/b.lua"}, "a.b", "src/a/b.lua"},
        {"./?.lua;src/?.lua", {"src/a/b.lua"}, "a.b.lua", "src/a/b.lua"},
        {"./?.lua;src/?.lua", {"src/a/b.luac"}, "a.b.luac", "src/a/b.luac"},
        {"", {"a.lua"}, "a", "a.lua"},
        {"", {"a.luac", "a.lua"}, "a", "a.luac"},
        {"lib/", {"lib/a.lua"}, "a", "lib/a.lua"},
        {"src/?.lua;", {"a.lua"}, "a", nullptr},
        {"./?.lua", {"c/d.lua"}, "a.b", nullptr},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so that files of earlier cases cannot be found.
        TempDir dir;
        for (const char* file : c.files) {
            std::string body = std::string("return '") + file + "'";
            // The size check keeps the subtraction from wrapping around for names shorter than the
            // ending; "a.luac" has 6 characters and passes.
            bool bytecode = std::string(file).size() > 5 &&
                            std::string(file).compare(std::string(file).size() - 5, 5, ".luac") == 0;
            dir.write(file, bytecode ? encipher(compileBytecode(dir, body), kKey, kSign) : body);
        }
        veng::FileUtils::getInstance()->setSearchPaths({dir.path()});
        // The path and module name travel as globals, so they need no quoting inside the Lua code.
        lua_pushstring(L, c.path);
        lua_setglobal(L, "search_path");
        lua_pushstring(L, c.module);
        lua_setglobal(L, "module_name");
        // require returns a cached module without searching, and the names recur between cases, so
        // the cache entry is cleared before and after.
        std::string error =
            run("package.path = search_path "
                "package.loaded[module_name] = nil "
                "found = require(module_name) "
                "package.loaded[module_name] = nil");
        if (c.expected) {
            EXPECT_EQ(error, "") << c.module << " on " << c.path;
            EXPECT_EQ(globalText("found"), c.expected) << c.module << " on " << c.path;
        } else {
            EXPECT_NE(error.find("not found"), std::string::npos) << error;
        }
        // A failed require never assigns found, so an old value would otherwise remain for the
        // next case.
        ASSERT_EQ(run("found = nil"), "");
    }
}

TEST_F(ScriptLoadingTest, ModulesAreNamedByTheirRelativeCandidate) {
    TempDir dir;
    dir.write("src/bad/mod.lua", encipher("\nerror('from module')", kKey, kSign));
    dir.write("src/broken.lua", "local = ");
    veng::FileUtils::getInstance()->setSearchPaths({dir.path()});
    std::string error = run("package.path = 'src/?.lua' require 'bad.mod'");
    EXPECT_NE(error.find("src/bad/mod.lua\"]:2: from module"), std::string::npos) << error;
    error = run("package.path = 'src/?.lua' require 'broken'");
    EXPECT_NE(error.find("src/broken.lua\"]:1:"), std::string::npos) << error;
}

TEST(ScriptKey, ComesFromTheEnvironmentWithTheShippedDefault) {
    // The environment of the test run may already set the variable, so the default is checked only
    // after removing it.
    unsetenv("VELTRINE_SCRIPT_KEY");
    EXPECT_EQ(scriptKey(), "Qm7vRp");
    // An empty variable counts as unset.
    setenv("VELTRINE_SCRIPT_KEY", "", 1);
    EXPECT_EQ(scriptKey(), "Qm7vRp");
    // The new value must show at once, so scriptKey has to read the environment again on a later
    // call.
    setenv("VELTRINE_SCRIPT_KEY", "another key", 1);
    EXPECT_EQ(scriptKey(), "another key");
    unsetenv("VELTRINE_SCRIPT_KEY");
    EXPECT_STREQ(kScriptSign, "XXTEA");
}

}  // namespace
}  // namespace script_test
