// The ".collector" of the client's classes called by a script: anything but
// an object of its class is refused with an argument error, and an object it
// destroys is forgotten by its userdata, so later calls, a second collector
// call and the garbage collector find nothing to use or free again.
#include "net/NetTestSupport.h"

#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CNetStream.h"
#include "net/CNetStream.h"

namespace {

class CollectorLua : public net_test::NetLuaTest {
protected:
    void SetUp() override {
        NetLuaTest::SetUp();
        lua_CFileTools_define_classes(L);
    }
};

struct Case {
    std::string code;
    std::string result;  // exact, or the start of the error text after "error: "
};

// Every case runs against each class; CLASS stands for its name, METHOD for a
// method of it that takes nothing.
const Case kCases[] = {
    {"return CLASS['.collector'](cc.Node:create())",
     "error: error in function '.collector'.\n     argument #1 is 'cc.Node'; 'CLASS' expected.\n"},
    {"return CLASS['.collector']()",
     "error: error in function '.collector'.\n     argument #1 is '[no object]'; 'CLASS' expected.\n"},
    {"return CLASS['.collector'](42)",
     "error: error in function '.collector'.\n     argument #1 is 'number'; 'CLASS' expected.\n"},
    {"return CLASS['.collector']({})",
     "error: error in function '.collector'.\n     argument #1 is 'table'; 'CLASS' expected.\n"},
    {"return CLASS['.collector'](CLASS)",
     "error: error in function '.collector'.\n     argument #1 is 'class CLASS'; 'CLASS' expected.\n"},
    {"return CLASS['.collector'](OTHER:new_local())",
     "error: error in function '.collector'.\n     argument #1 is 'OTHER'; 'CLASS' expected.\n"},
    // Its own object: destroyed once, and the userdata forgets it.
    {"local o = CLASS:new() CLASS['.collector'](o) return tolua.isnull(o)", "true"},
    {"local o = CLASS:new() CLASS['.collector'](o) return o:METHOD()",
     "error: invalid 'self' in function 'METHOD'"},
    {"local o = CLASS:new() CLASS['.collector'](o) CLASS['.collector'](o) return tolua.isnull(o)", "true"},
    {"local o = CLASS:new() CLASS['.collector'](o) return o:delete()",
     "error: invalid 'self' in function 'delete'"},
    // An object the collector would run for anyway.
    {"local o = CLASS:new_local() CLASS['.collector'](o) o = nil collectgarbage() collectgarbage() return 1",
     "1"},
    {"local o = CLASS() CLASS['.collector'](o) CLASS['.collector'](o) o = nil collectgarbage() return 2",
     "2"},
    {"local o = CLASS:new_local() o:delete() o = nil collectgarbage() return 3", "3"},
};

struct ClassUnderTest {
    const char* name;
    const char* method;
    const char* other;
};

const ClassUnderTest kClasses[] = {
    {"CNetStream", "getLenth", "CFileTools"},
    {"CFileTools", "readInt", "IClientSocket"},
    {"IClientSocket", "Close", "CNetStream"},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(CollectorLua, RefusesForeignValuesAndForgetsWhatItDestroys) {
    for (const ClassUnderTest& cls : kClasses) {
        for (const Case& c : kCases) {
            auto fill = [&](std::string text) {
                text = replaced(text, "CLASS", cls.name);
                text = replaced(text, "METHOD", cls.method);
                return replaced(text, "OTHER", cls.other);
            };
            const std::string code = fill(c.code);
            const std::string result = eval(code);
            const std::string expected = fill(c.result);
            if (expected.rfind("error: ", 0) == 0)
                EXPECT_EQ(result.substr(0, expected.size()), expected) << code;
            else
                EXPECT_EQ(result, expected) << code;
            EXPECT_EQ(lua_gettop(L), 0) << code;
        }
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// A received message's stream belongs to its connection: neither delete nor
// the collector destroys it.
TEST_F(CollectorLua, LeavesAConnectionsStreamAlone) {
    CNetStream lent;
    CNetStream::registerConnectionStream(&lent);
    lua_pushlightuserdata(L, &lent);
    lua_setglobal(L, "p");
    EXPECT_EQ(
        eval("local s = CNetStream:GetObjByPointer(p) CNetStream['.collector'](s) return s:writeInt(7)"),
        "4");
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(p):delete()").rfind("error: ", 0), 0u);
    EXPECT_EQ(lent.getLenth(), 4u);
    lua_CNetStream_forget(L, &lent);
    CNetStream::unregisterConnectionStream(&lent);
    run("p = nil collectgarbage()");
}

}  // namespace
