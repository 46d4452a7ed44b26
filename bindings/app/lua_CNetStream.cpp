#include "bindings/app/lua_CNetStream.h"

#include <tolua++.h>

#include "bindings/app/app_binding_support.h"
#include "net/CLong.h"
#include "net/CNetStream.h"
#include "script/conversions/NumberNarrowing.h"

namespace {

// The two texts every method reports with, named after its Lua method.
struct Method {
    const char* argumentError;
    const char* selfError;
};
#define NET_STREAM_METHOD(name) \
    Method { "#ferror in function '" name "'.", "invalid 'self' in function '" name "'" }

enum class Argument { None, Number, Text };

// Tests self, the one optional argument and that nothing follows; raises the
// method's error and returns null when any test fails.
CNetStream* checkCall(lua_State* L, const Method& method, Argument argument) {
    tolua_Error err;
    const int end = argument == Argument::None ? 2 : 3;
    bool ok = tolua_isusertype(L, 1, "CNetStream", 0, &err);
    if (ok && argument == Argument::Number) ok = tolua_isnumber(L, 2, 0, &err);
    if (ok && argument == Argument::Text) ok = tolua_isstring(L, 2, 0, &err);
    if (!ok || !tolua_isnoobj(L, end, &err)) {
        tolua_error(L, method.argumentError, &err);
        return nullptr;
    }
    auto* self = static_cast<CNetStream*>(tolua_tousertype(L, 1, nullptr));
    if (!self) tolua_error(L, method.selfError, nullptr);
    return self;
}

bool checkClassCall(lua_State* L, const char* argumentError) {
    tolua_Error err;
    if (tolua_isusertable(L, 1, "CNetStream", 0, &err) && tolua_isnoobj(L, 2, &err)) return true;
    tolua_error(L, argumentError, &err);
    return false;
}

// A method's one result, and the count the method returns.
int pushNumber(lua_State* L, lua_Number value) {
    lua_pushnumber(L, value);
    return 1;
}

int pushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int lua_CNetStream_new(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new CNetStream(), "CNetStream");
    return 1;
}

int lua_CNetStream_new_local(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new CNetStream(), "CNetStream");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_CNetStream_delete(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("delete");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    // A received message's stream is the connection's own.
    if (self->belongsToConnection())
        return luaL_error(L, "CNetStream:delete: a received message belongs to its connection");
    app_binding::forgetDeletedObject(L, 1, self);
    delete self;
    return 0;
}

int lua_CNetStream_collect(lua_State* L) {
    auto* self = static_cast<CNetStream*>(tolua_tousertype(L, 1, nullptr));
    if (self && !self->belongsToConnection()) delete self;
    return 0;
}

int lua_CNetStream_writeLongT(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeLongT");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeLongT(CLong::truncateToInt64(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeInt(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeInt");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeInt(luaconv::to_int32(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeShort(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeShort");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeShort(static_cast<uint16_t>(luaconv::to_int32(lua_tonumber(L, 2)))));
}

int lua_CNetStream_writeDouble(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeDouble");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeDouble(lua_tonumber(L, 2)));
}

int lua_CNetStream_writeFloat(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeFloat");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeFloat(luaconv::to_float(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeByte(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeByte");
    CNetStream* self = checkCall(L, method, Argument::Number);
    if (!self) return 0;
    return pushNumber(L, self->writeByte(luaconv::to_int32(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeString(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeString");
    CNetStream* self = checkCall(L, method, Argument::Text);
    if (!self) return 0;
    return pushNumber(L, self->writeString(tolua_tostring(L, 2, nullptr)));
}

int lua_CNetStream_writeLong(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("writeLong");
    CNetStream* self = checkCall(L, method, Argument::Text);
    if (!self) return 0;
    return pushNumber(L, self->writeLong(tolua_tostring(L, 2, nullptr)));
}

int lua_CNetStream_readLongT(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readLongT");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, static_cast<lua_Number>(self->readLongT()));
}

int lua_CNetStream_readLong(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readLong");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushText(L, self->readLong());
}

int lua_CNetStream_readInt(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readInt");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, self->readInt());
}

int lua_CNetStream_readShort(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readShort");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, static_cast<int16_t>(self->readShort()));
}

int lua_CNetStream_readDouble(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readDouble");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, self->readDouble());
}

int lua_CNetStream_readFloat(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readFloat");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, self->readFloat());
}

int lua_CNetStream_readByte(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readByte");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, static_cast<int8_t>(self->readByte()));
}

int lua_CNetStream_readString(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("readString");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushText(L, self->readString());
}

int lua_CNetStream_getLenth(lua_State* L) {
    static constexpr Method method = NET_STREAM_METHOD("getLenth");
    CNetStream* self = checkCall(L, method, Argument::None);
    if (!self) return 0;
    return pushNumber(L, self->getLenth());
}

int lua_CNetStream_GetObjByPointer(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CNetStream", 0, &err) || !tolua_isuserdata(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'GetObjByPointer'.", &err);
        return 0;
    }
    // Only a stream a connection has lent is accepted: any other pointer
    // (a full userdata, a stale or forged light userdata) gives nil.
    CNetStream* stream = CNetStream::GetObjByPointer(tolua_touserdata(L, 2, nullptr));
    tolua_pushusertype(L, stream, "CNetStream");
    return 1;
}

}  // namespace

void lua_CNetStream_forget(lua_State* L, CNetStream* stream) {
    if (!L || !stream) return;
    luaL_getmetatable(L, "CNetStream");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, stream);
            lua_rawget(L, -2);
            app_binding::forgetDeletedObject(L, -1, stream);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

int lua_CNetStream_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CNetStream");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CNetStream", "CNetStream", "", lua_CNetStream_collect);
    tolua_beginmodule(L, "CNetStream");
    tolua_function(L, "new", lua_CNetStream_new);
    tolua_function(L, "new_local", lua_CNetStream_new_local);
    tolua_function(L, ".call", lua_CNetStream_new_local);
    tolua_function(L, "delete", lua_CNetStream_delete);
    tolua_function(L, "writeLongT", lua_CNetStream_writeLongT);
    tolua_function(L, "writeInt", lua_CNetStream_writeInt);
    tolua_function(L, "writeShort", lua_CNetStream_writeShort);
    tolua_function(L, "writeDouble", lua_CNetStream_writeDouble);
    tolua_function(L, "writeFloat", lua_CNetStream_writeFloat);
    tolua_function(L, "writeByte", lua_CNetStream_writeByte);
    tolua_function(L, "writeString", lua_CNetStream_writeString);
    tolua_function(L, "writeLong", lua_CNetStream_writeLong);
    tolua_function(L, "readLongT", lua_CNetStream_readLongT);
    tolua_function(L, "readLong", lua_CNetStream_readLong);
    tolua_function(L, "readInt", lua_CNetStream_readInt);
    tolua_function(L, "readShort", lua_CNetStream_readShort);
    tolua_function(L, "readDouble", lua_CNetStream_readDouble);
    tolua_function(L, "readFloat", lua_CNetStream_readFloat);
    tolua_function(L, "readByte", lua_CNetStream_readByte);
    tolua_function(L, "readString", lua_CNetStream_readString);
    tolua_function(L, "getLenth", lua_CNetStream_getLenth);
    tolua_function(L, "GetObjByPointer", lua_CNetStream_GetObjByPointer);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
