// The game-server connection's costs against plain baselines in the same run:
// - a typical 20-field message written and read through CNetStream from Lua,
//   against the same fields packed with string.char and unpacked with
//   string.byte arithmetic in plain Lua;
// - the receive path (one read cut into frames, compressed ones inflated,
//   each delivered to a Lua handler) for 64-byte, 1 KB and 4 KB frames, plain
//   and compressed, against uncompress plus a bare Lua call on the same bytes.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/script/RatioReporter.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "net/CClientSocket.h"
#include "script/LuaEngine.h"
#include "script/tolua_fix.h"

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
local floor, char, byte, concat = math.floor, string.char, string.byte, table.concat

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

local function int(t, v)
  if v < 0 then v = v + 4294967296 end
  t[#t + 1] = char(floor(v / 16777216) % 256, floor(v / 65536) % 256, floor(v / 256) % 256, v % 256)
end
local function short(t, v)
  if v < 0 then v = v + 65536 end
  t[#t + 1] = char(floor(v / 256) % 256, v % 256)
end
local function byte1(t, v) t[#t + 1] = char(v % 256) end
local function text(t, v) int(t, #v) t[#t + 1] = v end

function plainMessage(i)
  local t = {}
  int(t, 1001) int(t, i) short(t, 3) byte1(t, 1)
  text(t, "player_name") int(t, -250000) int(t, 64000) short(t, 12)
  byte1(t, 7) text(t, "guild") int(t, 123456789) int(t, -1)
  short(t, 999) byte1(t, 0) text(t, "room-17") int(t, 42)
  int(t, 2000000000) short(t, 65) byte1(t, 200) text(t, "ok")
  local data, pos = concat(t), 1
  local function rint()
    local p, q, r, s = byte(data, pos, pos + 3)
    pos = pos + 4
    local v = ((p * 256 + q) * 256 + r) * 256 + s
    if v >= 2147483648 then v = v - 4294967296 end
    return v
  end
  local function rshort()
    local p, q = byte(data, pos, pos + 1)
    pos = pos + 2
    local v = p * 256 + q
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
    local n = rint()
    local v = data:sub(pos, pos + n - 1)
    pos = pos + n
    return v
  end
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
BENCHMARK(Message20_CNetStream);
BENCHMARK(Message20_PlainLua);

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
    const int id = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    return id;
}

void ReceivePath(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    lua_State* L = netState();
    const int count = framesPerRead(size);
    std::string batch;
    for (int i = 0; i < count; ++i) batch += frameOf(messageBody(size, i), compressed);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    QuietStdout quiet;
    CClientSocket client;
    client.connect("127.0.0.1", ntohs(address.sin_port), 5,
                   lua_IClientSocket_callbacks({}, {}, {}, LuaHandler::adopt(handlerId(L))));
    const int server = accept(listener, nullptr, nullptr);
    client.process();
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t sent = 0; sent < batch.size();)
            sent += size_t(send(server, batch.data() + sent, batch.size() - sent, 0));
        state.ResumeTiming();
        client.process();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    if (client.state() != ConnectionState::Open) state.SkipWithError("connection lost");
    client.close();
    close(server);
    close(listener);
}

void UncompressAndCall(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    const bool compressed = state.range(1) != 0;
    lua_State* L = netState();
    LuaStack* stack = LuaEngine::instance()->luaStack();
    const int count = framesPerRead(size);
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) frames.push_back(frameOf(messageBody(size, i), compressed));
    const int id = handlerId(L);
    toluafix_push_function(L, id);
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    std::vector<unsigned char> out(size + 1024);
    for (auto _ : state) {
        for (const std::string& frame : frames) {
            if (compressed) {
                uLongf outSize = uLongf(out.size());
                uncompress(out.data() + 4, &outSize, reinterpret_cast<const Bytef*>(frame.data() + 8),
                           uLong(frame.size() - 8));
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, function);
            lua_pushlightuserdata(L, out.data());
            lua_pcall(L, 1, 0, 0);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    stack->releaseHandler(id);
}

void frameArgs(benchmark::internal::Benchmark* b) {
    for (int compressed : {0, 1})
        for (int size : {64, 1024, 4096}) b->Args({size, compressed});
}
BENCHMARK(ReceivePath)->Apply(frameArgs);
BENCHMARK(UncompressAndCall)->Apply(frameArgs);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs{{"Message20_CNetStream", "Message20_PlainLua"}};
    for (const char* args : {"64/0", "1024/0", "4096/0", "64/1", "1024/1", "4096/1"})
        pairs.push_back({std::string("ReceivePath/") + args, std::string("UncompressAndCall/") + args});
    reporter.printRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
