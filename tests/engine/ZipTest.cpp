/*
 * Reads zip archives at two levels: the unz calls, which move a cursor from entry to entry, and
 * ZipFile, which lists entries and reads them whole by name. Each test works in a temporary
 * directory of its own and compares what it reads with what it put there. At the unz level the
 * order matters: move to an entry, open it, read it, close it, and close the archive last.
 */
#include "EngineTestSupport.h"
#include "tests/support/Files.h"

#include <sys/stat.h>

using namespace veng;
using test_support::TempDir;
using test_support::writeZip;

namespace {

// The order is part of the data: tests compare names in sequence and expect a directory at index 0
// and a file at index 1. A trailing slash marks a directory. The binary content is given its
// length of 4 because its first byte is zero and would otherwise end the string at once.
const std::vector<test_support::ZipEntry> kEntries = {
    {"scripts/", ""},     {"scripts/main.lua", "return 42"},
    {"scripts/sub/", ""}, {"scripts/sub/data.bin", std::string("\x00\x01\x02\xff", 4)},
    {"empty.txt", ""},
};

}  // namespace

TEST(ZipTest, UnzInterfaceWalksFileAndDirectoryEntries) {
    TempDir dir;
    std::string zipPath = dir.path() + "a.zip";
    ASSERT_TRUE(writeZip(zipPath, kEntries));

    unzFile zip = veng::unzOpen(zipPath.c_str());
    ASSERT_NE(zip, nullptr);
    unz_global_info global;
    ASSERT_EQ(veng::unzGetGlobalInfo(zip, &global), UNZ_OK);
    // Directories count as entries too, so the total here is 5, not 3.
    EXPECT_EQ(global.number_entry, kEntries.size());

    std::vector<std::string> names;
    char name[256];
    unz_file_info info;
    // The walk stops at the first code other than UNZ_OK, whether that means the end or an error;
    // the comparison of names below catches a walk that stopped early.
    for (int rc = veng::unzGoToFirstFile(zip); rc == UNZ_OK; rc = veng::unzGoToNextFile(zip)) {
        ASSERT_EQ(veng::unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0),
                  UNZ_OK);
        names.push_back(name);
    }
    std::vector<std::string> expected;
    for (const auto& e : kEntries) expected.push_back(e.name);
    EXPECT_EQ(names, expected);

    // The walk has run past the last entry, so the cursor must be placed by name before an entry
    // can be opened.
    ASSERT_EQ(veng::unzLocateFile(zip, "scripts/main.lua", 0), UNZ_OK);
    ASSERT_EQ(veng::unzOpenCurrentFile(zip), UNZ_OK);
    char buffer[64];
    int n = veng::unzReadCurrentFile(zip, buffer, sizeof(buffer));
    // A failed read gives a negative count, which as a size_t would become a huge length. Raising
    // it to 0 makes the comparison fail cleanly instead.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max(n, 0))), "return 42");
    EXPECT_EQ(veng::unzCloseCurrentFile(zip), UNZ_OK);
    EXPECT_NE(veng::unzLocateFile(zip, "missing", 0), UNZ_OK);
    EXPECT_EQ(veng::unzClose(zip), UNZ_OK);
}

TEST(ZipTest, ZipFileListsAndReadsWholeEntries) {
    TempDir dir;
    std::string zipPath = dir.path() + "a.zip";
    ASSERT_TRUE(writeZip(zipPath, kEntries));

    ZipFile zip(zipPath);
    ASSERT_TRUE(zip.isOpen());
    ASSERT_EQ(zip.entries().size(), kEntries.size());
    EXPECT_TRUE(zip.entries()[0].isDirectory);
    EXPECT_FALSE(zip.entries()[1].isDirectory);

    Data data = zip.readFile("scripts/sub/data.bin");
    ASSERT_EQ(data.getSize(), 4);
    EXPECT_EQ(data.getBytes()[3], 0xff);
    EXPECT_TRUE(zip.hasFile("scripts/main.lua"));
    EXPECT_FALSE(zip.hasFile("scripts/"));  // directories are not files
    EXPECT_TRUE(zip.readFile("scripts/sub/").isNull());
    // An entry without bytes gives a null Data, just as a missing one does, so a null result alone
    // does not tell the two apart.
    EXPECT_TRUE(zip.readFile("empty.txt").isNull());
    EXPECT_TRUE(zip.readFile("missing").isNull());
}

TEST(ZipTest, MissingOrGarbageArchiveIsNotOpen) {
    TempDir dir;
    dir.write("junk.zip", "this is not a zip archive");
    for (const std::string& path : {dir.path() + "missing.zip", dir.path() + "junk.zip", std::string()}) {
        SCOPED_TRACE(path);
        ZipFile zip(path);
        EXPECT_FALSE(zip.isOpen());
        EXPECT_TRUE(zip.entries().empty());
        EXPECT_TRUE(zip.readFile("anything").isNull());
    }
}

// Stored names may be up to 65535 bytes; names that do not fit a fixed buffer
// must neither be read past its end nor be cut short.
TEST(ZipTest, LongEntryNamesAreReadWhole) {
    TempDir dir;
    const std::string zipPath = dir.path() + "long.zip";
    std::vector<test_support::ZipEntry> entries;
    // The lengths lie on both sides of 1024. The prefix "d/" takes two characters, so 1023 is made
    // with 1021 letters. Names differ only in length, so cutting them at 1024 would make the last
    // two equal; the content records the length to show which entry was read.
    for (size_t length : {1023u, 1024u, 1025u, 5000u})
        entries.push_back({"d/" + std::string(length - 2, 'n'), "len" + std::to_string(length)});
    ASSERT_TRUE(writeZip(zipPath, entries));

    ZipFile zip(zipPath);
    ASSERT_TRUE(zip.isOpen());
    ASSERT_EQ(zip.entries().size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name.size());
        EXPECT_EQ(zip.entries()[i].name, entries[i].name);
        ASSERT_TRUE(zip.hasFile(entries[i].name));
        Data data = zip.readFile(entries[i].name);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize())),
            entries[i].content);
    }
}

// An archive is opened only from a regular file: a FIFO, whether or not a
// writer holds it open with an archive's bytes, opens nothing and does not
// wait.
TEST(ZipTest, OnlyRegularFilesOpenAsArchives) {
    TempDir dir;
    const std::string zipPath = dir.path() + "a.zip";
    ASSERT_TRUE(writeZip(zipPath, kEntries));
    const std::string lonelyFifo = dir.path() + "lonely.zip";
    ASSERT_EQ(::mkfifo(lonelyFifo.c_str(), 0600), 0);
    // The pipe offers the bytes of a valid archive, so a refusal can only come from the kind of
    // file. It must live until the loop is done to keep its writer open.
    const test_support::HeldFifo heldFifo(dir.path() + "held.zip", test_support::readFile(zipPath));

    for (const std::string& path : {lonelyFifo, heldFifo.path(), std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ZipFile(path).isOpen());
        EXPECT_EQ(openZipArchive(path), nullptr);
    }

    // The same function opens the regular file, which shows that the refusals above do not come
    // from the archive or its directory. The handle belongs to the caller, who closes it.
    unzFile zip = openZipArchive(zipPath);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(veng::unzLocateFile(zip, "scripts/main.lua", 0), UNZ_OK);
    EXPECT_EQ(veng::unzClose(zip), UNZ_OK);
}
