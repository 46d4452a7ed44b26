// The navigation mesh module from Lua: agents, obstacles and the mesh over
// Recast and Detour, and agent:move with its Lua callback.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// floor: a flat 20 x 20 square; agentOn(mesh, x, z): an agent on a new node
// there, added to the mesh; run(mesh, n): n updates of 1/20 s.
const std::string kPrelude =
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
    NavMeshBindingsTest() : LuaCallTest(kPrelude.c_str()) {}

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

TEST_F(NavMeshBindingsTest, AgentMovesToItsDestinationAndTellsTheDistanceLeft) {
    expectTable({
        {"local mesh = cc.NavMesh:create(floor, '') local agent, node = agentOn(mesh, 3, 3) "
         "local seen, who = {}, nil "
         "local returned = agent:move({x = 15, y = 0, z = 12}, function(a, d) who = a seen[#seen + 1] = d "
         "end) "
         "steps(mesh, 200) local calls = #seen steps(mesh, 20) "
         "local falling = true for i = 2, #seen do falling = falling and seen[i] <= seen[i - 1] + 0.01 end "
         "return rawequal(returned, agent), rawequal(who, agent), seen[1] > 10, seen[#seen] < 0.1, falling, "
         "#seen == calls, near(node:getPosition3D(), 15, 12)",
         "true, true, true, true, true, true, true"},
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

}  // namespace
