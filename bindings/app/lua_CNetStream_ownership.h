#pragma once
// How Lua lets go of a CNetStream: a received message's stream is the
// connection's own, so Lua neither deletes nor collects it.

#include "net/CNetStream.h"
#include "runtime/ToluaStyle.h"

namespace binding {

template <>
struct LuaOwnership<CNetStream> {
    static const char* refusal(CNetStream* stream) {
        return stream->belongsToConnection()
                   ? "CNetStream:delete: a received message belongs to its connection"
                   : nullptr;
    }
    static void destroy(lua_State*, CNetStream* stream) { delete stream; }
};

}  // namespace binding
