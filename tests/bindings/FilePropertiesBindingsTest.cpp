// cc.FileUtils, cc.Image, cc.Properties and cc.UserDefault from Lua, on real
// files in a temporary work directory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/file_utils.h"
#include "bindings/auto/core/image.h"
#include "bindings/auto/core/properties.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Properties.h"
#include "engine/platform/UserDefault.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Copies the raw bytes of a file into a string. A file that cannot be opened gives an empty
// string, just like an empty file, so a caller that must tell the two apart has to compare with
// known content.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each case runs with a fresh temporary work directory and fresh singletons.
class FilePropertiesBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The text given to the base declares fu as a Lua local, and a local is visible only inside
    // its own chunk. The snippets can therefore use fu only because this line is compiled together
    // with them.
    FilePropertiesBindingsTest() : LuaCallTest("local fu = cc.FileUtils:getInstance()\n") {}

    // The work directory is set before the base SetUp runs, so whatever the base creates already
    // finds this case's directory in place.
    void SetUp() override {
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
    }

    // gtest builds one fixture object per case, so each case gets its own directory, which lasts
    // until after TearDown. The path ends in a slash: file names are appended to it directly.
    test_support::TempDir work;
};

// The rows share one engine state and their order matters. The search path added for hd is still
// in force further down, and the last row renames inside hd only because the row before it made hd
// the writable path.
TEST_F(FilePropertiesBindingsTest, FileUtilsCallTable) {
    // The explicit length keeps the zero byte and what follows it. Without it the string would end
    // at the zero and hold 2 bytes instead of 5.
    work.write("zero.txt", std::string("ab\0cd", 5));
    // Found as x.txt through search path hd plus resolution directory img/. The row cuts the last
    // 12 characters of the full path, exactly the length of hd/img/x.txt.
    work.write("hd/img/x.txt", "hd");
    // Maps the name pic to the file above, so reading pic yields that file's text, hd. Once the
    // dictionary is replaced by an empty table, pic no longer exists.
    work.write("plist.xml", "<plist><dict><key>pic</key><string>hd/img/x.txt</string></dict></plist>");
    // In the search path row the number 5 is accepted as the string 5, the boolean is dropped, and
    // each path kept gains a trailing slash, so three entries become two.
    expectTable({
        {"return err(cc.FileUtils.getInstance, cc.FileUtils, 1)",
         "cc.FileUtils:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"return tolua.type(fu), rawequal(fu, cc.FileUtils:getInstance())", "cc.FileUtils, true"},
        {"return err(fu.renameFile, fu, 'a', 'b')",
         "cc.FileUtils:renameFile has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(fu.addSearchPath, fu, 'p', 1)",
         "invalid arguments in function 'lua_veng_FileUtils_addSearchPath'"},
        {"fu:setSearchPaths({'a', 5, true}) local p = fu:getSearchPaths() "
         "return #p, p[1]:sub(-2), p[2]:sub(-2)",
         "2, a/, 5/"},
        {"return err(fu.loadFilenameLookup, fu, {})",
         "invalid arguments in function 'lua_veng_FileUtils_loadFilenameLookupDictionaryFromFile'"},
        {"return err(fu.loadFilenameLookup, fu)",
         "cc.FileUtils:loadFilenameLookupDictionaryFromFile has wrong number of arguments: 0, was expecting "
         "1 \n"},
        // The whole file, zero bytes included.
        {"local s = fu:getStringFromFile('zero.txt') return #s, s:byte(3), s:sub(4)", "5, 0, cd"},
        {"return err(fu.writeToFile, fu, 42, 'p')",
         "invalid arguments in function 'lua_veng_FileUtils_writeToFile'"},
        // Resolution orders under each search path, and the lookup dictionary.
        {"fu:addSearchResolutionsOrder('img') fu:addSearchPath('hd', true) "
         "local o = fu:getSearchResolutionsOrder() "
         "return fu:fullPathForFilename('x.txt'):sub(-12), #o, o[1], o[2]",
         "hd/img/x.txt, 2, , img/"},
        {"fu:loadFilenameLookup('plist.xml') return fu:getStringFromFile('pic')", "hd"},
        {"fu:setFilenameLookupDictionary({}) return fu:isFileExist('pic')", "false"},
        {"return fu:getWritablePath() == fu:fullPathForFilename('zero.txt'):sub(1, -9)", "true"},
        {"fu:setWritablePath('hd') return fu:getWritablePath():sub(-4)", "/hd/"},
        {"return fu:fullPathFromRelativeFile('b.png', '/x/y/a.plist'), fu:isPopupNotify()",
         "/x/y/b.png, true"},
        {"return fu:renameFile(fu:getWritablePath(), 'img/x.txt', 'img/y.txt'), "
         "fu:isFileExist('hd/img/y.txt')",
         "true, true"},
    });
}

// Size 10 cuts the text to "<plist><di", which is no complete document and so yields an empty
// table, while 1e9 still reads the 7. The text without its closing plist tag yields no entry
// either.
TEST_F(FilePropertiesBindingsTest, ValueTreesRoundTripThroughPropertyLists) {
    expectTable({
        {"local p = fu:getWritablePath() .. 'tree.plist' "
         "local ok = fu:writeToFile({n = 1.5, s = 'a<&\xC3\xA9', t = true, v = {1, 'x'}, m = {k = 'v'}}, p) "
         "local r = fu:getValueMapFromFile(p) "
         "return ok, r.n, r.s, r.t, #r.v, r.v[1], r.v[2], r.m.k",
         "true, 1.5, a<&\xC3\xA9, true, 2, 1, x, v"},
        {"return fu:writeToFile({}, fu:getWritablePath() .. 'empty.plist'), "
         "next(fu:getValueMapFromFile('empty.plist')) == nil",
         "true, true"},
        // The size is limited to the text; a negative size reads nothing.
        {"local t = '<plist><dict><key>a</key><integer>7</integer></dict></plist>' "
         "return fu:getValueMapFromData(t, 1e9).a, next(fu:getValueMapFromData(t, -1)) == nil, "
         "next(fu:getValueMapFromData(t, 10)) == nil",
         "7, true, true"},
        {"return fu:getValueMapFromData('<plist><dict><key>a</key><true/></dict>', 1e9).a", "nil"},
        {"return #fu:getValueVectorFromFile('missing.plist')", "0"},
        // A write that cannot happen answers false.
        {"return fu:writeToFile({a = 1}, fu:getWritablePath() .. 'no/such/dir/x.plist')", "false"},
    });
    // A tree deeper than the limit reads as empty.
    std::string deep = "<plist><dict><key>a</key>";
    // The opening and closing tags balance, so the document is well formed and an empty result
    // comes from its depth, not from broken XML.
    for (int i = 0; i < 70; ++i) deep += "<array>";
    for (int i = 0; i < 70; ++i) deep += "</array>";
    deep += "</dict></plist>";
    work.write("deep.plist", deep);
    EXPECT_EQ("true", run("return next(fu:getValueMapFromFile('deep.plist')) == nil"));
    // A rewrite that fails part-way (the file-size limit stops it, as a
    // full disk would) answers false and leaves the old file.
    work.write("keep.plist", "old");
    // The limit applies to the whole process, so the old value is kept and put back before the
    // case goes on to its checks.
    struct rlimit saved;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // Copying the saved limits leaves the hard limit alone. An unprivileged process that lowered
    // it could not raise it again.
    struct rlimit small = saved;
    // Sixteen bytes cannot hold the new tree: "<plist><dict><key>a</key>" alone takes 25
    // characters.
    small.rlim_cur = 16;
    // By default SIGXFSZ ends the process. Ignoring it turns a write past the limit into an
    // ordinary error, and this must be done before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    // The result is only stored here and checked once the limit is back, because a failing check
    // may itself write to a file.
    const std::string result = run("return fu:writeToFile({a = 1}, fu:getWritablePath() .. 'keep.plist')");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit, so no write meets the small limit while the signal
    // can still kill the process.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ("false", result);
    // A writer that truncated the file in place would leave up to 16 bytes of new text here
    // instead of the three old ones.
    EXPECT_EQ("old", readFile(work.path() + "keep.plist"));
}

TEST_F(FilePropertiesBindingsTest, RemoveDirectoryDoesNotFollowLinks) {
    work.write("outside/keep.txt", "x");
    work.write("tree/sub/f.txt", "y");
    // The link sits inside the tree and points to a directory beside it. Removal has to delete the
    // link itself; descending through it would delete outside/keep.txt too. The target is absolute
    // because a relative one would be resolved from tree/sub.
    ASSERT_EQ(0, ::symlink((work.path() + "outside").c_str(), (work.path() + "tree/sub/link").c_str()));
    EXPECT_EQ("true, false, true", run("return fu:removeDirectory('tree'), fu:isDirectoryExist('tree'), "
                                       "fu:isFileExist('outside/keep.txt')"));
}

// The destroyed instance's userdata is cut loose, while another thread that
// got the old object keeps using it safely.
TEST_F(FilePropertiesBindingsTest, DestroyedFileUtilsStaysValidForOtherThreads) {
    // Taken before Lua destroys the instance and used afterwards, so the case depends on the
    // object outliving destroyInstance. The first call below has one argument too many and is
    // refused, which leaves the instance for the second.
    veng::FileUtils* old = veng::FileUtils::getInstance();
    std::string seen;
    EXPECT_EQ("cc.FileUtils:destroyInstance has wrong number of arguments: 1, was expecting 0\n ",
              run("return err(cc.FileUtils.destroyInstance, cc.FileUtils, 1)"));
    EXPECT_EQ("invalid 'self' in function 'lua_veng_FileUtils_isFileExist', true, false, true",
              run("local old = fu cc.FileUtils:destroyInstance() "
                  "local fresh = cc.FileUtils:getInstance() "
                  "return err(old.isFileExist, old, 'x'), tolua.isnull(old), rawequal(old, fresh), "
                  "fresh:getWritablePath() ~= ''"));
    // The thread writes seen through a reference. The join makes that write visible and must come
    // before the comparison.
    std::thread worker([&] { seen = old->getWorkDirectory(); });
    worker.join();
    EXPECT_EQ(work.path(), seen);
    // Two objects alive at the same time cannot share an address, whereas a freed one could have
    // had its address reused by the new instance.
    EXPECT_NE(old, veng::FileUtils::getInstance());
}

// Notes what each save was asked; the stand-in's own answers false.
class SavingImage : public veng::Image {
public:
    // Records the call before passing it on, so a save is noted even though the base answers
    // false. Being virtual, it is also reached through a plain Image pointer.
    bool saveToFile(const std::string& filename, bool isToRGB) override {
        saves.push_back(filename + (isToRGB ? " rgb" : " rgba"));
        return Image::saveToFile(filename, isToRGB);
    }
    std::vector<std::string> saves;
};

TEST_F(FilePropertiesBindingsTest, ImageCallTable) {
    // Copies the fixture into the work directory, where the Lua row finds it by its bare name.
    work.write("a.png", readFile(std::string(bindings_test::kFixtures) + "a.png"));
    // Nothing deletes the object here, yet its saves are read after the table has run, so it has
    // to stay alive until then.
    auto* saving = new SavingImage();
    saving->autorelease();
    // Pushed as its base type, and the table expects tolua.type to answer cc.Image.
    pushGlobal(static_cast<veng::Image*>(saving), "saving");
    expectTable({
        {"local img = cc.Image:new() "
         "return img:initWithImageFile('a.png'), img:getWidth(), img:getHeight(), img:hasAlpha(), "
         "img:getFileType(), img:getBitPerPixel(), img:hasPremultipliedAlpha(), img:isCompressed()",
         "true, 32, 16, true, 1, 32, false, false"},
        {"return cc.Image:new():initWithImageFile('missing.png')", "false"},
        {"return tolua.type(saving), saving:saveToFile('p'), saving:saveToFile('p', true), "
         "saving:saveToFile('p', false)",
         "cc.Image, false, false, false"},
        {"return err(cc.Image.saveToFile, cc.Image:new())",
         "cc.Image:saveToFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"return rawequal(cc.Image:setPVRImagesHavePremultipliedAlpha(true), cc.Image)", "true"},
    });
    // One entry for each of the three calls on saving. The first passed no flag and is recorded as
    // rgb, so the flag defaults to true.
    EXPECT_EQ((std::vector<std::string>{"p rgb", "p rgb", "p rgba"}), saving->saves);
    EXPECT_TRUE(veng::Image::pvrImagesHavePremultipliedAlpha());
    // The flag is static and would outlast this case's fixture, so it is set back to false.
    veng::Image::setPVRImagesHavePremultipliedAlpha(false);
}

TEST_F(FilePropertiesBindingsTest, PropertiesCallTable) {
    // Lives on this function's stack while Lua refers to it through props, so no script may use
    // props after the function returns.
    veng::Properties root("material", "m");
    // Two numbers satisfy getVec2 but not getVec3. As a string the value prints as "1, 2", so it
    // looks like two results in the expected rows; getInt reads just the leading 1.
    root.addProperty("v", "1, 2");
    root.addProperty("c", "1,0,0,1");
    root.addProperty("p", "a.png");
    // Lua finds this child by its id, not by the name technique. Called without an argument,
    // getNamespace returns the object's own name, material.
    root.addNamespace("technique", "id");
    root.setVariable("var", "x");
    binding::push_result(L, &root);
    lua_setglobal(L, "props");
    // An explicit nil is accepted as the output argument of getVec2, a table is a type error, and
    // leaving it out is a count error. The last row must start with getNextProperty, since
    // getString and getInt without a key then read the property it moved to, v.
    expectTable({
        {"return props:getVec2('v', nil), props:getVec3('v', nil), props:getColor('c', nil)",
         "true, false, true"},
        {"return err(props.getVec2, props, 'v', {x = 1, y = 2})",
         "invalid arguments in function 'lua_veng_Properties_getVec2'"},
        {"return err(props.getVec2, props, 'v')",
         "cc.Properties:getVec2 has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(props.getPath, props, 'p', nil)",
         "invalid arguments in function 'lua_veng_Properties_getPath'"},
        {"return props:getNamespace(), tolua.type(props:getNamespace('id')), props:getNamespace('none')",
         "material, cc.Properties, nil"},
        {"return err(props.getNamespace, props, 'id', 1)",
         "cc.Properties:getNamespace has wrong number of arguments: 2, was expecting 1 \n"},
        {"return props:getVariable('none'), props:getVariable('var'), props:getVariable('none', 'd')",
         "nil, x, d"},
        {"return cc.Properties:parseColor('1,0,0,1', nil), cc.Properties:parseVec2('1', nil)", "true, false"},
        {"return err(cc.Properties.parseColor, cc.Properties, '1,0,0,1')",
         "cc.Properties:parseColor has wrong number of arguments: 1, was expecting 2"},
        {"return props:getString('v'), props:getString(nil), props:getString('none', 'd'), "
         "props:getType('v')",
         "1, 2, nil, d, 3"},
        {"return props:getNextProperty(), props:getString(), props:getInt(), props:getBool('x', true)",
         "v, 1, 2, 1, true"},
    });
}

TEST_F(FilePropertiesBindingsTest, UserDefaultCallTable) {
    binding::push_result(L, veng::UserDefault::getInstance());
    lua_setglobal(L, "ud");
    // A default applies to one call and is not stored: k gives 3 with a default, then 0 without.
    // The long float constant is 0.1 rounded to a float and widened to a Lua double, so comparing
    // with 0.1 would fail.
    expectTable({
        {"return ud:getIntegerForKey('k', 3), ud:getIntegerForKey('k')", "3, 0"},
        {"return err(ud.getIntegerForKey, ud, 'k', {})",
         "cc.UserDefault:getIntegerForKey has wrong number of arguments: 2, was expecting 1 \n"},
        {"ud:setFloatForKey('f', 0.1) return ud:getFloatForKey('f') == 0.10000000149011612", "true"},
        {"ud:setStringForKey('a b<\"c', 'x&y') ud:setDoubleForKey('d', 0.1) return "
         "cc.UserDefault:isXMLFileExist()",
         "true"},
        {"return err(cc.UserDefault.getXMLFilePath, cc.UserDefault, 1)",
         "cc.UserDefault:getXMLFilePath has wrong number of arguments: 1, was expecting 0\n "},
        {"return cc.UserDefault:getXMLFilePath() == cc.FileUtils:getInstance():getWritablePath() .. "
         "'UserDefault.xml'",
         "true"},
        {"return err(ud.setIntegerForKey, ud, 'k', 'x')",
         "invalid arguments in function 'lua_veng_UserDefault_setIntegerForKey'"},
    });
    // Destroyed, then read anew from the file.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_UserDefault_flush'",
              run("cc.UserDefault:destroyInstance() return err(ud.flush, ud)"));
    // The global ud still holds the userdata of the destroyed instance, so it has to be replaced
    // by the new one before the reads below.
    binding::push_result(L, veng::UserDefault::getInstance());
    lua_setglobal(L, "ud");
    // The script never called flush successfully, so these values reached the file through the
    // setters or the destruction. The key contains a space, a < and a quote, and the value an &,
    // none of which may be lost or altered in the XML.
    EXPECT_EQ("x&y, true, true", run("return ud:getStringForKey('a b<\"c'), ud:getDoubleForKey('d') == 0.1, "
                                     "ud:getFloatForKey('f') == 0.10000000149011612"));
}

TEST(FilePropertiesRegistrationTest, ClassesAreRecordedInBothTypeNameMaps) {
    lua_State* L = bindings_test::openState();
    // Holding the addresses is fine because type_info objects live until the program ends.
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::FileUtils), "FileUtils"},
        {&typeid(veng::Image), "Image"},
        {&typeid(veng::Properties), "Properties"},
        {&typeid(veng::UserDefault), "UserDefault"},
    };
    // Both maps must lead to the same Lua name. For FileUtils, the compiler's name for the type
    // and the plain text FileUtils both give cc.FileUtils.
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
}

}  // namespace
