// Packages loaded through CGamePackge over the engine's package manager.
#include "AppTestSupport.h"

#include "app/CGamePackge.h"
#include "engine/veng.h"

#include <gtest/gtest.h>

using apptest::runLua;

// Both CGamePackge and the engine's package manager are process-wide instances, so the fixture
// destroys them before and after each test. A package loaded in one test therefore doesn't count
// as loaded in the next.
class CGamePackgeTest : public apptest::ClientLuaTest {
protected:
    void SetUp() override {
        ClientLuaTest::SetUp();
        apptest::useWorkDirectory(dir.path());
        veng::CPackgeMgr::DestroyInstance();
        CGamePackge::destroyInstance();
    }
    void TearDown() override {
        // The instances go before the base TearDown ends the script host, the reverse of the order
        // in SetUp.
        CGamePackge::destroyInstance();
        veng::CPackgeMgr::DestroyInstance();
        ClientLuaTest::TearDown();
    }
    apptest::TempDir dir;
};

TEST_F(CGamePackgeTest, LoadsAgainstTheWorkDirectory) {
    ASSERT_TRUE(test_support::writeZip(dir.file("a.pkg"), {{"games/inner.txt", "from the package"}}));
    veng::CPackgeMgr* manager = veng::CPackgeMgr::GetInstance();
    // A wrong base directory is set on purpose: the check after the load then shows that
    // LoadPackge itself put the work directory in its place.
    manager->SetDecodeBaseDir("/somewhere/else/");

    CGamePackge* packages = CGamePackge::getInstance();
    EXPECT_EQ(packages, CGamePackge::getInstance());
    EXPECT_EQ(packages->LoadPackge("a.pkg", "abc"), veng::CPackgeMgr::PACKAGE_OK);
    EXPECT_EQ(manager->GetDecodeBaseDir(), dir.path());
    EXPECT_TRUE(manager->IsLoaded("a.pkg"));
    // The test writes only the archive, so this text can come only from its entry, found under the
    // work directory's path.
    EXPECT_EQ(veng::FileUtils::getInstance()->getStringFromFile(dir.file("games/inner.txt")),
              "from the package");

    // A null name gives exactly -1, while for a missing package or a path with ".." only a
    // negative result is required.
    EXPECT_EQ(packages->LoadPackge(nullptr, "abc"), -1);
    EXPECT_LT(packages->LoadPackge("missing.pkg", ""), 0);
    EXPECT_LT(packages->LoadPackge("../a.pkg", nullptr), 0);
}

// Bytes outside a to z must pass unchanged: in "\xe9t\xe9" only the middle byte changes, and the
// UTF-8 bytes of 游戏 stay whole.
TEST_F(CGamePackgeTest, SecondTextIsUpperCasedByteByByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "ABC"},
        {"", ""},
        {"Mixed_09-z", "MIXED_09-Z"},
        {"游戏abc", "游戏ABC"},
        {"\xe9t\xe9", "\xe9T\xe9"},
    };
    for (const auto& c : cases) EXPECT_EQ(CGamePackge::upperCased(c.first), c.second) << c.first;
}

TEST_F(CGamePackgeTest, LuaClass) {
    ASSERT_TRUE(test_support::writeZip(dir.file("b.pkg"), {{"b.txt", "b"}}));
    // The archive is named "7" so that the Lua number 7, passed as a name below, finds it.
    ASSERT_TRUE(test_support::writeZip(dir.file("7"), {{"c.txt", "c"}}));
    apptest::expectLuaCases(
        L, {
               {"return CGamePackge:getInstance() == CGamePackge:getInstance()", true, "true"},
               {"return CGamePackge:getInstance():LoadPackge('b.pkg')", false,
                "error in function 'LoadPackge'."},
               {"return CGamePackge:getInstance():LoadPackge('b.pkg', 'x', 'y')", false,
                "error in function 'LoadPackge'."},
               {"return CGamePackge.LoadPackge(nil, 'b.pkg', 'x')", false,
                "invalid 'self' in function 'LoadPackge'"},
               {"return CGamePackge:getInstance(1)", false, "error in function 'getInstance'."},
           });
    // Must stand before the second batch, which loads the same b.pkg with valid arguments.
    EXPECT_FALSE(veng::CPackgeMgr::GetInstance()->IsLoaded("b.pkg")) << "refused calls load nothing";
    apptest::expectLuaCases(
        L, {
               {"return CGamePackge:getInstance():LoadPackge('b.pkg', 'abc')", true, "0"},
               {"return CGamePackge:getInstance():LoadPackge(7, 8)", true, "0"},  // numbers as their text
               {"return CGamePackge:getInstance():LoadPackge('none.pkg', '') < 0", true, "true"},
           });
    EXPECT_TRUE(veng::CPackgeMgr::GetInstance()->IsLoaded("b.pkg"));
    EXPECT_TRUE(veng::CPackgeMgr::GetInstance()->IsLoaded("7"));
}
