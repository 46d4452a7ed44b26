/*
 * Exposes a native file object to Lua: opening, closing, and typed reads and writes. A method
 * binding checks its arguments and self, converts the Lua values, calls the object and pushes one
 * result. Texts are handed to the object together with their length, and the work directory is
 * asked of the class, so it needs no object.
 */
#include "bindings/app/lua_CFileTools.h"

#include "app/CFileTools.h"
#include "bindings/runtime/ToluaStyle.h"

BINDING_LUA_CLASS(CFileTools, "CFileTools", true);

namespace {

// The tolua++-style frame: ToluaArgs, tolua_self..., push_number, push_bytes.
using namespace binding;

// The explicit length keeps zero bytes: a text of 'a', 0, 'b' gives three bytes, not one.
// lua_tolstring gives null for a value that is neither a string nor a number, such as nil, and
// that becomes an empty string.
std::string bytesAt(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

int lua_CFileTools_open(lua_State* L) {
    // The argument test is finished before bytesAt builds its std::string, so an error raised by
    // the test skips no destructor.
    auto* self = ToluaArgs::method<CFileTools>(L, "open").text().boolean().self<CFileTools>();
    return push_number(L, self->open(bytesAt(L, 2), lua_toboolean(L, 3) != 0));
}

int lua_CFileTools_close(lua_State* L) {
    // 1, or -1 when the data did not reach the disk.
    return push_number(L, tolua_self<CFileTools>(L, "close")->close());
}

int lua_CFileTools_writeInt(lua_State* L) {
    return push_number(L, tolua_self_number<CFileTools>(L, "writeInt")->writeInt(binding::tolua_int32(L, 2)));
}

int lua_CFileTools_writeFloat(lua_State* L) {
    CFileTools* self = tolua_self_number<CFileTools>(L, "writeFloat");
    // Narrowing to float rounds what a float cannot hold: 16777217 is passed on as 16777216.
    // writeDouble passes the Lua number without this step.
    return push_number(L, self->writeFloat(static_cast<float>(lua_tonumber(L, 2))));
}

int lua_CFileTools_writeDouble(lua_State* L) {
    return push_number(L, tolua_self_number<CFileTools>(L, "writeDouble")->writeDouble(lua_tonumber(L, 2)));
}

int lua_CFileTools_writeString(lua_State* L) {
    auto* self = ToluaArgs::method<CFileTools>(L, "writeString").text().self<CFileTools>();
    return push_number(L, self->writeString(bytesAt(L, 2)));
}

int lua_CFileTools_readInt(lua_State* L) { return push_number(L, tolua_self<CFileTools>(L, "readInt")->readInt()); }

int lua_CFileTools_readFloat(lua_State* L) {
    return push_number(L, tolua_self<CFileTools>(L, "readFloat")->readFloat());
}

int lua_CFileTools_readDouble(lua_State* L) {
    return push_number(L, tolua_self<CFileTools>(L, "readDouble")->readDouble());
}

int lua_CFileTools_readString(lua_State* L) {
    return push_bytes(L, tolua_self<CFileTools>(L, "readString")->readString());
}

int lua_CFileTools_getWorkDir(lua_State* L) {
    ToluaArgs::static_call(L, "CFileTools", "getWorkDir").check();
    return push_bytes(L, CFileTools::getWorkDir());
}

}  // namespace

int lua_CFileTools_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"open", lua_CFileTools_open},
        {"close", lua_CFileTools_close},
        {"writeInt", lua_CFileTools_writeInt},
        {"writeFloat", lua_CFileTools_writeFloat},
        {"writeDouble", lua_CFileTools_writeDouble},
        {"writeString", lua_CFileTools_writeString},
        {"readInt", lua_CFileTools_readInt},
        {"readFloat", lua_CFileTools_readFloat},
        {"readDouble", lua_CFileTools_readDouble},
        {"readString", lua_CFileTools_readString},
        {"getWorkDir", lua_CFileTools_getWorkDir},
        {nullptr, nullptr},
    };
    // No Lua name is passed: the call is given the C++ type, which BINDING_LUA_CLASS above ties to
    // "CFileTools".
    binding::declare_owned_tolua_class<CFileTools>(L, "", methods);
    return 1;
}
