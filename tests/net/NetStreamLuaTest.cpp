// CNetStream through its Lua class: the exact bytes of every write, every
// read including short data, the argument errors, and GetObjByPointer
// accepting only a stream a connection has lent.
#include "net/NetTestSupport.h"

#include "bindings/app/lua_CNetStream.h"
#include "net/CNetStream.h"

namespace {

using net_test::hex;
using net_test::unhex;

// Adds to the shared fixture a way back from a script global to the native object, so that the
// tests compare the stored bytes themselves and not what a Lua read makes of them.
class NetStreamLua : public net_test::NetLuaTest {
protected:
    // The native stream behind the global `name`.
    CNetStream* global(const char* name) {
        // The pointer is borrowed. The global still refers to the stream after the pop, so the
        // pointer holds until the script deletes the stream or a Lua-owned one is collected.
        lua_getglobal(L, name);
        auto* stream = static_cast<CNetStream*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return stream;
    }
    // A null stream becomes a text that no hex string can equal, so the comparison fails with a
    // readable value instead of going through a null pointer.
    std::string bytesOf(const char* name) {
        CNetStream* stream = global(name);
        return stream ? hex(stream->getData(), stream->getLenth()) : "(no stream)";
    }
};

// writeLong parses text: it takes the leading number (-42 of '  -42xyz'), gives 0 where there is
// none and stops at the 64-bit maximum. A nil long writes nothing and returns -1, while a nil
// string goes out as an empty one. A string is a 4-byte length and its bytes up to the first zero,
// so 'abc' returns 4 + 3 = 7.
TEST_F(NetStreamLua, WritesGiveExactBigEndianBytes) {
    struct Case {
        const char* call;
        const char* result;
        const char* bytes;
    };
    // The result column is the count of bytes written. For the integer writes up to 32 bits, a
    // number is cut towards zero, NaN and values out of range become 80000000, and the narrower
    // writes keep the low bits. So 70000, which is 0x11170, leaves 1170 as a short, and 3e9 leaves
    // 0000, the low half of 80000000 and not of 3e9 itself.
    const Case cases[] = {
        {"writeByte(3e9)", "1", "00"},
        {"writeByte(-1)", "1", "ff"},
        {"writeByte(300)", "1", "2c"},
        {"writeShort(3e9)", "2", "0000"},
        {"writeShort(-1)", "2", "ffff"},
        {"writeShort(70000)", "2", "1170"},
        {"writeInt(3e9)", "4", "80000000"},
        {"writeInt(2^31)", "4", "80000000"},
        {"writeInt(-1.9)", "4", "ffffffff"},
        {"writeInt(0/0)", "4", "80000000"},
        {"writeInt(258)", "4", "00000102"},
        {"writeInt('7')", "4", "00000007"},
        // Zero, the value a failed number read gives too, as a number and
        // as numeric texts.
        {"writeInt(0)", "4", "00000000"},
        {"writeInt('0')", "4", "00000000"},
        {"writeShort(' 0x10 ')", "2", "0010"},
        {"writeDouble(-0.0)", "8", "8000000000000000"},
        {"writeFloat(1.5)", "4", "3fc00000"},
        {"writeFloat(0.1)", "4", "3dcccccd"},
        {"writeDouble(-2.5)", "8", "c004000000000000"},
        {"writeLongT(1)", "8", "0000000000000001"},
        {"writeLongT(-2)", "8", "fffffffffffffffe"},
        {"writeLongT(1e19)", "8", "8000000000000000"},
        {"writeLongT(0/0)", "8", "8000000000000000"},
        {"writeLong('  -42xyz')", "8", "ffffffffffffffd6"},
        {"writeLong('abc')", "8", "0000000000000000"},
        {"writeLong('9223372036854775807')", "8", "7fffffffffffffff"},
        {"writeLong('99999999999999999999')", "8", "7fffffffffffffff"},
        {"writeLong(12)", "8", "000000000000000c"},
        {"writeLong(nil)", "-1", ""},
        {"writeString('abc')", "7", "00000003616263"},
        {"writeString('')", "4", "00000000"},
        {"writeString('a\\0b')", "5", "0000000161"},
        {"writeString(5)", "5", "0000000135"},
        {"writeString(0)", "5", "0000000130"},
        {"writeString(nil)", "4", "00000000"},
    };
    for (const Case& c : cases) {
        // The stream goes into a global, not a local, so that it outlives the chunk and bytesOf
        // can look at it afterwards. A fresh one per case keeps earlier bytes out of the
        // comparison.
        EXPECT_EQ(eval(std::string("s = CNetStream:new_local() return s:") + c.call), c.result) << c.call;
        EXPECT_EQ(bytesOf("s"), c.bytes) << c.call;
    }
    // Streams from new_local belong to the collector, so dropping the last one and collecting runs
    // their destructors inside this test.
    run("s = nil collectgarbage()");
}

// A failed read cannot be told from a stored -1 by its value alone: both "ffff" and a single byte
// give -1 from readShort. The cases therefore follow a failed read with a narrower one, which
// shows what is still in the stream.
TEST_F(NetStreamLua, ReadsIncludingShortData) {
    struct Case {
        const char* bytes;  // hex, laid into the stream
        const char* reads;  // Lua expression over s
        const char* result;
    };
    // With bytes 0102, readInt fails and readShort still finds 0x0102, which is 258. readString is
    // different once its length is complete: for length 10 with 3 bytes left it gives "" but has
    // consumed the length, so the next byte is 0x61, or 97. All-ones floating-point values are
    // NaN, which differs from itself, hence the ~= tests. readLongT returns a Lua number, so 2^53
    // + 1 comes back as 2^53.
    const Case cases[] = {
        {"ff 7f 80", "s:readByte(), s:readByte(), s:readByte()", "-1,127,-128"},
        {"ffff 8000 7fff", "s:readShort(), s:readShort(), s:readShort()", "-1,-32768,32767"},
        {"ffffffff 7fffffff", "s:readInt(), s:readInt()", "-1,2147483647"},
        {"3fc00000 c004000000000000", "s:readFloat(), s:readDouble()", "1.5,-2.5"},
        {"8000000000000000", "s:readLong()", "-9223372036854775808"},
        {"0000000000000001 ffffffffffffffd6", "s:readLongT(), s:readLong()", "1,-42"},
        {"0020000000000001", "string.format('%.0f', s:readLongT())", "9007199254740992"},
        {"00000003 616263 00000004 61620063", "s:readString(), s:readString()", "abc,ab"},
        // Short data: all-ones values, nothing consumed.
        {"0102", "s:readInt(), s:readShort()", "-1,258"},
        {"01", "s:readShort(), s:readByte(), s:readByte()", "-1,1,-1"},
        {"010203", "s:readLongT(), s:readLong(), s:readInt()", "-1,-1,-1"},
        {"", "s:readFloat() ~= s:readFloat(), s:readDouble() ~= s:readDouble()", "true,true"},
        {"0000000a 616263", "s:readString(), s:readByte()", ",97"},
        {"0001", "s:readString(), s:readShort()", ",1"},
        {"", "s:getLenth()", "0"},
    };
    for (const Case& c : cases) {
        run("s = CNetStream:new_local()");
        CNetStream* stream = global("s");
        // Filling byte by byte from C++ keeps the multi-byte Lua writes out of the read test. The
        // cast makes ff arrive as 255 where char is signed.
        for (char byte : unhex(c.bytes)) stream->writeByte(static_cast<unsigned char>(byte));
        // The reads in the list run from left to right, so their order must follow the layout of
        // the bytes.
        EXPECT_EQ(eval(std::string("return ") + c.reads), c.result) << c.bytes << " / " << c.reads;
    }
    run("s = nil collectgarbage()");
}

TEST_F(NetStreamLua, MessageRoundTripsAcrossBlockGrowth) {
    // The length is taken before the reads so that it covers the whole message. The long is -(2^53
    // + 1), which a double cannot hold, so it comes back exact only if it travels as text.
    const std::string code = R"lua(
        local s = CNetStream:new()
        local big = string.rep("x", 3000)
        s:writeInt(-5) s:writeString(big) s:writeLong("-9007199254740993") s:writeByte(7)
        local length = s:getLenth()
        local a, b, c, d = s:readInt(), s:readString(), s:readLong(), s:readByte()
        s:delete()
        return length, a, #b, b == big, c, d
    )lua";
    // The length is 4 for the int, 4 + 3000 for the string, 8 for the long and 1 for the byte,
    // 3017 in all.
    EXPECT_EQ(eval(code), "3017,-5,3000,true,-9007199254740993,7");
    // Calling the class makes a stream that Lua owns, so this one is left to the collection below,
    // while the stream from new needed its explicit delete.
    EXPECT_EQ(eval("local s = CNetStream() s:writeString('abc') return s:getLenth()"), "7");
    run("collectgarbage()");
}

TEST_F(NetStreamLua, ArgumentErrors) {
    run("s = CNetStream:new()");
    struct Case {
        const char* call;
        const char* message;
    };
    // Argument #1 is self, so the first written argument is #2. "[no object]" stands for a missing
    // argument when found and for the end of the list when expected. A nil self passes the type
    // check and is refused later as a null object, which is why its message has another form than
    // that for the number 5.
    const Case cases[] = {
        {"s:writeInt('x')",
         "error in function 'writeInt'.\n     argument #2 is 'string'; 'number' expected.\n"},
        {"s:writeByte('')",
         "error in function 'writeByte'.\n     argument #2 is 'string'; 'number' expected.\n"},
        {"s:writeDouble(false)",
         "error in function 'writeDouble'.\n     argument #2 is 'boolean'; 'number' expected.\n"},
        {"s:writeInt()",
         "error in function 'writeInt'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
        {"s:writeShort(1, 2)",
         "error in function 'writeShort'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
        {"s:writeLong(true)",
         "error in function 'writeLong'.\n     argument #2 is 'boolean'; 'string' expected.\n"},
        {"s:writeString({})",
         "error in function 'writeString'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"s:readInt(1)",
         "error in function 'readInt'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"s.readByte(5)",
         "error in function 'readByte'.\n     argument #1 is 'number'; 'CNetStream' expected.\n"},
        {"s.readString(nil)", "invalid 'self' in function 'readString'"},
        {"CNetStream:new(1)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"CNetStream(1)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"CNetStream:GetObjByPointer(1)",
         "error in function 'GetObjByPointer'.\n     argument #2 is 'number'; 'userdata' expected.\n"},
        {"CNetStream.delete(nil)", "invalid 'self' in function 'delete'"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), std::string("error: ") + c.message) << c.call;

    // A deleted stream is a null self, not freed memory.
    EXPECT_EQ(eval("s:delete() return s:getLenth()"), "error: invalid 'self' in function 'getLenth'");
    // The first delete cleared the pointer behind s, so a second one raises an error instead of
    // freeing the stream twice.
    EXPECT_EQ(eval("return s:delete()"), "error: invalid 'self' in function 'delete'");
    // The per-field calls take a short path for a live stream; a deleted one
    // still reaches the full frame's message.
    for (const char* call : {"readInt()", "readString()", "writeInt(1)", "writeString('a')"}) {
        // The name is the text before the parenthesis: "writeInt(1)" gives "writeInt", as the
        // message quotes it.
        const std::string function = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_EQ(eval(std::string("return s:") + call), "error: invalid 'self' in function '" + function + "'")
            << call;
    }
    run("s = nil");
}

TEST_F(NetStreamLua, GetObjByPointerAcceptsOnlyALentStream) {
    // This stream lives on the C++ stack, so its registration and its Lua object must both be gone
    // before the test returns.
    CNetStream lent;
    lent.writeInt(1234);
    CNetStream::registerConnectionStream(&lent);
    // A valid address that is not a stream. GetObjByPointer must refuse it by looking the address
    // up, since a light userdata carries no type.
    int foreign = 0;
    lua_pushlightuserdata(L, &lent);
    lua_setglobal(L, "lent");
    lua_pushlightuserdata(L, &foreign);
    lua_setglobal(L, "foreign");

    // This read also empties the stream, so the 1234 plays no part in the write check further
    // down.
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(lent):readInt()"), "1234");
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(foreign)"), "nil");
    // Being a real stream is not enough: this one was not registered as a connection's, so the
    // answer is nil.
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(CNetStream:new_local())"), "nil");
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(nil)"), "nil");
    // The connection's stream cannot be deleted by a script.
    EXPECT_EQ(eval("CNetStream:GetObjByPointer(lent):delete()"),
              "error: CNetStream:delete: a received message belongs to its connection");
    // Writing into it copies: the lent block is never overwritten.
    const unsigned char message[] = {0, 0, 0, 9};
    // The stream now reads straight from this array, which must therefore outlive the attachment.
    lent.attachData(message, sizeof message, sizeof message);
    // The write replaces the unread message instead of following it: the length is 4, not 8, and
    // the first read gives -1, not 9.
    EXPECT_EQ(
        eval("local s = CNetStream:GetObjByPointer(lent) s:writeInt(-1) return s:getLenth(), s:readInt()"),
        "4,-1");
    EXPECT_EQ(hex(message, 4), "00000009");
    EXPECT_EQ(lent.detachData(), nullptr) << "the copy is freed, not handed back";

    // One call drops what the Lua state keeps for this address, the other ends the address's
    // standing as a connection's stream. The global still holds the same pointer, and the lookup
    // below must refuse it.
    lua_CNetStream_forget(L, &lent);
    CNetStream::unregisterConnectionStream(&lent);
    EXPECT_EQ(eval("return CNetStream:GetObjByPointer(lent)"), "nil");
    run("lent = nil foreign = nil collectgarbage()");
}

}  // namespace
