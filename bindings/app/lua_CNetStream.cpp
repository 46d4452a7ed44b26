#include "bindings/app/lua_CNetStream.h"

#include "bindings/runtime/ToluaStyle.h"
#include "net/CLong.h"
#include "net/CNetStream.h"
#include "script/conversions/NumberNarrowing.h"

BINDING_LUA_CLASS(CNetStream, "CNetStream", true);

namespace binding {

// A received message's stream is the connection's own: Lua neither deletes
// nor collects it.
template <>
struct LuaOwnership<CNetStream> {
    static const char* refusal(CNetStream* stream) {
        return stream->belongsToConnection() ? "CNetStream:delete: a received message belongs to its connection"
                                             : nullptr;
    }
    static void destroy(lua_State*, CNetStream* stream) { delete stream; }
};

}  // namespace binding

namespace {

// The tolua++-style frame: ToluaArgs, tolua_self..., push_number, push_bytes.
using namespace binding;

int lua_CNetStream_writeLongT(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeLongT");
    return push_number(L, self->writeLongT(CLong::truncateToInt64(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeInt(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeInt");
    return push_number(L, self->writeInt(luaconv::to_int32(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeShort(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeShort");
    return push_number(L, self->writeShort(static_cast<uint16_t>(luaconv::to_int32(lua_tonumber(L, 2)))));
}

int lua_CNetStream_writeDouble(lua_State* L) {
    return push_number(L, tolua_self_number<CNetStream>(L, "writeDouble")->writeDouble(lua_tonumber(L, 2)));
}

int lua_CNetStream_writeFloat(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeFloat");
    return push_number(L, self->writeFloat(luaconv::to_float(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeByte(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeByte");
    return push_number(L, self->writeByte(luaconv::to_int32(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeString(lua_State* L) {
    return push_number(L, tolua_self_text<CNetStream>(L, "writeString")->writeString(binding::tolua_text(L, 2)));
}

int lua_CNetStream_writeLong(lua_State* L) {
    return push_number(L, tolua_self_text<CNetStream>(L, "writeLong")->writeLong(binding::tolua_text(L, 2)));
}

int lua_CNetStream_readLongT(lua_State* L) {
    return push_number(L, static_cast<lua_Number>(tolua_self<CNetStream>(L, "readLongT")->readLongT()));
}

int lua_CNetStream_readLong(lua_State* L) { return push_bytes(L, tolua_self<CNetStream>(L, "readLong")->readLong()); }

int lua_CNetStream_readInt(lua_State* L) { return push_number(L, tolua_self<CNetStream>(L, "readInt")->readInt()); }

int lua_CNetStream_readShort(lua_State* L) {
    return push_number(L, static_cast<int16_t>(tolua_self<CNetStream>(L, "readShort")->readShort()));
}

int lua_CNetStream_readDouble(lua_State* L) {
    return push_number(L, tolua_self<CNetStream>(L, "readDouble")->readDouble());
}

int lua_CNetStream_readFloat(lua_State* L) {
    return push_number(L, tolua_self<CNetStream>(L, "readFloat")->readFloat());
}

int lua_CNetStream_readByte(lua_State* L) {
    return push_number(L, static_cast<int8_t>(tolua_self<CNetStream>(L, "readByte")->readByte()));
}

int lua_CNetStream_readString(lua_State* L) {
    return push_bytes(L, tolua_self<CNetStream>(L, "readString")->readString());
}

int lua_CNetStream_getLenth(lua_State* L) { return push_number(L, tolua_self<CNetStream>(L, "getLenth")->getLenth()); }

int lua_CNetStream_GetObjByPointer(lua_State* L) {
    ToluaArgs::static_call(L, "CNetStream", "GetObjByPointer").userdata().check();
    // Only a stream a connection has lent is accepted: any other pointer
    // (a full userdata, a stale or forged light userdata) gives nil.
    CNetStream* stream = CNetStream::GetObjByPointer(tolua_touserdata(L, 2, nullptr));
    tolua_pushusertype(L, stream, "CNetStream");
    return 1;
}

}  // namespace

void lua_CNetStream_forget(lua_State* L, CNetStream* stream) {
    binding::forget_object_of_class(L, "CNetStream", stream);
}

int lua_CNetStream_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"writeLongT", lua_CNetStream_writeLongT},
        {"writeInt", lua_CNetStream_writeInt},
        {"writeShort", lua_CNetStream_writeShort},
        {"writeDouble", lua_CNetStream_writeDouble},
        {"writeFloat", lua_CNetStream_writeFloat},
        {"writeByte", lua_CNetStream_writeByte},
        {"writeString", lua_CNetStream_writeString},
        {"writeLong", lua_CNetStream_writeLong},
        {"readLongT", lua_CNetStream_readLongT},
        {"readLong", lua_CNetStream_readLong},
        {"readInt", lua_CNetStream_readInt},
        {"readShort", lua_CNetStream_readShort},
        {"readDouble", lua_CNetStream_readDouble},
        {"readFloat", lua_CNetStream_readFloat},
        {"readByte", lua_CNetStream_readByte},
        {"readString", lua_CNetStream_readString},
        {"getLenth", lua_CNetStream_getLenth},
        {"GetObjByPointer", lua_CNetStream_GetObjByPointer},
        {nullptr, nullptr},
    };
    binding::declare_owned_tolua_class<CNetStream>(L, "", methods);
    return 1;
}
