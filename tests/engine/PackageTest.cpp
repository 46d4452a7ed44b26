/*
 * Checks that a zip package, once loaded through the package manager, answers ordinary file
 * lookups, and that a refused load gives its own negative code. The fixture makes the work
 * directory the manager's base, so packages are named relative to it. The manager is one shared
 * instance: after it is destroyed, a test has to fetch a new one, because the fixture's pointer is
 * no longer valid.
 */
#include "EngineTestSupport.h"
#include "tests/support/Files.h"

using namespace veng;
using test_support::writeZip;
using veng_test::WorkDirTest;

namespace {

class PackageTest : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        packages = CPackgeMgr::GetInstance();
        packages->SetDecodeBaseDir(files->getWorkDirectory());
    }

    CPackgeMgr* packages = nullptr;
};

TEST_F(PackageTest, LoadedPackageFilesReadThroughFileUtils) {
    ASSERT_TRUE(
        writeZip(work.path() + "extern.pkg",
                 {{"game/", ""}, {"game/rules.lua", "return 'rules'"}, {"shared.txt", "from package"}}));
    // Not found before the load, so the later hits can only come from the package.
    EXPECT_FALSE(files->isFileExist("game/rules.lua"));

    EXPECT_EQ(packages->LoadPackge("extern.pkg", ""), CPackgeMgr::PACKAGE_OK);
    EXPECT_TRUE(packages->IsLoaded("extern.pkg"));
    EXPECT_TRUE(files->isFileExist("game/rules.lua"));
    // The entry is reported under the work directory, although no such file was written to disk
    // there.
    EXPECT_EQ(files->fullPathForFilename("game/rules.lua"), work.path() + "game/rules.lua");
    EXPECT_EQ(files->getStringFromFile("game/rules.lua"), "return 'rules'");
    EXPECT_EQ(files->getStringFromFile(work.path() + "game/rules.lua"), "return 'rules'");
    // The archive's folder entry is not taken for a file.
    EXPECT_FALSE(files->isFileExist("game/"));

    // A real file in the work directory comes before the package's copy.
    work.write("shared.txt", "on disk");
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "on disk");

    // Loading again is reported, not repeated.
    EXPECT_EQ(packages->LoadPackge("extern.pkg", "X"), CPackgeMgr::PACKAGE_ALREADY_LOADED);

    // Destroying the manager unmounts the package.
    CPackgeMgr::DestroyInstance();
    EXPECT_FALSE(files->isFileExist("game/rules.lua"));
}

TEST_F(PackageTest, BadOrMissingPackagesGiveNegativeResults) {
    work.write("broken.pkg", "not a zip at all");
    work.mkdir("folder.pkg");
    // A folder bearing a package's name counts as not found, not corrupt; empty, climbing and
    // absolute names are refused as names.
    struct Case {
        std::string name;
        int expected;
    } cases[] = {
        {"missing.pkg", CPackgeMgr::PACKAGE_NOT_FOUND},   {"broken.pkg", CPackgeMgr::PACKAGE_CORRUPT},
        {"folder.pkg", CPackgeMgr::PACKAGE_NOT_FOUND},    {"", CPackgeMgr::PACKAGE_BAD_NAME},
        {"../outside.pkg", CPackgeMgr::PACKAGE_BAD_NAME}, {"/etc/passwd", CPackgeMgr::PACKAGE_BAD_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = packages->LoadPackge(c.name, "");
        EXPECT_LT(result, 0);
        EXPECT_EQ(result, c.expected);
    }
    EXPECT_EQ(packages->LoadedCount(), 0u);

    packages->SetDecodeBaseDir("");
    // This test never writes extern.pkg, yet the answer is not PACKAGE_NOT_FOUND: the missing base
    // directory is reported ahead of the missing file.
    EXPECT_EQ(packages->LoadPackge("extern.pkg", ""), CPackgeMgr::PACKAGE_NO_BASE_DIR);
}

TEST_F(PackageTest, DestroyWithoutAnyLoadIsSafe) {
    work.write("plain.txt", "on disk");
    CPackgeMgr::DestroyInstance();
    // The second call finds no manager left to destroy.
    CPackgeMgr::DestroyInstance();
    // The next manager starts afresh, and files read from disk as before.
    CPackgeMgr* again = CPackgeMgr::GetInstance();
    // The base directory set by the fixture went with the old manager.
    EXPECT_EQ(again->GetDecodeBaseDir(), "");
    EXPECT_EQ(again->LoadedCount(), 0u);
    EXPECT_EQ(again->LoadPackge("extern.pkg", ""), CPackgeMgr::PACKAGE_NO_BASE_DIR);
    EXPECT_EQ(files->getStringFromFile("plain.txt"), "on disk");
}

}  // namespace
