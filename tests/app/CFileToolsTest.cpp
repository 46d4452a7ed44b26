// Data files under a private work directory, through the C++ class and its
// Lua class.
#include "AppTestSupport.h"

#include "app/CFileTools.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using apptest::readBytes;
using apptest::runLua;
using Bytes = std::vector<unsigned char>;

class CFileToolsTest : public apptest::ClientLuaTest {
protected:
    void SetUp() override {
        ClientLuaTest::SetUp();
        apptest::useWorkDirectory(dir.path());
    }
    // Objects the snippets left to Lua are collected before the test ends.
    void TearDown() override {
        lua_gc(L, LUA_GCCOLLECT, 0);
        ClientLuaTest::TearDown();
    }
    apptest::TempDir dir;
};

TEST_F(CFileToolsTest, WritesTheFieldsLittleEndianAndReadsThemBack) {
    CFileTools file;
    ASSERT_EQ(file.open("save/a.dat", false), 1);  // creates the missing directory
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("save/a.dat")));
    EXPECT_EQ(file.writeInt(1), 4u);
    EXPECT_EQ(file.writeString("ab"), 6u);
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(readBytes(dir.file("save/a.dat")), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0x61, 0x62}));

    ASSERT_EQ(file.open("save/a.dat", false), 1);
    EXPECT_FALSE(file.isOpenForWriting());  // read whole and closed
    EXPECT_EQ(file.readInt(), 1);
    EXPECT_EQ(file.readString(), "ab");
    EXPECT_EQ(file.readInt(), 0);
    EXPECT_EQ(file.readString(), "");
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(readBytes(dir.file("save/a.dat")).size(), 10u);  // reading never writes

    // Every field kind, and short reads that leave the position.
    ASSERT_EQ(file.open("kinds.dat", true), 1);
    EXPECT_EQ(file.writeFloat(1.5f), 4u);
    EXPECT_EQ(file.writeDouble(-2.25), 8u);
    EXPECT_EQ(file.writeString(std::string("x\0y", 3)), 7u);
    EXPECT_EQ(file.writeInt(-2), 4u);
    file.close();
    EXPECT_EQ(readBytes(dir.file("kinds.dat")),
              (Bytes{0, 0, 0xC0, 0x3F, 0,   0, 0,   0,    0,    0,    0x02, 0xC0,
                     3, 0, 0,    0,    'x', 0, 'y', 0xFE, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(file.open("kinds.dat", false), 1);
    EXPECT_EQ(file.readFloat(), 1.5f);
    EXPECT_EQ(file.readDouble(), -2.25);
    EXPECT_EQ(file.readString(), "x");  // the text ends at its first zero byte
    EXPECT_EQ(file.readDouble(), 0.0);  // 4 bytes left: nothing consumed
    EXPECT_EQ(file.readInt(), -2);
    EXPECT_EQ(file.readFloat(), 0.0f);
}

TEST_F(CFileToolsTest, TruncateEmptiesAndDeletingWithoutCloseLeavesTheFileEmpty) {
    apptest::writeFile(dir.file("t.dat"), "0123456789");
    {
        CFileTools file;
        ASSERT_EQ(file.open("t.dat", true), 1);
        EXPECT_TRUE(file.isOpenForWriting());
        file.close();
    }
    EXPECT_EQ(apptest::readFile(dir.file("t.dat")), "");
    {
        CFileTools file;
        ASSERT_EQ(file.open("u.dat", false), 1);
        file.writeInt(7);
    }  // destroyed without close: nothing written
    EXPECT_TRUE(std::filesystem::exists(dir.file("u.dat")));
    EXPECT_EQ(apptest::readFile(dir.file("u.dat")), "");

    // A new open closes the file open for writing without writing it.
    CFileTools file;
    ASSERT_EQ(file.open("v.dat", true), 1);
    file.writeInt(1);
    ASSERT_EQ(file.open("w.dat", true), 1);
    file.close();
    EXPECT_EQ(apptest::readFile(dir.file("v.dat")), "");
}

TEST_F(CFileToolsTest, NamesThatLeaveTheWorkDirectoryAreRefused) {
    const std::string outside = dir.file("../veltrine-outside-") + std::to_string(::getpid());
    struct Case {
        std::string name;
        int result;
    } cases[] = {
        {"../escape.dat", -1},  {"a/../../escape.dat", -1},
        {"..\\escape.dat", -1}, {"/tmp/absolute.dat", -1},
        {outside, -1},          {"", -1},
        {"dir/", -1},           {"sub\\数据\\b.dat", 1},  // backslashes become "/" and UTF-8 stays UTF-8
        {"a..b.dat", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileTools file;
        EXPECT_EQ(file.open(c.name, true), c.result);
        file.close();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("sub/数据/b.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("../escape.dat")));
    EXPECT_FALSE(std::filesystem::exists(outside));

    std::filesystem::create_directory(dir.file("adir"));
    CFileTools file;
    EXPECT_EQ(file.open("adir", false), -1);  // a directory is not a data file
}

// Links that stand in the work directory: a name whose resolution leaves it
// through one, at any level, is refused like "..": nothing is created,
// emptied, written or read outside. Links that stay inside are followed.
TEST_F(CFileToolsTest, NamesThroughLinksThatLeaveTheWorkDirectoryAreRefused) {
    apptest::TempDir outside;
    apptest::writeFile(outside.file("victim"), "untouched");
    apptest::writeFile(dir.file("sub/f.dat"), std::string("\x05\0\0\0", 4));
    const std::string away = "../" + std::filesystem::path(outside.path()).parent_path().filename().string();
    const struct {
        std::string destination, link;
    } links[] = {
        {outside.path(), "dirout"},              // a directory outside
        {outside.file("victim"), "fileout"},     // a file outside
        {"chain2", "chain1"},                    // a chain ...
        {away, "chain2"},                        // ... that ends outside
        {"c2", "c1"},                            // a chain ...
        {"sub", "c2"},                           // ... that ends inside
        {"sub", "in"},                           // a directory inside
        {dir.file("sub"), "abs"},                // the same, written absolute
        {"sub/f.dat", "infile"},                 // a file inside
        {outside.file("missing"), "dangling"},   // leads nowhere (yet)
        {"..", "sub/up"},                        // ".." back to the work directory
        {"../" + away, "sub/upup"},              // ".." one level further: outside
    };
    for (const auto& l : links)
        ASSERT_EQ(::symlink(l.destination.c_str(), dir.file(l.link).c_str()), 0) << l.link;

    const struct {
        const char* name;
        bool truncate;
        int result;
    } cases[] = {
        {"dirout/a.dat", true, -1},       {"dirout/a.dat", false, -1},   {"dirout/new/a.dat", false, -1},
        {"fileout", true, -1},            {"fileout", false, -1},        {"chain1/a.dat", false, -1},
        {"chain1/new/a.dat", true, -1},   {"dangling", true, -1},        {"dangling", false, -1},
        {"dangling/a.dat", false, -1},    {"sub/upup/a.dat", true, -1},  {"sub/upup/victim", false, -1},
        {"in/../../victim", false, -1},   {"c1/a.dat", true, 1},         {"in/new/b.dat", false, 1},
        {"abs/c.dat", true, 1},           {"sub/up/d.dat", true, 1},     {"infile", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.truncate ? " true" : " false"));
        CFileTools file;
        EXPECT_EQ(file.open(c.name, c.truncate), c.result);
        if (c.result == -1) {
            EXPECT_FALSE(file.isOpenForWriting());
        }
        file.writeInt(7);
        file.close();
    }
    EXPECT_EQ(apptest::readFile(outside.file("victim")), "untouched");
    std::vector<std::string> outsideNames;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path()))
        outsideNames.push_back(entry.path().filename().string());
    EXPECT_EQ(outsideNames, std::vector<std::string>{"victim"});
    // What the links inside led to was written where they lead.
    for (const char* written : {"sub/a.dat", "sub/new/b.dat", "sub/c.dat", "d.dat"})
        EXPECT_EQ(readBytes(dir.file(written)), (Bytes{7, 0, 0, 0})) << written;
    EXPECT_EQ(readBytes(dir.file("sub/f.dat")), (Bytes{5, 0, 0, 0}));  // read, not written

    // Through the Lua class alike.
    EXPECT_EQ(runLua(L,
                     "local f = CFileTools:new_local() return f:open('fileout', false) .. "
                     "f:readString() .. f:open('infile', false) .. f:readInt()")
                  .text,
              "-115");
}

// A FIFO under the work directory is not a data file: opening it must fail at
// once instead of blocking the main thread until some peer opens the other end.
TEST_F(CFileToolsTest, AFifoIsRefusedWithoutBlocking) {
    const std::string fifo = dir.file("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (bool truncate : {false, true}) {
        SCOPED_TRACE(truncate);
        CFileTools file;
        auto opened = std::async(std::launch::async, [&] { return file.open("pipe.dat", truncate); });
        if (opened.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            // Release the blocked open so the test can end and report.
            const int peer = ::open(fifo.c_str(), O_RDWR);
            opened.wait();
            if (peer >= 0) ::close(peer);
            ADD_FAILURE() << "open blocked on a FIFO";
        } else {
            EXPECT_EQ(opened.get(), -1);
        }
        EXPECT_FALSE(file.isOpenForWriting());
        file.close();
    }
}

TEST_F(CFileToolsTest, WriteErrorsAreReported) {
    // Files may not grow past 64 bytes for this test, so a longer one fails
    // the way a full disk fails it.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    CFileTools file;
    const int opened = file.open("full.dat", true);
    file.writeString(std::string(100, 'x'));
    const int closed = file.close();
    const std::string luaClosed =
        runLua(L,
               "local f = CFileTools:new_local() f:open('full.dat', true) f:writeString(string.rep('x', 100)) "
               "return f:close()")
            .text;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(luaClosed, "-1");
}

TEST_F(CFileToolsTest, LuaClass) {
    apptest::expectLuaCases(
        L,
        {
            {"local f = CFileTools:new() local r = f:open('save/a.dat', false) "
             "local n = f:writeInt(1) + f:writeString('ab') f:close() f:delete() return r .. ',' .. n",
             true, "1,10"},
            {"local f = CFileTools() f:open('save/a.dat', false) "
             "return f:readInt() .. f:readString() .. f:readInt() .. '[' .. f:readString() .. ']'",
             true, "1ab0[]"},
            {"local f = CFileTools:new_local() f:open('big.dat', true) f:writeInt(2147483648) "
             "f:writeInt(-3.9) "
             "f:writeFloat(0.1) f:writeDouble(0.1) f:close() f:open('big.dat', false) "
             "return f:readInt() .. ',' .. f:readInt() .. ',' .. tostring(f:readFloat() == "
             "0.10000000149011612) "
             ".. ',' .. tostring(f:readDouble() == 0.1)",
             true, "-2147483648,-3,true,true"},
            {"local f = CFileTools:new_local() return f:open('../x.dat', true)", true, "-1"},
            {"local f = CFileTools:new_local() return f:open('a.dat')", false, "error in function 'open'."},
            {"local f = CFileTools:new_local() return f:open('a.dat', 1)", false,
             "error in function 'open'."},
            {"local f = CFileTools:new_local() return f:writeInt('x')", false,
             "error in function 'writeInt'."},
            {"local f = CFileTools:new_local() return f:readInt(1)", false, "error in function 'readInt'."},
            {"return CFileTools.open(nil, 'a', true)", false, "invalid 'self' in function 'open'"},
            {"return CFileTools:new(1)", false, "error in function 'new'."},
            {"return CFileTools.getWorkDir()", false, "error in function 'getWorkDir'."},
            {"local f = CFileTools:new() f:delete() return f:readInt()", false,
             "invalid 'self' in function 'readInt'"},
            {"local f = CFileTools:new_local() f:delete() collectgarbage() collectgarbage() return 'no "
             "double free'",
             true, "no double free"},
        });
    EXPECT_EQ(readBytes(dir.file("big.dat")).size(), 20u);
    EXPECT_EQ(runLua(L, "return CFileTools:getWorkDir()").text, dir.path());

    // An object that Lua owns is collected, closing its file without writing.
    EXPECT_TRUE(runLua(L,
                       "local f = CFileTools:new_local() f:open('gc.dat', true) f:writeInt(5) f = nil "
                       "collectgarbage() collectgarbage()")
                    .ok);
    EXPECT_EQ(apptest::readFile(dir.file("gc.dat")), "");
}
