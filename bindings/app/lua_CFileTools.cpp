#include "bindings/app/lua_CFileTools.h"

#include "app/CFileTools.h"
#include "bindings/app/app_binding_support.h"

namespace {

constexpr const char* kType = "CFileTools";

// Argument 1 is a CFileTools object, then the numbers/strings/booleans that
// `kinds` spells ('n', 's', 'b'), then nothing.
bool checkMethod(lua_State* L, const char* kinds, tolua_Error* err) {
    if (!tolua_isusertype(L, 1, kType, 0, err)) return false;
    int index = 2;
    for (const char* k = kinds; *k; ++k, ++index) {
        const bool ok = *k == 'n'   ? tolua_isnumber(L, index, 0, err)
                        : *k == 's' ? tolua_isstring(L, index, 0, err)
                                    : tolua_isboolean(L, index, 0, err);
        if (!ok) return false;
    }
    return tolua_isnoobj(L, index, err) != 0;
}

// The object of a method call, or null after a Lua error has been raised.
CFileTools* selfOf(lua_State* L, const char* kinds, const char* argError, const char* selfError) {
    tolua_Error err;
    const bool checked = checkMethod(L, kinds, &err);
    return static_cast<CFileTools*>(app_binding::checkedSelf(L, checked, &err, argError, selfError));
}

#define FILETOOLS_SELF(name, kinds)                                                               \
    CFileTools* self = selfOf(L, kinds, "#ferror in function '" name "'.",                      \
                              "invalid 'self' in function '" name "'");                        \
    if (!self) return 0

bool checkClassCall(lua_State* L, const char* message) {
    return app_binding::checkClassCall(L, kType, message);
}

int lua_CFileTools_new(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new CFileTools(), kType);
    return 1;
}

int lua_CFileTools_new_local(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new CFileTools(), kType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_CFileTools_delete(lua_State* L) {
    FILETOOLS_SELF("delete", "");
    app_binding::forgetDeletedObject(L, 1, self);
    delete self;
    return 0;
}

int lua_CFileTools_collect(lua_State* L) {
    delete static_cast<CFileTools*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int lua_CFileTools_open(lua_State* L) {
    FILETOOLS_SELF("open", "sb");
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    tolua_pushnumber(L, self->open(std::string(name, length), lua_toboolean(L, 3) != 0));
    return 1;
}

int lua_CFileTools_close(lua_State* L) {
    FILETOOLS_SELF("close", "");
    // 1, or -1 when the data did not reach the disk.
    tolua_pushnumber(L, self->close());
    return 1;
}

int lua_CFileTools_writeInt(lua_State* L) {
    FILETOOLS_SELF("writeInt", "n");
    tolua_pushnumber(L, self->writeInt(app_binding::argInt32(L, 2)));
    return 1;
}

int lua_CFileTools_writeFloat(lua_State* L) {
    FILETOOLS_SELF("writeFloat", "n");
    tolua_pushnumber(L, self->writeFloat(static_cast<float>(lua_tonumber(L, 2))));
    return 1;
}

int lua_CFileTools_writeDouble(lua_State* L) {
    FILETOOLS_SELF("writeDouble", "n");
    tolua_pushnumber(L, self->writeDouble(lua_tonumber(L, 2)));
    return 1;
}

int lua_CFileTools_writeString(lua_State* L) {
    FILETOOLS_SELF("writeString", "s");
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    tolua_pushnumber(L, self->writeString(std::string(text, length)));
    return 1;
}

int lua_CFileTools_readInt(lua_State* L) {
    FILETOOLS_SELF("readInt", "");
    tolua_pushnumber(L, self->readInt());
    return 1;
}

int lua_CFileTools_readFloat(lua_State* L) {
    FILETOOLS_SELF("readFloat", "");
    tolua_pushnumber(L, self->readFloat());
    return 1;
}

int lua_CFileTools_readDouble(lua_State* L) {
    FILETOOLS_SELF("readDouble", "");
    tolua_pushnumber(L, self->readDouble());
    return 1;
}

int lua_CFileTools_readString(lua_State* L) {
    FILETOOLS_SELF("readString", "");
    const std::string& text = self->readString();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int lua_CFileTools_getWorkDir(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'getWorkDir'.")) return 0;
    const std::string& dir = CFileTools::getWorkDir();
    lua_pushlstring(L, dir.data(), dir.size());
    return 1;
}

}  // namespace

int lua_CFileTools_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kType, kType, "", lua_CFileTools_collect);
    tolua_beginmodule(L, kType);
    tolua_function(L, "new", lua_CFileTools_new);
    tolua_function(L, "new_local", lua_CFileTools_new_local);
    tolua_function(L, ".call", lua_CFileTools_new_local);
    tolua_function(L, "delete", lua_CFileTools_delete);
    tolua_function(L, "open", lua_CFileTools_open);
    tolua_function(L, "close", lua_CFileTools_close);
    tolua_function(L, "writeInt", lua_CFileTools_writeInt);
    tolua_function(L, "writeFloat", lua_CFileTools_writeFloat);
    tolua_function(L, "writeDouble", lua_CFileTools_writeDouble);
    tolua_function(L, "writeString", lua_CFileTools_writeString);
    tolua_function(L, "readInt", lua_CFileTools_readInt);
    tolua_function(L, "readFloat", lua_CFileTools_readFloat);
    tolua_function(L, "readDouble", lua_CFileTools_readDouble);
    tolua_function(L, "readString", lua_CFileTools_readString);
    tolua_function(L, "getWorkDir", lua_CFileTools_getWorkDir);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
