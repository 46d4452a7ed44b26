#include "tests/support/HeadlessStage.h"

#include <cstdlib>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"

namespace test_support {

HeadlessStage openHeadlessStage(const char* title) {
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    veng::GLViewImpl* view = veng::GLViewImpl::createWithRect(title, veng::Rect(0, 0, 960, 540), 1.0f);
    if (!view) return {};
    view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
    veng::Director* director = veng::Director::getInstance();
    director->setOpenGLView(view);
    veng::Scene* scene = veng::Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    return {view, scene};
}

}  // namespace test_support
