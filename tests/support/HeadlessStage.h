// A stage for tests that dispatch touches, mouse events and keys: a headless
// 960x540 view on the director and a scene running on it.
#pragma once

namespace veng {
class GLViewImpl;
class Scene;
}  // namespace veng

namespace test_support {

struct HeadlessStage {
    veng::GLViewImpl* view = nullptr;  // null when none could be made
    veng::Scene* scene = nullptr;      // the director's running scene
};

// Puts a headless 960x540 view (its design size the same) on the director
// and runs one frame of a fresh scene, which has entered by then.
HeadlessStage openHeadlessStage(const char* title);

}  // namespace test_support
