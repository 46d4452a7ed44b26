// The libraries only some scripts use are not linked into the client: a
// launch does not map them, and the first script that uses the subsystem
// loads its library in the running client, where it works as before.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/LibrarySonames.h"
#include "engine/navmesh/RecastModuleNames.h"
#include "engine/physics3d/BulletModuleNames.h"
#include "tests/support/LoopbackListener.h"

namespace {

using namespace apptest;

// The lines of a program's dynamic section with the tag, e.g. "(NEEDED)".
std::string dynamicEntries(const std::string& program, const std::string& tag) {
    std::unique_ptr<FILE, int (*)(FILE*)> dynamic(::popen(("readelf -d " + program).c_str(), "r"), ::pclose);
    std::string entries;
    char line[4096];
    while (dynamic && std::fgets(line, sizeof line, dynamic.get()))
        if (std::string(line).find(tag) != std::string::npos) entries += line;
    return entries;
}

// A program's run path entry: DT_RUNPATH, or DT_RPATH where the sanitizer
// builds write that.
std::string runPath(const std::string& program) {
    const std::string runpath = dynamicEntries(program, "(RUNPATH)");
    return runpath.empty() ? dynamicEntries(program, "(RPATH)") : runpath;
}

// What `readelf -S` says of a program's section after its name: type,
// address, offset, size, ...
std::string sectionHeader(const std::string& program, const std::string& name) {
    std::unique_ptr<FILE, int (*)(FILE*)> sections(::popen(("readelf -S -W " + program).c_str(), "r"),
                                                   ::pclose);
    char line[4096];
    while (sections && std::fgets(line, sizeof line, sections.get())) {
        const std::string text = line;
        const size_t at = text.find(" " + name + " ");
        if (at != std::string::npos) return text.substr(at + name.size() + 2);
    }
    return "";
}

// The shared libraries a program asks the dynamic linker for at launch.
std::string neededLibraries(const std::string& program) { return dynamicEntries(program, "(NEEDED)"); }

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

// A flat 20 x 20 floor for the navigation mesh.
const char* const kFloorGeometry = "v 0 0 0\nv 0 0 20\nv 20 0 20\nv 20 0 0\nf 1 2 3 4\n";

// A navigation mesh over the floor and an agent walking it from x = 3
// towards x = 10; "no mesh" when the mesh does not build.
const char* const kWalkTheFloor =
    "local mesh = cc.NavMesh:create(CFileTools:getWorkDir() .. 'floor.geom', '') "
    "if not mesh then return 'no mesh' end "
    "local node = cc.Node:create() node:setPosition3D({x = 3, y = 0, z = 3}) "
    "local agent = cc.NavMeshAgent:create({}) node:addComponent(agent) mesh:addNavMeshAgent(agent) "
    "agent:move({x = 10, y = 0, z = 3}) for _ = 1, 20 do mesh:update(0.05) end "
    "return tolua.type(mesh) .. ' ' .. tostring(node:getPosition3D().x > 4)";

// A box of the 3-D physics falling for one step: its speed down; "nothing
// made" when no world, body or shape is made.
const char* const kDropABox =
    "local box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}) "
    "local world, body = cc.Physics3DWorld:new(), cc.Physics3DRigidBody:create({mass = 1, shape = box}) "
    "if not (box or world or body or cc.Physics3DRigidBody:new() or cc.Physics3DShape:createSphere(1)) then "
    "return 'nothing made' end "
    "world:addPhysics3DObject(body) world:stepSimulate(1 / 60) "
    "return string.format('%.3f', body:getLinearVelocity().y)";

// A Lua function of a client's script: mapped(sonames) counts the libraries
// of the list that the process has mapped.
const char* const kMappedLibraries = R"LUA(
local function mapped(sonames)
  local maps = io.open("/proc/self/maps") local text = maps:read("*a") maps:close()
  local count = 0
  for _, soname in ipairs(sonames) do
    if text:find("/" .. soname, 1, true) then count = count + 1 end
  end
  return count
end
)LUA";

// The 3-D physics' module and the Bullet libraries it links.
#define BULLET_LIBRARIES VENG_BULLET_MODULE, VENG_BULLET_SONAMES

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
    // Connecting by name: the name is looked up on the resolver's thread, so
    // the use waits (30 s at most) until that thread has opened c-ares.
    {{VENG_CARES_SONAME},
     "local ws = cc.WebSocket:create('ws://localhost:' .. silent_port .. '/') "
     "local socket, deadline = require('socket'), os.time() + 30 "
     "repeat "
     "  local maps = io.open('/proc/self/maps') local text = maps:read('*a') maps:close() "
     "  if text:find('/" VENG_CARES_SONAME "', 1, true) then break end "
     "  socket.sleep(0.01) "
     "until os.time() > deadline "
     "return ws:getReadyState()",
     "0"},
    {{VENG_CHIPMUNK_SONAME},
     "local scene = cc.Scene:createWithPhysics() local body = cc.PhysicsBody:createCircle(2) "
     "return tostring(scene:getPhysicsWorld() ~= nil) .. ' ' .. tostring(body:getMoment() > 0)",
     "true true"},
    // The navigation mesh: our module and the libraries it links.
    {{VENG_RECAST_MODULE, VENG_RECAST_SONAME, VENG_DETOUR_SONAME, VENG_DETOUR_CROWD_SONAME},
     kWalkTheFloor,
     "cc.NavMesh true"},
    // The 3-D physics: our module and the Bullet libraries it links.
    {{BULLET_LIBRARIES}, kDropABox, "-0.163"},
};

// Copies the client to `program` as it is delivered: with a run path of only
// its own modules/ directory, so the build tree's modules are out of its
// reach. False when the built client has no such run path.
bool copyDeliveredClient(const std::string& program) {
    const std::string entry = runPath(kClientBinary);
    const size_t open = entry.find('['), close = entry.rfind(']');
    const std::string delivered = "$ORIGIN/modules";
    if (open == std::string::npos || close == std::string::npos ||
        entry.find(delivered, open) == std::string::npos)
        return false;
    const std::string runpath = entry.substr(open + 1, close - open - 1);
    // The run path is a string of the dynamic string table, which keeps its
    // size: the shorter path ends at its NUL.
    std::istringstream section(sectionHeader(kClientBinary, ".dynstr"));
    std::string type, address;
    size_t offset = 0, size = 0;
    if (!(section >> type >> address >> std::hex >> offset >> size)) return false;
    std::filesystem::copy_file(kClientBinary, program, std::filesystem::copy_options::overwrite_existing);
    std::fstream file(program, std::ios::in | std::ios::out | std::ios::binary);
    std::string strings(size, '\0');
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(strings.data(), static_cast<std::streamsize>(size));
    const size_t at = strings.find(runpath + '\0');
    if (!file || at == std::string::npos) return false;
    file.seekp(static_cast<std::streamoff>(offset + at));
    file << delivered << std::string(runpath.size() - delivered.size(), '\0');
    return static_cast<bool>(file);
}

}  // namespace

TEST(LazyLibrariesTest, LoadedInTheRunningClientWhenAScriptFirstUsesThem) {
    ASSERT_TRUE(std::filesystem::exists(kClientBinary)) << kClientBinary;
    const std::string needed = neededLibraries(kClientBinary);
    ASSERT_NE(needed.find("libc.so"), std::string::npos) << needed;
    for (const LazySubsystem& subsystem : kLazySubsystems)
        for (const std::string& soname : subsystem.sonames)
            EXPECT_EQ(needed.find(soname), std::string::npos) << soname << " is linked:\n" << needed;

    TempDir work, lock;
    writeFile(work.file("tone.wav"), squareWave());
    writeFile(work.file("floor.geom"), kFloorGeometry);
    // It takes connections into its backlog and never answers them.
    test_support::LoopbackListener silent(4);
    ASSERT_NE(silent.port(), 0);
    // Each use notes how many of the subsystem's libraries were mapped
    // before, what the subsystem answered, and how many are mapped after.
    std::string main = "silent_port = " + std::to_string(silent.port()) + kMappedLibraries + R"LUA(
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

// A scene made with physics whose script uses the 2-D physics alone runs
// its frames, bodies falling, without Bullet's module: the scene's 3-D world
// is made, and the module opened, when the script first asks for it.
TEST(LazyLibrariesTest, ASceneMadeWithPhysicsOpensBulletOnlyWhenItsThreeDWorldIsAskedFor) {
    const std::vector<std::string> bullet = {BULLET_LIBRARIES};
    TempDir work, lock;
    std::string main = "local bullet = {";
    for (const std::string& soname : bullet) main += "'" + soname + "', ";
    main += std::string("}") + kMappedLibraries + R"LUA(
local scene = cc.Scene:createWithPhysics()
local node = cc.Node:create() node:setPosition(100, 400)
node:setPhysicsBody(cc.PhysicsBody:createCircle(10)) scene:addChild(node)
local director = cc.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local scheduler, frames, id = director:getScheduler(), 0
id = scheduler:scheduleScriptFunc(function()
  frames = frames + 1
  if frames < 10 then return end
  scheduler:unscheduleScriptEntry(id)
  local out = io.open(CFileTools:getWorkDir() .. "uses.txt", "w")
  out:write(mapped(bullet), " ", tostring(node:getPositionY() < 400), " ")
  local world = scene:getPhysics3DWorld()
  out:write(tolua.type(world), " ", mapped(bullet), "\n")
  out:close() os.exit(0)
end, 0, false)
)LUA";
    writeFile(work.file("platform/main.lua"), main);

    ClientProcess client(work.path(), lock.path());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(60s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();
    EXPECT_EQ(readFile(work.file("uses.txt")),
              "0 true cc.Physics3DWorld " + std::to_string(bullet.size()) + "\n")
        << client.output();
}

// A module the engine opens, and a first use of the subsystem with its
// answers with the module and without it.
struct ModuleUse {
    const char* module;
    const char* use;  // a Lua chunk
    const char* withModule;
    const char* without;
};

const ModuleUse kModuleUses[] = {
    {VENG_RECAST_MODULE, kWalkTheFloor, "cc.NavMesh true", "no mesh"},
    {VENG_BULLET_MODULE, kDropABox, "-0.163", "nothing made"},
};

// What lies in the delivered client's modules/ directory under each
// module's name.
enum class Beside { Built, Nothing, CutShort, ForeignVersion, UnfilledTable };

struct ModulesBeside {
    const char* what;
    Beside beside;
    const char* logged;  // what the line saying a module is not loaded holds
};

const ModulesBeside kModulesBeside[] = {
    {"the modules built", Beside::Built, nullptr},
    {"no modules", Beside::Nothing, "cannot open shared object file"},
    {"the modules cut short", Beside::CutShort, "is shorter than its ELF headers say"},
    {"modules of another version", Beside::ForeignVersion, "fills a table of version"},
    {"modules that leave an entry of their table empty", Beside::UnfilledTable, "of its table empty"},
};

std::string moduleFile(Beside beside, const std::string& module) {
    const std::string built = readFile(std::string(VELTRINE_BINARY_DIR) + "/modules/" + module);
    switch (beside) {
        case Beside::Built:
            return built;
        case Beside::CutShort:
            return built.substr(0, built.size() / 2);
        case Beside::ForeignVersion:
            return readFile(FOREIGN_VERSION_MODULE);
        case Beside::UnfilledTable:
            return readFile(UNFILLED_TABLE_MODULE);
        case Beside::Nothing:
            break;
    }
    return "";
}

TEST(LazyLibrariesTest, TheClientsRunPathNamesOnlyTheModulesBesideIt) {
    const std::string entry = runPath(kClientBinary);
    EXPECT_NE(entry.find("[$ORIGIN/modules]"), std::string::npos) << entry;
}

TEST(LazyLibrariesTest, TheDeliveredClientOpensTheModulesBesideItOrMakesNothingWithout) {
    for (const ModulesBeside& modules : kModulesBeside) {
        SCOPED_TRACE(modules.what);
        const bool usable = modules.beside == Beside::Built;
        TempDir delivered, work, lock;
        const std::string program = delivered.file("veltrine");
        ASSERT_TRUE(copyDeliveredClient(program)) << runPath(kClientBinary);
        writeFile(work.file("floor.geom"), kFloorGeometry);
        // The script uses each subsystem twice and notes the second answer.
        std::string main = "local out = io.open(CFileTools:getWorkDir() .. 'answers.txt', 'w')\n";
        std::string expected;
        for (const ModuleUse& use : kModuleUses) {
            if (modules.beside != Beside::Nothing)
                writeFile(delivered.file("modules/") + use.module, moduleFile(modules.beside, use.module));
            main += "do local use = loadstring([[" + std::string(use.use) + "]])\n" +
                    "local answer for _ = 1, 2 do answer = select(2, pcall(use)) end\n" +
                    "out:write(tostring(answer), '\\n') end\n";
            expected += std::string(usable ? use.withModule : use.without) + "\n";
        }
        main += "out:close() os.exit(0)\n";
        writeFile(work.file("platform/main.lua"), main);

        ClientProcess client(work.path(), lock.path(), {"run", program});
        ASSERT_TRUE(client.started());
        ASSERT_TRUE(client.waitExit(60s)) << client.output();
        EXPECT_EQ(client.exitCode(), 0) << client.output();
        EXPECT_EQ(readFile(work.file("answers.txt")), expected) << client.output();
        // A module that is not used says so once, and why.
        const std::string output = client.output();
        for (const ModuleUse& use : kModuleUses) {
            const std::string notLoaded = "library not loaded: " + std::string(use.module);
            const size_t first = output.find(notLoaded);
            EXPECT_EQ(first != std::string::npos, !usable) << use.module << "\n" << output;
            if (first != std::string::npos) {
                EXPECT_EQ(output.find(notLoaded, first + 1), std::string::npos) << output;
                const std::string line = output.substr(first, output.find('\n', first) - first);
                EXPECT_NE(line.find(modules.logged), std::string::npos) << line;
            }
        }
    }
}
