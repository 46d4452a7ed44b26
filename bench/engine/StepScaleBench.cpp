// How the engine's steps scale: each row times the same work at 10,000 and
// then at 100,000 items in one run, on the real director and script host,
// and prints
//     <row>: <ratio> by time; <measured> / <baseline> (aim <= 1.3)
// where ratio = (time per item at 100,000) / (time per item at 10,000, the
// baseline): 1 when the work costs the same per item at any size.
//
// - action-scale: actions (a Sequence of a short move and a CallFunc, made
//   beforehand) started on nodes of the running scene, and the updates that
//   finish them all;
// - remove-self-scale: the one update in which every node of the scene is
//   removed (and freed) by its RemoveSelf;
// - schedule-scale: one frame in which a script function schedules script
//   functions and unschedules them all again;
// - listener-death-scale: nodes each owning a touch listener on the
//   director's dispatcher, released together;
// - tag-scale: actions started with tags 1..N on one node, then found and
//   stopped by tag, last first;
// - manager-death-scale: 1,000 node deaths, each node with an action, while
//   N other action managers are alive (each running an action on a node of
//   its own): the time per death with 100,000 managers over the time per
//   death with 10,000;
// - listener-remove-scale: one node with N touch listeners on the
//   director's dispatcher, the listeners removed (and freed) one by one,
//   first first;
// - manager-start-scale: N action managers each starting an action on one
//   node;
// - batch-leave-scale: N sprites of a sprite batch on the running scene
//   removed from it one by one, first first.
//
// Times are CPU time, so time other processes take on a shared machine does
// not count; rounds of the two sizes alternate, so a busy spell does not
// fall on one side alone, and the best of each counts. What a round makes
// beforehand (in Lua) is not timed. Usage: bench_step_scale [ROW...].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/EventListener.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

namespace {

lua_State* L = nullptr;

// The process's CPU time: on a machine shared with other work, what the
// work itself took.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void runLua(const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "bench_step_scale: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

double luaNumber(const char* expression) {
    runLua(std::string("_G.__answer = ") + expression);
    lua_getglobal(L, "__answer");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// One row: set-up (not timed), the timed work, and a check that it was done.
struct Row {
    const char* name;
    const char* what;                    // what one item is, for the printed line
    const char* setUp;                   // Lua, with N the number of items; or
    std::function<void(int)> makeItems;  // the same made by the engine alone
    std::function<void()> work;
    std::function<bool()> done;  // whether the work was done
    // What the time is divided by: the items, unless the work is a fixed
    // count of something done among them.
    int timedCount = 0;
};

// What the rows made by the engine alone keep between set-up and tidying.
struct EngineItems {
    std::vector<veng::Node*> nodes;
    std::vector<veng::Action*> actions;
    std::vector<veng::ActionManager*> managers;
    std::vector<veng::EventListener*> listeners;  // not retained: the dispatcher holds them

    void releaseAll() {
        for (veng::ActionManager* manager : managers) manager->release();
        for (veng::Node* node : nodes) node->release();
        for (veng::Action* action : actions) action->release();
        nodes.clear();
        actions.clear();
        managers.clear();
        listeners.clear();
    }
};
EngineItems s_items;

// A node made by the engine, retained once by s_items.
veng::Node* keptNode(veng::Node* node = new veng::Node()) {
    s_items.nodes.push_back(node);
    return node;
}

// A touch listener that claims every touch.
veng::EventListenerTouchOneByOne* touchListener() {
    auto* listener = veng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](veng::Touch*, veng::Event*) { return true; };
    return listener;
}

constexpr int kDeaths = 1000;

const char* const kPrelude =
    "local director = cc.Director:getInstance()\n"
    "scene = director:getRunningScene()\n"
    "am = director:getActionManager()\n"
    "scheduler = director:getScheduler()\n";

void tidyUp() {
    s_items.releaseAll();
    runLua(
        "scene:removeAllChildren() am:removeAllActions() "
        "for _, a in ipairs(actions or {}) do a:release() end "
        "nodes, actions, work, finished = nil, nil, nil, nil collectgarbage() collectgarbage()");
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
}

double timeOnce(const Row& row, int items) {
    runLua(std::string(kPrelude) + "N = " + std::to_string(items) + "\n" + (row.setUp ? row.setUp : ""));
    if (row.makeItems) row.makeItems(items);
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    const double start = cpuSeconds();
    row.work();
    const double seconds = (cpuSeconds() - start) / (row.timedCount ? row.timedCount : items);
    if (!row.done()) {
        std::fprintf(stderr, "bench_step_scale: %s: the work was not done\n", row.name);
        std::exit(1);
    }
    tidyUp();
    return seconds;
}

std::vector<Row> rows() {
    veng::Director* director = veng::Director::getInstance();
    return {
        {"action-scale",
         "actions (a Sequence of a short move and a CallFunc) started on nodes of the running scene and "
         "finished",
         "nodes, actions = {}, {} finished = 0\n"
         "local function done() finished = finished + 1 end\n"
         "for i = 1, N do\n"
         "  local n = cc.Node:create() scene:addChild(n) nodes[i] = n\n"
         "  actions[i] = cc.Sequence:create({cc.MoveBy:create(0.01, {x = 1, y = 0}), "
         "cc.CallFunc:create(done)})\n"
         "  actions[i]:retain()\n"
         "end\n"
         "function work() for i = 1, N do nodes[i]:runAction(actions[i]) end end\n",
         nullptr,
         [director] {
             runLua("work()");
             director->getActionManager()->update(0);  // each action's first step starts its clock
             director->getActionManager()->update(0.02f);
         },
         [director] {
             return luaNumber("finished == N and 1 or 0") == 1 &&
                    director->getActionManager()->getNumberOfRunningActions() == 0;
         }},
        {"remove-self-scale",
         "nodes of the running scene (made by the engine) removed and freed by their RemoveSelf in one "
         "update",
         nullptr,
         // Made by the engine alone: when the script host knows the nodes,
         // what it does as each dies (forgetting its userdata) comes on top.
         [director](int items) {
             veng::Scene* scene = director->getRunningScene();
             for (int i = 0; i < items; ++i) {
                 auto* node = new veng::Node();
                 scene->addChild(node);
                 node->runAction(veng::RemoveSelf::create());
                 node->release();  // the scene's is the last reference
             }
         },
         [director] { director->getActionManager()->update(0); },
         [director] {
             return luaNumber("scene:getChildrenCount()") == 0 &&
                    director->getActionManager()->getNumberOfRunningActions() == 0;
         }},
        {"schedule-scale", "script functions scheduled and unscheduled again in one frame",
         "finished = 0\n"
         "local function tick() end\n"
         "local ids = {}\n"
         "local entry\n"
         "entry = scheduler:scheduleScriptFunc(function()\n"
         "  scheduler:unscheduleScriptEntry(entry)\n"
         "  for i = 1, N do ids[i] = scheduler:scheduleScriptFunc(tick, 0, false) end\n"
         "  for i = 1, N do scheduler:unscheduleScriptEntry(ids[i]) end\n"
         "  finished = 1\n"
         "end, 0, false)\n",
         nullptr,
         [director] {
             director->getScheduler()->update(0);  // the entry's first call starts its clock
             director->getScheduler()->update(0);
         },
         [] { return luaNumber("finished") == 1; }},
        {"listener-death-scale", "nodes (made by the engine) each owning a touch listener, released together",
         nullptr,
         [director](int items) {
             for (int i = 0; i < items; ++i)
                 director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener(),
                                                                                        keptNode());
         },
         [] { s_items.releaseAll(); },
         [director] { return director->getEventDispatcher()->listenerCount() == 0; }},
        {"tag-scale", "actions started with tags 1..N on one node, then found and stopped by tag, last first",
         nullptr,
         [director](int items) {
             director->getRunningScene()->addChild(keptNode());
             for (int i = 1; i <= items; ++i) {
                 veng::Action* action = veng::DelayTime::create(10);
                 action->setTag(i);
                 action->retain();
                 s_items.actions.push_back(action);
             }
         },
         [director] {
             veng::Node* node = s_items.nodes.front();
             veng::ActionManager* manager = director->getActionManager();
             for (veng::Action* action : s_items.actions) node->runAction(action);
             for (int tag = static_cast<int>(s_items.actions.size()); tag >= 1; --tag)
                 if (manager->getActionByTag(tag, node)) node->stopActionByTag(tag);
         },
         [] { return s_items.nodes.front()->getNumberOfRunningActions() == 0; }},
        {"manager-death-scale",
         "action managers alive (each running an action on a node of its own) while 1,000 nodes with an "
         "action die; per death",
         nullptr,
         [](int items) {
             for (int i = 0; i < items; ++i) {
                 auto* manager = new veng::ActionManager();
                 s_items.managers.push_back(manager);
                 manager->addAction(veng::DelayTime::create(10), keptNode(), false);
             }
             for (int i = 0; i < kDeaths; ++i) keptNode()->runAction(veng::DelayTime::create(10));
         },
         [] {
             // The last nodes made are the ones that die.
             for (int i = 0; i < kDeaths; ++i) {
                 s_items.nodes.back()->release();
                 s_items.nodes.pop_back();
             }
         },
         [director] { return director->getActionManager()->getNumberOfRunningActions() == 0; }, kDeaths},
        {"listener-remove-scale",
         "touch listeners of one node (made by the engine) removed and freed one by one, first first",
         nullptr,
         [director](int items) {
             veng::Node* node = keptNode();
             for (int i = 0; i < items; ++i) {
                 veng::EventListenerTouchOneByOne* listener = touchListener();
                 s_items.listeners.push_back(listener);
                 director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
             }
         },
         [director] {
             for (veng::EventListener* listener : s_items.listeners)
                 director->getEventDispatcher()->removeEventListener(listener);
         },
         [director] { return director->getEventDispatcher()->listenerCount() == 0; }},
        {"manager-start-scale", "action managers (made by the engine) each starting an action on one node",
         nullptr,
         [](int items) {
             keptNode();
             for (int i = 0; i < items; ++i) {
                 s_items.managers.push_back(new veng::ActionManager());
                 veng::Action* action = veng::DelayTime::create(10);
                 action->retain();
                 s_items.actions.push_back(action);
             }
         },
         [] {
             veng::Node* node = s_items.nodes.front();
             for (size_t i = 0; i < s_items.managers.size(); ++i)
                 s_items.managers[i]->addAction(s_items.actions[i], node, false);
         },
         [] {
             veng::Node* node = s_items.nodes.front();
             return s_items.managers.front()->getNumberOfRunningActionsInTarget(node) == 1 &&
                    s_items.managers.back()->getNumberOfRunningActionsInTarget(node) == 1;
         }},
        {"batch-leave-scale",
         "sprites (made by the engine) of a sprite batch on the running scene removed from it one by one, "
         "first first",
         nullptr,
         [director](int items) {
             auto* batch = static_cast<veng::SpriteBatchNode*>(keptNode(veng::SpriteBatchNode::create()));
             batch->retain();
             director->getRunningScene()->addChild(batch);
             for (int i = 0; i < items; ++i) {
                 auto* sprite = static_cast<veng::Sprite*>(keptNode(veng::Sprite::create()));
                 sprite->retain();
                 batch->addChild(sprite);
                 batch->appendChild(sprite);
             }
         },
         [] {
             for (size_t i = 1; i < s_items.nodes.size(); ++i) s_items.nodes[i]->removeFromParent();
         },
         [] {
             auto* batch = static_cast<veng::SpriteBatchNode*>(s_items.nodes.front());
             return batch->getChildrenCount() == 0 && batch->getDescendants().empty() &&
                    s_items.nodes.back()->getParent() == nullptr;
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    LuaEngine* engine = LuaEngine::instance();
    veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->luaStack()->luaState();
    veng::Director* director = veng::Director::getInstance();
    director->runWithScene(veng::Scene::create());
    director->mainLoop();

    constexpr int kBaselineItems = 10000, kMeasuredItems = 100000, kRounds = 5;
    const std::vector<std::string> wanted(argv + 1, argv + argc);
    for (const Row& row : rows()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end()) continue;
        timeOnce(row, kBaselineItems);  // warm-up
        double baseline = 1e30, measured = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            baseline = std::min(baseline, timeOnce(row, kBaselineItems));
            measured = std::min(measured, timeOnce(row, kMeasuredItems));
        }
        std::printf(
            "%s: %.2f by time; %d %s (%.0f ns per item) / the same with %d, the baseline (%.0f ns per "
            "item) (aim <= 1.3)\n",
            row.name, measured / baseline, kMeasuredItems, row.what, measured * 1e9, kBaselineItems,
            baseline * 1e9);
        std::fflush(stdout);
    }
    return 0;
}
