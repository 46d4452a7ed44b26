// Script chunks as the host loads them: the input plain, behind the sign
// (its bytes taken as the enciphered payload), and enciphered with the key
// (so the decipher yields the input). Each is deciphered when signed and
// compiled, never run.
//
// A chunk that is (or deciphers to) LuaJIT bytecode is not compiled: LuaJIT
// trusts bytecode by design, so a damaged one can crash it; that is a known
// limit of the client, not a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/LuaStack.h"
#include "script/Xxtea.h"
#include "script/XxteaEncoder.h"

extern "C" {
#include <lua.h>
}

namespace {

const std::string kKey = "Qm7vRp";
const std::string kSign = "XXTEA";

LuaStack* stack() {
    static LuaStack* s = [] {
        LuaStack* made = LuaStack::newStack();
        made->retain();
        made->setChunkCipher(
            reinterpret_cast<const unsigned char*>(kKey.data()), static_cast<int>(kKey.size()),
            reinterpret_cast<const unsigned char*>(kSign.data()), static_cast<int>(kSign.size()));
        return made;
    }();
    return s;
}

bool isBytecode(const unsigned char* bytes, size_t length) { return length > 0 && bytes[0] == 0x1b; }

// What the payload behind the sign deciphers to starts with ESC.
bool deciphersToBytecode(const std::string& chunk) {
    size_t plainLength = 0;
    unsigned char* plain = xxtea_decode_buffer(
        reinterpret_cast<const unsigned char*>(chunk.data()) + kSign.size(), chunk.size() - kSign.size(),
        reinterpret_cast<const unsigned char*>(kKey.data()), kKey.size(), &plainLength);
    const bool bytecode = plain && isBytecode(plain, plainLength);
    std::free(plain);
    return bytecode;
}

void load(const std::string& chunk) {
    lua_State* L = stack()->luaState();
    const int top = lua_gettop(L);
    const bool signedChunk = chunk.compare(0, kSign.size(), kSign) == 0;
    if (signedChunk ? deciphersToBytecode(chunk)
                    : isBytecode(reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()))
        return;
    stack()->loadChunk(L, chunk.data(), chunk.size(), "fuzz");
    if (lua_gettop(L) != top + 1) __builtin_trap();  // the function or the message
    lua_settop(L, top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    load(input);
    load(kSign + input);
    load(script_test::encipher(input, kKey, kSign));
    // The compiled functions are garbage at once; collect them now and then
    // so the state does not grow over a long run.
    static unsigned runs = 0;
    if (++runs % 256 == 0) lua_gc(stack()->luaState(), LUA_GCCOLLECT, 0);
    return 0;
}
