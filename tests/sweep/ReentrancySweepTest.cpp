// The re-entrancy pass of the sweep: after the full launch, on a headless
// stage, every kind of delivery the engine raises to a script is set up and
// raised with a handler that does one hostile thing to what the engine is
// busy with (reentrancy_sweep.lua holds the table of kinds and the table of
// actions). A handler may raise a Lua error; the engine must not crash, trip
// a sanitizer, leave the Lua stack out of balance or break the rules a node's
// running state follows.
//
// The cases are split into shards, each a test of its own that launches
// afresh.
#include "bindings/app/lua_client_classes.h"
#include "bindings/module_openers.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"
#include "tests/sweep/SweepScript.h"
#include "veltrine/AppDelegate.h"

#include <gtest/gtest.h>

#include <tolua++.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// The sanitizer's runtime is linked only where a sanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SWEEP_HAS_SANITIZER_CALLBACK 1
#endif

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {
// Its own namespace: the sweep's programs may build as one unit.
namespace reentrancy {

constexpr int kReentrancyShards = 8;
constexpr float kStageHeight = 540;

veng::GLView* stageView() { return veng::Director::getInstance()->getOpenGLView(); }

std::vector<std::string>& reentrancyFaults() {
    static std::vector<std::string> list;
    return list;
}

// probe.frame(): one frame of the director's main loop.
int probeFrame(lua_State*) {
    veng::Director::getInstance()->mainLoop();
    return 0;
}

// probe.step(dt): one step of the director's scheduler, actions included.
int probeStep(lua_State* L) {
    veng::Director::getInstance()->getScheduler()->update(static_cast<float>(luaL_optnumber(L, 1, 1.0 / 60)));
    return 0;
}

// probe.press(x, y, down): the left button at scene point (x, y), as the
// window reports it: a touch and a mouse event.
int probePress(lua_State* L) {
    if (veng::GLView* view = stageView())
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, lua_toboolean(L, 3) != 0,
                                static_cast<float>(luaL_checknumber(L, 1)),
                                kStageHeight - static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

// probe.move(x, y): the cursor to scene point (x, y).
int probeMove(lua_State* L) {
    if (veng::GLView* view = stageView())
        view->handleMouseMove(static_cast<float>(luaL_checknumber(L, 1)),
                              kStageHeight - static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

// probe.scroll(dx, dy): the mouse wheel.
int probeScroll(lua_State* L) {
    if (veng::GLView* view = stageView())
        view->handleMouseScroll(static_cast<float>(luaL_checknumber(L, 1)),
                                static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

// probe.key(code, down): a key as the window reports it.
int probeKey(lua_State* L) {
    if (veng::GLView* view = stageView())
        view->handleKey(static_cast<int>(luaL_checkinteger(L, 1)), lua_toboolean(L, 2) != 0);
    return 0;
}

// probe.type(codepoint): a character typed.
int probeType(lua_State* L) {
    if (veng::GLView* view = stageView()) view->handleChar(static_cast<unsigned>(luaL_checkinteger(L, 1)));
    return 0;
}

// probe.accelerate(): an accelerometer reading.
int probeAccelerate(lua_State*) {
    veng::Acceleration reading;
    reading.x = 0.5;
    reading.y = -0.5;
    reading.z = 1;
    veng::EventAcceleration event(reading);
    veng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    return 0;
}

// probe.animate(armature): gives the armature a movement "walk" of six
// frames whose bone "arm" raises the frame event "step" at frame 2.
int probeAnimate(lua_State* L) {
    auto* object = static_cast<veng::Ref*>(tolua_tousertype(L, 1, nullptr));
    auto* armature = dynamic_cast<veng::Armature*>(object);
    if (!armature || !armature->getAnimation()) return luaL_error(L, "no armature");
    auto* data = veng::AnimationData::create();
    auto* movement = veng::MovementData::create();
    movement->name = "walk";
    movement->duration = 6;
    movement->loop = true;
    auto* track = veng::MovementBoneData::create();
    track->name = "arm";
    auto* frame = veng::FrameData::create();
    frame->frameID = 2;
    frame->strEvent = "step";
    track->addFrameData(frame);
    movement->addMovementBoneData(track);
    data->addMovement(movement);
    armature->getAnimation()->setAnimationData(data);
    return 0;
}

// probe.home(): back to the root scene alone, whatever a case left of the
// director's scene stack, with the frames that take it there.
int probeHome(lua_State*) {
    veng::Director* director = veng::Director::getInstance();
    director->popToSceneStackLevel(1);
    director->mainLoop();
    director->mainLoop();
    return 0;
}

// probe.wait(ms): time for a loopback answer to arrive.
int probeWait(lua_State* L) {
    std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
    return 0;
}

// probe.clock(): seconds on a monotonic clock, for waits with a deadline.
int probeClock(lua_State* L) {
    lua_pushnumber(
        L, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    return 1;
}

// The case running, named in the report of a crash.
char g_case[256] = "";

void nameTheCase() {
    const char prefix[] = "re-entrancy sweep: crashed in case ";
    (void)!::write(2, prefix, sizeof prefix - 1);
    (void)!::write(2, g_case, std::strlen(g_case));
    (void)!::write(2, "\n", 1);
}

extern "C" void onFatalSignal(int signal) {
    nameTheCase();
    std::raise(signal);  // the handler is reset: the default ends the process
}

// probe.begin(label): the case that runs from now on.
int probeBegin(lua_State* L) {
    std::snprintf(g_case, sizeof g_case, "%s", luaL_checkstring(L, 1));
    return 0;
}

// probe.fault(text): notes what the pass found wrong besides a crash.
int probeFault(lua_State* L) {
    reentrancyFaults().emplace_back(luaL_checkstring(L, 1));
    return 0;
}

void pushReentrancyProbe(lua_State* L) {
    const luaL_Reg functions[] = {{"frame", probeFrame},     {"step", probeStep},
                                  {"press", probePress},     {"move", probeMove},
                                  {"scroll", probeScroll},   {"key", probeKey},
                                  {"type", probeType},       {"accelerate", probeAccelerate},
                                  {"animate", probeAnimate}, {"home", probeHome},
                                  {"wait", probeWait},       {"clock", probeClock},
                                  {"begin", probeBegin},     {"fault", probeFault},
                                  {nullptr, nullptr}};
    lua_newtable(L);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
}

class ReentrancySweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        _work.write("platform/main.lua", "return 0\n");
        const std::filesystem::path fixtures =
            std::string(VELTRINE_SOURCE_DIR) + "/tests/bindings/fixtures/spine";
        std::filesystem::create_directories(_work.path() + "/spine");
        for (const char* name : {"hero.json", "hero.atlas"})
            std::filesystem::copy_file(fixtures / name, _work.path() + "/spine/" + name);
        ASSERT_EQ(::chdir(_work.path().c_str()), 0);
        ::setenv("VELTRINE_HEADLESS", "1", 1);
        test_support::useWorkDirectory(_work.path());
    }
    void TearDown() override { ::chdir("/"); }
    test_support::TempDir _work;
};

TEST_P(ReentrancySweep, EveryDeliveryKindSurvivesHostileHandlers) {
    LuaStack::setStateOpeners({std::begin(bindings::kStateOpeners), std::end(bindings::kStateOpeners)});
    AppDelegate::setRegistrations({std::begin(bindings::kLaunchOpeners), std::end(bindings::kLaunchOpeners)},
                                  {std::begin(bindings::kClientClasses), std::end(bindings::kClientClasses)});
    auto* delegate = new AppDelegate();
    ASSERT_TRUE(delegate->launch());

    // The stage: a headless view of the window's size and a root scene the
    // cases push their own scenes over.
    veng::Director* director = veng::Director::getInstance();
    auto* view = veng::GLViewImpl::createWithRect("reentrancy", veng::Rect(0, 0, 960, kStageHeight), 1.0f);
    ASSERT_NE(nullptr, view);
    view->setDesignResolutionSize(960, kStageHeight, veng::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    director->runWithScene(veng::Scene::create());
    director->mainLoop();

    // A crash names the case it happened in.
#ifdef SWEEP_HAS_SANITIZER_CALLBACK
    __sanitizer_set_death_callback(nameTheCase);
#endif
    // On a stack of its own: a stack overflow is one of the crashes.
    static std::vector<char> signalStack(1 << 16);
    stack_t alternate{};
    alternate.ss_sp = signalStack.data();
    alternate.ss_size = signalStack.size();
    ::sigaltstack(&alternate, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    fatal.sa_flags = SA_ONSTACK | SA_RESETHAND;
    ::sigaction(SIGSEGV, &fatal, nullptr);
    ::sigaction(SIGBUS, &fatal, nullptr);
    ::sigaction(SIGABRT, &fatal, nullptr);

    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int top = lua_gettop(L);
    int status = 0, cases = 0;
    std::string message;
    {
        // The handlers' own errors are expected; their reports go nowhere.
        const sweep::SilencedStdout silenced;
        status = sweep::runSweepScript(L, "reentrancy_sweep.lua", pushReentrancyProbe, GetParam(),
                                       kReentrancyShards, 1, message);
        if (status == 0) {
            cases = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        }
    }
    ASSERT_EQ(status, 0) << message;
    std::printf("re-entrancy sweep: %d cases in this shard\n", cases);
    EXPECT_GT(cases, 0);
    EXPECT_EQ(lua_gettop(L), top);
    // Every call into Lua the hostile handlers started has returned.
    EXPECT_EQ(LuaStack::callDepth(), 0);
    for (const std::string& fault : reentrancyFaults()) ADD_FAILURE() << fault;

    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGBUS, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    g_case[0] = '\0';
    director->setOpenGLView(nullptr);
    LuaEngine::destroyInstance();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    delete delegate;
}

INSTANTIATE_TEST_SUITE_P(Shards, ReentrancySweep, ::testing::Range(0, kReentrancyShards));

}  // namespace reentrancy
}  // namespace
