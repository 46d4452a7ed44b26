// What a script stores reads back the same after a restart: cc.UserDefault
// and property lists, written to a real writable folder and read by a store
// and file utilities opened anew on it (as a second run of the client opens
// them), by Python's XML readers, and from files written before texts were
// escaped. The store names its own file and clears its own leftovers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

// restart() ends the store and the file utilities, so the next use reads the
// folders anew; texts(xmlOnly) lists each text once: those the issue of
// line ends and blanks is about, every byte 1-255 alone and between letters,
// and all of them in one text; with xmlOnly, only the texts XML 1.0 can
// hold (no control byte but tab, LF and CR, valid UTF-8).
const char* kPrelude = R"LUA(
local fu = cc.FileUtils:getInstance()
local function restart()
  cc.UserDefault:destroyInstance()
  cc.FileUtils:destroyInstance()
  fu = cc.FileUtils:getInstance()
end
local function hex(s)
  return (tostring(s):gsub('.', function(c) return string.format('%02x', c:byte()) end))
end
local named = {'a\r\nb\rc', 'a\r\nb', '\r\n', '\r', '\n\r', 'a\n\rb', 'x\ry', '   ', '  ', '\n', '\n\n',
  '\t', ' \t\n\r ', '\v', '\f', ' \v', '  lead', 'trail  ', '  both  ', '\ttabs\t', '\nlines\n', '<&>"\'',
  ']]>', '&#13;', '&amp;', 'caf\195\169', ' \226\156\147 ', '\240\159\152\128', ''}
local function texts(xmlOnly)
  local list, seen, all = {}, {}, {}
  local function add(s)
    if not seen[s] and not (xmlOnly and s:find('[\1-\8\11\12\14-\31]')) then
      seen[s] = true
      list[#list + 1] = s
    end
  end
  for _, s in ipairs(named) do add(s) end
  for b = 1, 255 do
    if not xmlOnly or b < 128 then
      local c = string.char(b)
      add(c)
      add('a' .. c .. 'b')
      all[#all + 1] = c
    end
  end
  add(table.concat(all))
  return list
end
local function report(bad) return #bad == 0 and 'all back' or table.concat(bad, ' ') end
-- The store's key for a text: the text itself, so keys are checked too.
local function keyOf(s) return s == '' and 'empty' or s end
)LUA";

class StoredValuesTest : public bindings_test::LuaCallTest {
protected:
    StoredValuesTest() : LuaCallTest(kPrelude) {}

    void SetUp() override {
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
    }

    // What Python's reader of the kind ("store" or "plist") finds in the file.
    static std::string pythonReads(const char* kind, const std::string& path) {
        const std::string command = std::string(VELTRINE_PYTHON) + " " + VELTRINE_SOURCE_DIR +
                                    "/tests/bindings/xml_texts.py " + kind + " '" + path + "' 2>&1";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return "no python";
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
        return output;
    }

    test_support::TempDir work;
};

TEST_F(StoredValuesTest, StoredTextsReadBackByteForByteAfterARestart) {
    EXPECT_EQ("all back", run(R"LUA(
local list = texts()
local ud = cc.UserDefault:getInstance()
for _, s in ipairs(list) do ud:setStringForKey(keyOf(s), s) end
restart()
ud = cc.UserDefault:getInstance()
local bad = {}
for _, s in ipairs(list) do
  local back = ud:getStringForKey(keyOf(s), 'missing')
  if back ~= s then bad[#bad + 1] = hex(s) .. ':' .. hex(back) end
end
return report(bad)
)LUA"));
}

TEST_F(StoredValuesTest, PropertyListTextsReadBackByteForByte) {
    EXPECT_EQ("true, all back", run(R"LUA(
local list = texts()
local tree = {list = list}
for _, s in ipairs(list) do if s ~= '' and s ~= 'list' then tree[s] = s end end
local path = fu:getWritablePath() .. 'texts.plist'
local ok = fu:writeToFile(tree, path)
restart()
local back = fu:getValueMapFromFile(path)
local bad = {}
for i, s in ipairs(list) do
  if s ~= '' and back[s] ~= s then bad[#bad + 1] = 'key ' .. hex(s) .. ':' .. hex(back[s]) end
  if back.list[i] ~= s then bad[#bad + 1] = 'item ' .. hex(s) .. ':' .. hex(back.list[i]) end
end
return ok, report(bad)
)LUA"));
}

// Another reader of the format (a conforming XML reader) reads the same
// values from the files, for every text XML can hold.
TEST_F(StoredValuesTest, AnotherXmlReaderReadsTheSameTexts) {
    // Each text as "<key in hex>=<value in hex>", sorted, as the reader prints them.
    const std::string expected = run(R"LUA(
local lines = {}
for _, s in ipairs(texts(true)) do lines[#lines + 1] = hex(keyOf(s)) .. '=' .. hex(s) end
table.sort(lines)
return table.concat(lines, '\n') .. '\n'
)LUA");
    const std::string expectedList = run(R"LUA(
local lines = {}
for _, s in ipairs(texts(true)) do lines[#lines + 1] = hex('list') .. '[]=' .. hex(s) end
table.sort(lines)
return table.concat(lines, '\n') .. '\n'
)LUA");
    ASSERT_EQ("true", run(R"LUA(
local ud = cc.UserDefault:getInstance()
local tree = {}
for _, s in ipairs(texts(true)) do
  ud:setStringForKey(keyOf(s), s)
  tree[keyOf(s)] = s
end
local list = {list = texts(true)}
return fu:writeToFile(tree, fu:getWritablePath() .. 'texts.plist') and
  fu:writeToFile(list, fu:getWritablePath() .. 'list.plist')
)LUA"));
    EXPECT_EQ(expected, pythonReads("store", work.file("UserDefault.xml")));
    EXPECT_EQ(expected, pythonReads("plist", work.file("texts.plist")));
    EXPECT_EQ(expectedList, pythonReads("plist", work.file("list.plist")));
}

// Files written before texts were escaped (by the store and writeToFile of
// that code: raw CRs, blank texts, control and non-UTF-8 bytes) read as they
// read then, and keep those values once written again.
TEST_F(StoredValuesTest, FilesWrittenBeforeReadAsTheyDid) {
    const std::string fixtures = std::string(bindings_test::kFixtures) + "stored-before/";
    work.write("UserDefault.xml", test_support::readFile(fixtures + "UserDefault.xml"));
    work.write("texts.plist", test_support::readFile(fixtures + "texts.plist"));
    const std::string readAsBefore = R"LUA(
local before = {plain = 'hello world', markup = 'a<b>&"c\'', utf8 = 'caf\195\169 \226\156\147',
  crlf = 'a\nb\nc', blank = '', newline = '', edges = '  both  ', tab = '', lines = 'line1\nline2',
  controls = '\1\2\31', latin = '\128\255', empty = '', ['a key <&>"\''] = 'v', ['k\nk'] = 'crlf key'}
local function asBefore(read)
  local bad = {}
  for k, v in pairs(before) do
    if read(k) ~= v then bad[#bad + 1] = hex(k) .. ':' .. hex(read(k)) end
  end
  return #bad == 0 and 'as before' or report(bad)
end
)LUA";
    EXPECT_EQ("as before, as before, 43, true, true, true", run(readAsBefore + R"LUA(
local ud = cc.UserDefault:getInstance()
local first = asBefore(function(k) return ud:getStringForKey(k, 'missing') end)
ud:setIntegerForKey('int', 43)
restart()
ud = cc.UserDefault:getInstance()
return first, asBefore(function(k) return ud:getStringForKey(k, 'missing') end), ud:getIntegerForKey('int'),
  ud:getFloatForKey('float') == 0.10000000149011612, ud:getDoubleForKey('double') == 0.1, ud:getBoolForKey('bool')
)LUA"));
    EXPECT_EQ("as before, as before, true", run(readAsBefore + R"LUA(
local function others(tree)
  return tree.int == 42 and tree.real == 0.5 and tree.yes == true and tree.dict.inner == '' and
    #tree.list == 3 and tree.list[1] == 'a\nb' and tree.list[2] == '' and tree.list[3] == 'x'
end
local tree = fu:getValueMapFromFile('texts.plist')
local first = asBefore(function(k) return tree[k] end)
local firstOthers = others(tree)
fu:writeToFile(tree, fu:getWritablePath() .. 'texts.plist')
restart()
tree = fu:getValueMapFromFile('texts.plist')
return first, asBefore(function(k) return tree[k] end), firstOthers and others(tree)
)LUA"));
}

// After the writable path moves, the open store keeps its file and names it;
// the next store opens in the new folder.
TEST_F(StoredValuesTest, TheStoreNamesTheFileItReadsAndWrites) {
    EXPECT_EQ("true, true, true, false, none, true, v", run(R"LUA(
local first = fu:getWritablePath()
local ud = cc.UserDefault:getInstance()
fu:createDirectory(first .. 'moved')
fu:setWritablePath(first .. 'moved')
ud:setStringForKey('k', 'v')
ud:flush()
local path, exists = cc.UserDefault:getXMLFilePath() == first .. 'UserDefault.xml', cc.UserDefault:isXMLFileExist()
-- With no store open: the file the next one opens, not there yet.
cc.UserDefault:destroyInstance()
local nextPath, nextExists =
  cc.UserDefault:getXMLFilePath() == first .. 'moved/UserDefault.xml', cc.UserDefault:isXMLFileExist()
ud = cc.UserDefault:getInstance()
local fresh = ud:getStringForKey('k', 'none')
ud:setStringForKey('k', 'w')
fu:setWritablePath('')
cc.UserDefault:destroyInstance()
return path, exists, nextPath, nextExists, fresh, cc.UserDefault:isXMLFileExist(),
  cc.UserDefault:getInstance():getStringForKey('k')
)LUA"));
}

// Temporaries of the store's file that a killed write left behind go when a
// store opens on that folder; nothing else does, whatever its name.
TEST_F(StoredValuesTest, TheStoreRemovesItsOwnLeftoverTemporariesWhenItOpens) {
    work.write("UserDefault.xml", "<userDefaultRoot><entry key=\"k\">kept</entry></userDefaultRoot>");
    work.write("UserDefault.xml.a1B2c3", "<userDefaultRoot><entry key=\"k\">half");
    work.write("UserDefault.xml.ZZZZZZ", "");
    work.write("moved/UserDefault.xml.x9Y8z7", "");
    const std::vector<std::string> others = {"Other.xml.a1B2c3",          "UserDefault.xml.a-B2c3",
                                             "UserDefault.xml.a1B2c",     "UserDefault.xml.a1B2c3d",
                                             "UserDefault.xml.bak",       "UserDefault.xmla1B2c3",
                                             "sub/UserDefault.xml.a1B2c3"};
    for (const std::string& name : others) work.write(name, "other");
    // A directory and a link are nothing a write leaves.
    work.mkdir("UserDefault.xml.d1R2c3");
    ASSERT_EQ(0, ::symlink("gone.xml", work.file("UserDefault.xml.L1n2K3").c_str()));
    std::vector<std::string> remaining = others;
    remaining.push_back("UserDefault.xml");
    remaining.push_back("UserDefault.xml.L1n2K3");
    remaining.push_back("moved/UserDefault.xml.x9Y8z7");
    std::sort(remaining.begin(), remaining.end());

    EXPECT_EQ("kept", run("return cc.UserDefault:getInstance():getStringForKey('k')"));
    EXPECT_EQ(remaining, test_support::listFiles(work.path()));
    EXPECT_TRUE(test_support::fileExists(work.file("UserDefault.xml.d1R2c3")));

    // A store opened in another folder clears that folder's.
    EXPECT_EQ("none", run("fu:setWritablePath('moved') cc.UserDefault:destroyInstance() "
                          "return cc.UserDefault:getInstance():getStringForKey('k', 'none')"));
    remaining.erase(std::find(remaining.begin(), remaining.end(), "moved/UserDefault.xml.x9Y8z7"));
    EXPECT_EQ(remaining, test_support::listFiles(work.path()));
}

}  // namespace
