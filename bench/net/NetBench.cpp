// The game-server connection's costs against plain baselines in the same run:
// - a typical 20-field message written and read through CNetStream from Lua,
//   against the same fields packed and unpacked in plain Lua with the `bit`
//   library, its writers and readers made once (not per message);
// - the receive path (one read cut into frames, compressed ones inflated,
//   each delivered to a Lua handler) for 64-byte, 1 KB and 4 KB frames, plain
//   and compressed, against the same steps written bare: recv of the same
//   bytes from the same kind of socket, the frames cut by their headers (and
//   inflated), each lent to a CNetStream and handed to the same Lua function
//   by a bare lua_pcall. The host's diagnostic line per frame is its own.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/script/FixedIterations.h"
#include "bench/script/RatioReporter.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "net/CClientSocket.h"
#include "net/CNetStream.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"

namespace {

lua_State* netState() {
    static lua_State* L = [] {
        lua_State* state = LuaEngine::instance()->luaStack()->luaState();
        lua_CNetStream_define_classes(state);
        return state;
    }();
    return L;
}

// ---- 20-field message -------------------------------------------------------

const char kMessageCode[] = R"lua(
local char, byte, concat = string.char, string.byte, table.concat

function streamMessage(i)
  local s = CNetStream()
  s:writeInt(1001) s:writeInt(i) s:writeShort(3) s:writeByte(1)
  s:writeString("player_name") s:writeInt(-250000) s:writeInt(64000) s:writeShort(12)
  s:writeByte(7) s:writeString("guild") s:writeInt(123456789) s:writeInt(-1)
  s:writeShort(999) s:writeByte(0) s:writeString("room-17") s:writeInt(42)
  s:writeInt(2000000000) s:writeShort(65) s:writeByte(200) s:writeString("ok")
  local sum = s:readInt() + s:readInt() + s:readShort() + s:readByte()
  local a = s:readString()
  sum = sum + s:readInt() + s:readInt() + s:readShort() + s:readByte()
  local b = s:readString()
  sum = sum + s:readInt() + s:readInt() + s:readShort() + s:readByte()
  local c = s:readString()
  sum = sum + s:readInt() + s:readInt() + s:readShort() + s:readByte()
  local d = s:readString()
  return sum + #a + #b + #c + #d
end

-- The plain-Lua message: made once, the writers append to a table and the
-- readers walk one string, both with the `bit` library.
local band, rshift, lshift, bor = bit.band, bit.rshift, bit.lshift, bit.bor
local out, n = {}, 0
local data, pos = "", 1

local function wint(v)
  n = n + 1
  out[n] = char(band(rshift(v, 24), 255), band(rshift(v, 16), 255), band(rshift(v, 8), 255), band(v, 255))
end
local function wshort(v) n = n + 1 out[n] = char(band(rshift(v, 8), 255), band(v, 255)) end
local function wbyte(v) n = n + 1 out[n] = char(band(v, 255)) end
local function wtext(v) wint(#v) n = n + 1 out[n] = v end

local function rint()
  local p, q, r, s = byte(data, pos, pos + 3)
  pos = pos + 4
  return bor(lshift(p, 24), lshift(q, 16), lshift(r, 8), s)
end
local function rshort()
  local p, q = byte(data, pos, pos + 1)
  pos = pos + 2
  local v = bor(lshift(p, 8), q)
  if v >= 32768 then v = v - 65536 end
  return v
end
local function rbyte()
  local v = byte(data, pos)
  pos = pos + 1
  if v >= 128 then v = v - 256 end
  return v
end
local function rtext()
  local len = rint()
  local v = data:sub(pos, pos + len - 1)
  pos = pos + len
  return v
end

function plainMessage(i)
  n = 0
  wint(1001) wint(i) wshort(3) wbyte(1)
  wtext("player_name") wint(-250000) wint(64000) wshort(12)
  wbyte(7) wtext("guild") wint(123456789) wint(-1)
  wshort(999) wbyte(0) wtext("room-17") wint(42)
  wint(2000000000) wshort(65) wbyte(200) wtext("ok")
  data, pos = concat(out, "", 1, n), 1
  local sum = rint() + rint() + rshort() + rbyte()
  local a = rtext()
  sum = sum + rint() + rint() + rshort() + rbyte()
  local b = rtext()
  sum = sum + rint() + rint() + rshort() + rbyte()
  local c = rtext()
  sum = sum + rint() + rint() + rshort() + rbyte()
  local d = rtext()
  return sum + #a + #b + #c + #d
end
)lua";

void runMessage(benchmark::State& state, const char* function) {
    lua_State* L = netState();
    static const bool loaded = luaL_dostring(L, kMessageCode) == 0;
    if (!loaded) state.SkipWithError("message code did not load");
    lua_settop(L, 0);
    lua_getglobal(L, function);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double i = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, ++i);
        if (lua_pcall(L, 1, 1, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

void Message20_CNetStream(benchmark::State& state) { runMessage(state, "streamMessage"); }
void Message20_PlainLua(benchmark::State& state) { runMessage(state, "plainMessage"); }
VELTRINE_BENCHMARK(Message20_CNetStream);
VELTRINE_BENCHMARK(Message20_PlainLua);

// ---- receive path ------------------------------------------------------------

// Diagnostic lines go to /dev/null while a receive benchmark runs, so the
// report stays readable; their cost stays in the measurement.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

std::string bigWord(uint32_t value) {
    const uint32_t big = htonl(value);
    return std::string(reinterpret_cast<const char*>(&big), 4);
}

// A message body that compresses like game data: small numbers and names.
std::string messageBody(size_t size, int seed) {
    std::string body;
    while (body.size() < size) body += "id=" + std::to_string(seed++ * 37 % 1000) + ";name=player;";
    body.resize(size);
    return body;
}

std::string frameOf(const std::string& body, bool compressed) {
    if (!compressed) return bigWord(uint32_t(body.size())) + body;
    uLongf size = compressBound(body.size() - 4);
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data() + 4),
             body.size() - 4);
    packed.resize(size);
    return bigWord(0x80000000u | uint32_t(4 + packed.size())) + body.substr(0, 4) + packed;
}

// Frames per iteration: as many as one 64 KiB read holds.
int framesPerRead(size_t frameSize) { return int(60000 / (frameSize + 4)); }

const char kHandlerCode[] = "received = 0 function onFrame(p) received = received + 1 end";

int handlerId(lua_State* L) {
    luaL_dostring(L, kHandlerCode);
    lua_getglobal(L, "onFrame");
    const int id = toluafix_store_function(L, -1);
    lua_settop(L, 0);
    return id;
}

// A listening loopback socket; the benchmarks connect to it.
struct Listener {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    Listener() {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(socket, 1);
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Listener() { close(socket); }
    int port() const { return ntohs(address.sin_port); }
};

// The frames of one read, as the server sends them.
std::string batchOf(size_t size, bool compressed) {
    std::string batch;
    for (int i = 0; i < framesPerRead(size); ++i) batch += frameOf(messageBody(size, i), compressed);
    return batch;
}

void sendAll(int socket, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) sent += size_t(send(socket, bytes.data() + sent, bytes.size() - sent, 0));
}

void ReceivePath(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    lua_State* L = netState();
    const std::string batch = batchOf(size, compressed);
    Listener listener;

    QuietStdout quiet;
    CClientSocket client;
    client.connect("127.0.0.1", listener.port(), 5,
                   lua_IClientSocket_callbacks({}, {}, {}, LuaHandler::adopt(L, handlerId(L))));
    const int server = accept(listener.socket, nullptr, nullptr);
    client.process();
    for (auto _ : state) {
        state.PauseTiming();
        sendAll(server, batch);
        state.ResumeTiming();
        client.process();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * framesPerRead(size));
    if (client.state() != ConnectionState::Open) state.SkipWithError("connection lost");
    client.close();
    close(server);
}

// The receive path's steps written bare: one recv, the frames cut by their
// headers (compressed ones inflated behind their leading word), each lent to
// a stream whose pointer goes to the handler by a bare lua_pcall with the
// traceback message handler.
void BareReceive(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    lua_State* L = netState();
    LuaStack* stack = LuaEngine::instance()->luaStack();
    const std::string batch = batchOf(size, compressed);
    Listener listener;
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<const sockaddr*>(&listener.address), sizeof listener.address);
    const int server = accept(listener.socket, nullptr, nullptr);

    const int id = handlerId(L);
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_gettop(L);
    toluafix_push_function(L, id);
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    std::vector<unsigned char> in(65536), out(size + 1024);
    CNetStream stream;
    for (auto _ : state) {
        state.PauseTiming();
        sendAll(server, batch);
        state.ResumeTiming();
        size_t got = 0;
        while (got < batch.size()) got += size_t(recv(client, in.data() + got, in.size() - got, 0));
        for (size_t at = 0; at + 4 <= got;) {
            uint32_t header;
            std::memcpy(&header, in.data() + at, 4);
            header = ntohl(header);
            const uint32_t length = header & 0x7fffffffu;
            const unsigned char* body = in.data() + at + 4;
            const unsigned char* message = body;
            uint32_t messageLength = length;
            if (header & 0x80000000u) {
                std::memcpy(out.data(), body, 4);
                uLongf inflated = uLongf(out.size() - 4);
                uncompress(out.data() + 4, &inflated, body + 4, uLong(length - 4));
                message = out.data();
                messageLength = uint32_t(inflated + 4);
            }
            stream.attachData(message, messageLength, messageLength);
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_pushlightuserdata(L, &stream);
            lua_pcall(L, 1, 0, traceback);
            stream.detachData();
            at += 4 + length;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * framesPerRead(size));
    lua_settop(L, traceback - 1);
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    stack->releaseHandler(id);
    close(client);
    close(server);
}

void frameArgs(benchmark::internal::Benchmark* b) {
    for (int compressed : {0, 1})
        for (int size : {64, 1024, 4096}) b->Args({size, compressed});
}
BENCHMARK(ReceivePath)->Apply(frameArgs);
BENCHMARK(BareReceive)->Apply(frameArgs);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs{{"Message20_CNetStream", "Message20_PlainLua"}};
    for (const char* args : {"64/0", "1024/0", "4096/0", "64/1", "1024/1", "4096/1"})
        pairs.push_back({std::string("ReceivePath/") + args, std::string("BareReceive/") + args});
    reporter.printRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
