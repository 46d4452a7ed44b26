// The navigation mesh module from Lua: agents, obstacles and the mesh over
// Recast and Detour, and agent:move with its Lua callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

namespace {

// floor: a flat 20 x 20 square; agentOn(mesh, x, z): an agent on a new node
// there, added to the mesh; run(mesh, n): n updates of 1/20 s.
const std::string kNavMeshPrelude =
    std::string(BINDINGS_TEST_STORED_FUNCTIONS) + "local floor = '" + bindings_test::kFixtures +
    "navmesh/floor.geom'\n"
    "local function agentOn(mesh, x, z)\n"
    "  local node = cc.Node:create() node:setPosition3D({x = x, y = 0, z = z})\n"
    "  local agent = cc.NavMeshAgent:create({radius = 0.5, maxSpeed = 5})\n"
    "  node:addComponent(agent) mesh:addNavMeshAgent(agent) return agent, node\n"
    "end\n"
    "local function steps(mesh, n) for _ = 1, n do mesh:update(0.05) end end\n"
    "local function near(v, x, z) return math.abs(v.x - x) < 0.2 and math.abs(v.z - z) "
    "< 0.2 end\n";

class NavMeshBindingsTest : public bindings_test::LuaCallTest {
protected:
    NavMeshBindingsTest() : LuaCallTest(kNavMeshPrelude.c_str()) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_navmesh_open(L);
    }
};

TEST_F(NavMeshBindingsTest, ClassesReadTheirArgumentsAsDescribed) {
    expectTable({
        {"local a = cc.NavMeshAgent:create({}) return tolua.type(a), string.format('%.2f %.1f %.1f %.1f "
         "%.1f', "
         "a:getRadius(), a:getHeight(), a:getMaxAcceleration(), a:getMaxSpeed(), a:getSeparationWeight()), "
         "a:getObstacleAvoidanceType(), a:getSyncFlag()",
         "cc.NavMeshAgent, 0.60 2.0 8.0 3.5 2.0, 3, 3"},
        {"return err(cc.NavMeshAgent.create, cc.NavMeshAgent, 5)",
         "invalid arguments in function 'lua_veng_navmesh_NavMeshAgent_create'"},
        {"local a = cc.NavMeshAgent:create({}) a:setObstacleAvoidanceType(259) a:setSyncFlag(1) "
         "return a:getObstacleAvoidanceType(), a:getSyncFlag(), rawequal(a:getUserData(), a), "
         "err(a.setUserData, a, 1)",
         "3, 1, true, invalid arguments in function 'lua_veng_navmesh_NavMeshAgent_setUserData'"},
        // An agent is a component.
        {"local a = cc.NavMeshAgent:create({}) a:setEnabled(false) "
         "return a:getName() == cc.NavMeshAgent:getNavMeshAgentComponentName(), a:isEnabled()",
         "true, false"},
        {"local d = cc.NavMeshAgent:create({}):getCurrentOffMeshLinkData() "
         "return d.startPosition.x, d.startPosition.y, d.endPosition.z",
         "0, 0, 0"},
        {"return err(cc.NavMeshObstacle.create, cc.NavMeshObstacle, 1)",
         "cc.NavMeshObstacle:create has wrong number of arguments: 1, was expecting 2\n "},
        {"local o = cc.NavMeshObstacle:create(1, 2) o:setSyncFlag(2) return tolua.type(o), o:getRadius(), "
         "o:getHeight(), o:getSyncFlag(), o:getName() == "
         "cc.NavMeshObstacle:getNavMeshObstacleComponentName()",
         "cc.NavMeshObstacle, 1, 2, 2, true"},
        {"local m = cc.NavMesh:create(floor, '') return tolua.type(m), cc.NavMesh:create('none.geom', ''), "
         "rawequal(m:debugDraw(nil), m), err(m.debugDraw, m, 5)",
         "cc.NavMesh, nil, true, invalid arguments in function 'lua_veng_navmesh_NavMesh_debugDraw'"},
        {"local m = cc.NavMesh:create(floor, '') local o = cc.NavMeshObstacle:create(1, 2) "
         "m:addNavMeshObstacle(o) m:removeNavMeshObstacle(o) m:setDebugDrawEnable(true) "
         "return m:isDebugDrawEnabled()",
         "true"},
    });
}

TEST_F(NavMeshBindingsTest, ParameterRangesFollowTheRadiusRead) {
    run("agent = cc.NavMeshAgent:create({radius = 1, updateFlags = 257})");
    auto* agent = global<veng::NavMeshAgent>("agent");
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(12, agent->getParam().collisionQueryRange);
    EXPECT_FLOAT_EQ(30, agent->getParam().pathOptimizationRange);
    EXPECT_EQ(1, agent->getParam().updateFlags);
    run("agent = nil");
}

TEST_F(NavMeshBindingsTest, MoveWithAndWithoutHandlers) {
    expectTable({
        // Without a handler, or with one that is no function, the agent
        // moves and no Lua function is kept or called.
        {"local mesh = cc.NavMesh:create(floor, '') local agent, node = agentOn(mesh, 3, 3) "
         "local other, otherNode = agentOn(mesh, 17, 3) local before = ids() "
         "local returned = agent:move({x = 5, y = 0, z = 15}) other:move({x = 15, y = 0, z = 15}, 5) "
         "steps(mesh, 200) return rawequal(returned, agent), ids() == before, near(node:getPosition3D(), 5, "
         "15), "
         "near(otherNode:getPosition3D(), 15, 15)",
         "true, true, true, true"},
        {"local mesh = cc.NavMesh:create(floor, '') local agent = agentOn(mesh, 3, 3) local before = ids() "
         "local function f() end "
         "return err(agent.move, agent, 'x', f), ids() == before, err(agent.move, agent, 1, 2, 3)",
         "invalid arguments in function 'lua_veng_navmesh_NavMeshAgent_move', true, "
         "cc.NavMeshAgent:move has wrong number of arguments: 3, was expecting 1 \n"},
        // A new move with a handler lets the previous move's function go.
        {"local mesh = cc.NavMesh:create(floor, '') local agent = agentOn(mesh, 3, 3) "
         "local function first() end local function second() end "
         "agent:move({x = 5, y = 0, z = 5}, first) local kept = holds(first) "
         "agent:move({x = 6, y = 0, z = 6}, second) return kept, holds(first), holds(second)",
         "true, false, true"},
        // Stopped, the agent stays where it is and its handler is not called.
        {"local mesh = cc.NavMesh:create(floor, '') local agent, node = agentOn(mesh, 3, 3) local n = 0 "
         "agent:move({x = 15, y = 0, z = 15}, function() n = n + 1 end) steps(mesh, 5) agent:stop() "
         "local calls = n steps(mesh, 20) return n == calls, node:getPosition3D().x < 6",
         "true, true"},
    });
}

// Geometry whose build would take more than a scene's memory or time is
// refused as a mesh that does not build: create gives nil. Each file is
// small; the same floor written beside them builds.
TEST_F(NavMeshBindingsTest, HostileGeometryIsRefusedLikeAMeshThatDoesNotBuild) {
    const test_support::TempDir dir;
    const auto repeated = [](const std::string& part, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += part;
        return out;
    };
    const std::string square = "v 0 0 0\nv 0 0 20\nv 20 0 20\nv 20 0 0\n";
    struct Case {
        const char* name;
        std::string geometry;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"floor", square + "f 1 2 3 4\n", "cc.NavMesh"},
        // Vertices 1e30 tall over a floor a few cells wide.
        {"tall", "v 0 0 0\nv 0 1e30 20\nv 20 0 20\nv 20 0 0\nf 1 2 3 4\n", "nil"},
        // Within the old bound on each side, 16 million cells together.
        {"vast", "v 0 0 0\nv 0 0 1200\nv 1200 0 1200\nv 1200 0 0\nf 1 2 3 4\n", "nil"},
        {"wide", "v 0 0 0\nv 0 0 1e6\nv 1e6 0 0\nf 1 2 3\n", "nil"},
        {"huge", "v 0 0 0\nv 0 0 3e38\nv 3e38 0 0\nf 1 2 3\n", "nil"},
        // One face of a million vertex numbers, and a quarter of a million
        // copies of one triangle.
        {"face", square + "f" + repeated(" 1 2 3 4", 250000) + "\n", "nil"},
        {"copies", square + repeated("f 1 2 3\n", 250000), "nil"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.name) + ".geom", c.geometry);
        EXPECT_EQ(c.result, run("return tolua.type(cc.NavMesh:create('" + path + "', '')) or 'nil'"))
            << c.name;
    }
}

// The director's frames step the running scene's mesh, with the frame time
// of each frame: the agent arrives and its handler hears the distance left
// falling toward 0. The frames last a 60 Hz display's frame, however long
// they take on a busy machine.
TEST_F(NavMeshBindingsTest, AgentReachesItsDestinationAsTheSceneRuns) {
    veng::Director* director = veng::Director::getInstance();
    // Only the scene holds the mesh: the director's frames drain the pool.
    ASSERT_EQ("",
              run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)\n"
                  "scene:setNavMesh(cc.NavMesh:create(floor, ''))\n"
                  "node = cc.Node:create() node:setPosition3D({x = 3, y = 0, z = 3}) scene:addChild(node)\n"
                  "agent = cc.NavMeshAgent:create({radius = 0.5, maxSpeed = 10, maxAcceleration = 40})\n"
                  "node:addComponent(agent) scene:getNavMesh():addNavMeshAgent(agent)\n"
                  "seen = {}\n"
                  "returned = agent:move({x = 10, y = 0, z = 8}, function(a, d)\n"
                  "  who = a seen[#seen + 1] = d\n"
                  "end)"));
    director->setNextDeltaTimeZero(true);
    const auto frame = [&] {
        const int top = lua_gettop(L);
        test_support::stepFrames(1);
        ASSERT_EQ(top, lua_gettop(L));
    };
    // Arrived, the agent makes no more calls: run until five frames pass
    // without one after the handler heard it is close (at 10 units a second
    // the way takes about a second: 60 frames and the slowing down).
    std::string calls;
    int quietFrames = 0;
    for (int frames = 0; quietFrames < 5 && frames < 3000; ++frames) {
        frame();
        const std::string now = run("return #seen > 0 and seen[#seen] < 0.1 and #seen");
        quietFrames = now != "false" && now == calls ? quietFrames + 1 : 0;
        calls = now;
    }
    ASSERT_EQ(5, quietFrames) << "calls heard: " << run("return #seen");
    EXPECT_EQ("true, true, true, true, true",
              run("local falling = true\n"
                  "for i = 2, #seen do falling = falling and seen[i] <= seen[i - 1] + 0.01 end\n"
                  "return rawequal(returned, agent), rawequal(who, agent), seen[1] > 7, falling, "
                  "near(node:getPosition3D(), 10, 8)"));
    ASSERT_EQ("", run("scene, node, agent, returned, who = nil"));
    // The next tests get a director of their own.
    veng::Director::destroyInstance();
}

// A scene holds the mesh it is given until another replaces it, nil clears
// it or the scene goes.
TEST_F(NavMeshBindingsTest, SceneHoldsItsMesh) {
    const std::string floor = std::string(bindings_test::kFixtures) + "navmesh/floor.geom";
    veng::NavMesh* first = veng::NavMesh::create(floor, "");
    veng::NavMesh* second = veng::NavMesh::create(floor, "");
    veng::Scene* scene = veng::Scene::create();
    ASSERT_TRUE(first && second);
    for (veng::Ref* object :
         {static_cast<veng::Ref*>(first), static_cast<veng::Ref*>(second), static_cast<veng::Ref*>(scene)})
        object->retain();  // the test's own references
    bindings_test::drainPool();
    const auto counts = [&] {
        return std::to_string(first->getReferenceCount()) + " " + std::to_string(second->getReferenceCount());
    };
    scene->setNavMesh(first);
    EXPECT_EQ("2 1", counts());
    scene->setNavMesh(first);
    EXPECT_EQ("2 1", counts());
    scene->setNavMesh(second);
    EXPECT_EQ("1 2", counts());
    EXPECT_EQ(second, scene->getNavMesh());
    scene->setNavMesh(nullptr);
    EXPECT_EQ("1 1", counts());
    scene->setNavMesh(first);
    scene->release();
    EXPECT_EQ("1 1", counts());
    first->release();
    second->release();
}

}  // namespace
