// The libraries only some scripts use are not linked into the client: a
// launch does not map them, and the first script that uses the subsystem
// loads its library in the running client, where it works as before.
#include "ClientProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/LibrarySonames.h"
#include "engine/physics3d/BulletModuleName.h"

namespace {

using namespace apptest;

// The shared libraries a program asks the dynamic linker for at launch.
std::string neededLibraries(const std::string& program) {
    std::unique_ptr<FILE, int (*)(FILE*)> dynamic(::popen(("readelf -d " + program).c_str(), "r"), ::pclose);
    std::string needed;
    char line[512];
    while (dynamic && std::fgets(line, sizeof line, dynamic.get()))
        if (std::string(line).find("(NEEDED)") != std::string::npos) needed += line;
    return needed;
}

void appendLittleEndian(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A tenth of a second of a 16-bit mono square wave as a WAV file.
std::string squareWave() {
    const uint32_t rate = 8000, frames = rate / 10, dataSize = frames * 2;
    std::string wav = "RIFF";
    appendLittleEndian(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    appendLittleEndian(wav, 16, 4);  // format chunk size
    appendLittleEndian(wav, 1, 2);   // PCM
    appendLittleEndian(wav, 1, 2);   // channels
    appendLittleEndian(wav, rate, 4);
    appendLittleEndian(wav, rate * 2, 4);  // bytes per second
    appendLittleEndian(wav, 2, 2);         // bytes per frame
    appendLittleEndian(wav, 16, 2);        // bits per sample
    wav += "data";
    appendLittleEndian(wav, dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) appendLittleEndian(wav, (i / 10) % 2 ? 0x2000 : 0xe000, 2);
    return wav;
}

// The Bullet libraries that the engine's Bullet module links.
const char* const kBulletSonames[] = {VENG_BULLET_SONAMES};

// A subsystem's libraries and a first use of it.
struct LazySubsystem {
    std::vector<std::string> sonames;
    const char* use;       // a Lua chunk that uses the subsystem and returns what it answered
    const char* answered;  // that answer as text
};

const LazySubsystem kLazySubsystems[] = {
    {{VENG_OPENAL_SONAME, VENG_SNDFILE_SONAME},
     "local id = ccexp.AudioEngine:play2d(CFileTools:getWorkDir() .. 'tone.wav') "
     "return string.format('%d %.2f', id, ccexp.AudioEngine:getDuration(id))",
     "0 0.10"},
    // Connecting to a server that never answers the handshake.
    {{VENG_WEBSOCKETS_SONAME},
     "return cc.WebSocket:create('ws://127.0.0.1:' .. silent_port .. '/'):getReadyState()",
     "0"},
    {{VENG_CHIPMUNK_SONAME},
     "local scene = cc.Scene:createWithPhysics() local body = cc.PhysicsBody:createCircle(2) "
     "return tostring(scene:getPhysicsWorld() ~= nil) .. ' ' .. tostring(body:getMoment() > 0)",
     "true true"},
    // The 3-D physics: the engine's own module and the Bullet libraries it
    // links; a box falls for one step.
    {{VENG_BULLET_MODULE, VENG_BULLET_SONAMES},
     "local world = cc.Physics3DWorld:new() "
     "local box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}) "
     "local body = cc.Physics3DRigidBody:create({mass = 1, shape = box}) "
     "world:addPhysics3DObject(body) world:stepSimulate(1 / 60) "
     "return string.format('%.3f', body:getLinearVelocity().y)",
     "-0.163"},
};

// A loopback TCP port that takes connections into its backlog and never
// answers them.
class SilentListener {
public:
    SilentListener() : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(_socket, 4) == 0 &&
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            _port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(_socket); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return _port; }

private:
    int _socket;
    int _port = 0;
};

}  // namespace

TEST(LazyLibrariesTest, LoadedInTheRunningClientWhenAScriptFirstUsesThem) {
    ASSERT_TRUE(std::filesystem::exists(kBinary)) << kBinary;
    const std::string needed = neededLibraries(kBinary);
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    for (const LazySubsystem& subsystem : kLazySubsystems)
        for (const std::string& soname : subsystem.sonames)
            EXPECT_EQ(needed.find(soname), std::string::npos) << soname << " is linked:\n" << needed;

    TempDir work, lock;
    writeFile(work.file("tone.wav"), squareWave());
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    // Each use notes how many of the subsystem's libraries were mapped
    // before, what the subsystem answered, and how many are mapped after.
    std::string main = "silent_port = " + std::to_string(silent.port()) + R"LUA(
local function mapped(sonames)
  local maps = io.open("/proc/self/maps") local text = maps:read("*a") maps:close()
  local count = 0
  for _, soname in ipairs(sonames) do
    if text:find("/" .. soname, 1, true) then count = count + 1 end
  end
  return count
end
local out = io.open(CFileTools:getWorkDir() .. "uses.txt", "w")
local function use(sonames, chunk)
  local before = mapped(sonames)
  local ok, answer = pcall(loadstring(chunk))
  out:write(before, " ", tostring(answer), " ", mapped(sonames), "\n")
end
)LUA";
    std::string expected;
    for (const LazySubsystem& subsystem : kLazySubsystems) {
        main += "use({";
        for (const std::string& soname : subsystem.sonames) main += "'" + soname + "', ";
        main += "}, [[" + std::string(subsystem.use) + "]])\n";
        expected +=
            "0 " + std::string(subsystem.answered) + " " + std::to_string(subsystem.sonames.size()) + "\n";
    }
    main += "out:close() os.exit(0)\n";
    writeFile(work.file("platform/main.lua"), main);

    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();
    EXPECT_EQ(readFile(work.file("uses.txt")), expected) << client.output();
}

// Sets an environment variable for the programs a test starts, and restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

// A Bullet module that does not load (here because a library it links is
// broken: a file of its name that is no library, found first) is logged
// once, and the 3-D physics then makes nothing: no world, body or shape,
// and no crash.
TEST(LazyLibrariesTest, WithoutItsBulletModuleThe3DPhysicsMakesNothing) {
    TempDir work, lock, broken;
    const std::string bulletLibrary = kBulletSonames[0];
    writeFile(broken.file(bulletLibrary), "not a library");
    ScopedEnvironment searchFirst("LD_LIBRARY_PATH", broken.path());
    writeFile(work.file("platform/main.lua"), R"LUA(
local box = {x = 1, y = 1, z = 1}
local made = {
  cc.Physics3DWorld:new(), cc.Physics3DRigidBody:new(), cc.Physics3DShape:createBox(box),
  cc.Physics3DShape:createSphere(1), cc.Physics3DRigidBody:create({mass = 1}),
}
local out = io.open(CFileTools:getWorkDir() .. "made.txt", "w")
for i = 1, 5 do out:write(tostring(made[i]), " ") end
out:close()
os.exit(0)
)LUA");

    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();
    EXPECT_EQ(readFile(work.file("made.txt")), "nil nil nil nil nil ") << client.output();
    const std::string output = client.output();
    const auto first = output.find("library not loaded: " + broken.file(bulletLibrary));
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("library not loaded", first + 1), std::string::npos) << output;
}
