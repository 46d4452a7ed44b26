// The special rows of "CNetStream"; the plain ones and the registration
// lua_CNetStream_define_classes are generated from descriptions/CNetStream.
#include "bindings/app/lua_CNetStream.h"

#include "bindings/app/CNetStream/CNetStream.h"
#include "net/CLong.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"

// The tolua++-style frame: ToluaArgs, tolua_self..., push_number.
using namespace binding;

namespace {

// A message makes one call per field, so each read and write takes a short
// path first: exactly its arguments, readable as the write's type, on a live
// stream found by one metatable comparison (the class's self cache). Each
// Lua C API call costs a few dozen instructions here, about as much as the
// stream's own work, so the short path makes as few as it can: the write's
// value is read once and tells by itself whether it is one (lua_tonumber
// gives 0 for anything but a number or a numeric string, which the frame
// accepts and reads alike; lua_tostring gives null for anything but a
// string or a number, turned into its text as the frame turns it). Any
// other call goes through the tolua++-style frame, which accepts the rest of
// what the tolua++ style accepts (numeric strings, a nil text, derived
// classes) and raises its messages.

CNetStream* reader(lua_State* L, const char* function) {
    CNetStream* self = lua_gettop(L) == 1 ? self_of<CNetStream>(L) : nullptr;
    return self ? self : tolua_self<CNetStream>(L, function);
}

// The number at argument 2 of a call with exactly one argument after self,
// in `value`; false when the call is anything else.
inline bool one_number(lua_State* L, lua_Number& value) {
    if (lua_gettop(L) != 2) return false;
    value = lua_tonumber(L, 2);
    return value != 0 || lua_isnumber(L, 2);
}

// A number write: the number narrowed to the write's type (by that type's
// rule unless the write names its own), answered with the bytes written.
// The write and the narrowing are template arguments, so each binding calls
// them directly, as a written-out one would.
template <auto write,
          auto narrow = luaconv::narrow<typename EngineParameters<decltype(write)>::template Parameter<0>>>
int write_number(lua_State* L, const char* function) {
    lua_Number value;
    CNetStream* self = one_number(L, value) ? self_of<CNetStream>(L) : nullptr;
    if (!self) {
        self = tolua_self_number<CNetStream>(L, function);
        value = tolua_number<lua_Number>(L, 2);
    }
    return push_number(L, (self->*write)(narrow(value)));
}

template <auto write>
int write_text(lua_State* L, const char* function) {
    const char* text = lua_gettop(L) == 2 ? lua_tostring(L, 2) : nullptr;
    CNetStream* self = text ? self_of<CNetStream>(L) : nullptr;
    if (!self) {
        self = tolua_self_text<CNetStream>(L, function);
        text = tolua_text(L, 2);
    }
    return push_number(L, (self->*write)(text));
}

}  // namespace

// The 64-bit field's number is truncated to 64 bits; the number types' rule
// keeps 32 for an int64_t, which is a long here.
int lua_CNetStream_writeLongT(lua_State* L) {
    return write_number<&CNetStream::writeLongT, CLong::truncateToInt64>(L, "writeLongT");
}

int lua_CNetStream_writeInt(lua_State* L) { return write_number<&CNetStream::writeInt>(L, "writeInt"); }

int lua_CNetStream_writeShort(lua_State* L) { return write_number<&CNetStream::writeShort>(L, "writeShort"); }

int lua_CNetStream_writeFloat(lua_State* L) { return write_number<&CNetStream::writeFloat>(L, "writeFloat"); }

int lua_CNetStream_writeDouble(lua_State* L) {
    return write_number<&CNetStream::writeDouble>(L, "writeDouble");
}

int lua_CNetStream_writeByte(lua_State* L) { return write_number<&CNetStream::writeByte>(L, "writeByte"); }

int lua_CNetStream_writeString(lua_State* L) {
    return write_text<&CNetStream::writeString>(L, "writeString");
}

int lua_CNetStream_writeLong(lua_State* L) { return write_text<&CNetStream::writeLong>(L, "writeLong"); }

int lua_CNetStream_readLongT(lua_State* L) { return push_number(L, reader(L, "readLongT")->readLongT()); }

int lua_CNetStream_readLong(lua_State* L) { return push_bytes(L, reader(L, "readLong")->readLong()); }

int lua_CNetStream_readInt(lua_State* L) { return push_number(L, reader(L, "readInt")->readInt()); }

int lua_CNetStream_readShort(lua_State* L) {
    return push_number(L, static_cast<int16_t>(reader(L, "readShort")->readShort()));
}

int lua_CNetStream_readDouble(lua_State* L) { return push_number(L, reader(L, "readDouble")->readDouble()); }

int lua_CNetStream_readFloat(lua_State* L) { return push_number(L, reader(L, "readFloat")->readFloat()); }

int lua_CNetStream_readByte(lua_State* L) {
    return push_number(L, static_cast<int8_t>(reader(L, "readByte")->readByte()));
}

int lua_CNetStream_readString(lua_State* L) { return push_bytes(L, reader(L, "readString")->readString()); }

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
