// The stage of tests that dispatch touches, mouse events and keys: a
// headless 960x540 view on the director and a scene running on it.
#pragma once

struct lua_State;

namespace veng {
class Director;
class GLViewImpl;
class Scene;
}  // namespace veng

namespace test_support {

// A fixture that takes input derives from it and opens the stage in SetUp.
// The stage ends with the case's director.
class HeadlessStage {
protected:
    // Puts a headless 960x540 view (its design size the same) on the
    // director and runs one frame of a fresh scene, which has entered by
    // then; false when no view could be made.
    bool openStage(const char* title);

    // Gives L the global raise(input): input that reaches the scripts while
    // no call from a script runs, "press" or "release" of the left button on
    // the stage's view (at 100, 40 in the window), or "acceleration" through
    // the director's dispatcher. The stage outlives L's cases.
    void installRaise(lua_State* L);

    veng::Director* director = nullptr;
    veng::GLViewImpl* view = nullptr;
    veng::Scene* scene = nullptr;  // the director's running scene

private:
    static int raise(lua_State* L);
};

}  // namespace test_support
