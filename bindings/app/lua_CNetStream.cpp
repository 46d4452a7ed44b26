// The special rows of "CNetStream"; the plain ones and the registration
// lua_CNetStream_define_classes are generated from descriptions/CNetStream.
#include "bindings/app/lua_CNetStream.h"

#include "bindings/app/CNetStream/CNetStream.h"
#include "net/CLong.h"
#include "script/conversions/NumberNarrowing.h"

// The tolua++-style frame: ToluaArgs, tolua_self..., push_number.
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

int lua_CNetStream_writeFloat(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeFloat");
    return push_number(L, self->writeFloat(luaconv::to_float(lua_tonumber(L, 2))));
}

int lua_CNetStream_writeByte(lua_State* L) {
    CNetStream* self = tolua_self_number<CNetStream>(L, "writeByte");
    return push_number(L, self->writeByte(luaconv::to_int32(lua_tonumber(L, 2))));
}

int lua_CNetStream_readShort(lua_State* L) {
    return push_number(L, static_cast<int16_t>(tolua_self<CNetStream>(L, "readShort")->readShort()));
}

int lua_CNetStream_readByte(lua_State* L) {
    return push_number(L, static_cast<int8_t>(tolua_self<CNetStream>(L, "readByte")->readByte()));
}

int lua_CNetStream_GetObjByPointer(lua_State* L) {
    ToluaArgs::static_call(L, "CNetStream", "GetObjByPointer").userdata().check();
    // Only a stream a connection has lent is accepted: any other pointer
    // (a full userdata, a stale or forged light userdata) gives nil.
    CNetStream* stream = CNetStream::GetObjByPointer(tolua_touserdata(L, 2, nullptr));
    return push_tolua_object(L, stream);
}

void lua_CNetStream_forget(lua_State* L, CNetStream* stream) {
    binding::forget_object_of_class(L, "CNetStream", stream);
}
