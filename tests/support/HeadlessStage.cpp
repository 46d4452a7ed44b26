#include "tests/support/HeadlessStage.h"

#include <cstdlib>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"

namespace test_support {

bool HeadlessStage::openStage(const char* title) {
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    director = veng::Director::getInstance();
    view = veng::GLViewImpl::createWithRect(title, veng::Rect(0, 0, 960, 540), 1.0f);
    if (!view) return false;
    view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    scene = veng::Scene::create();
    director->runWithScene(scene);
    director->mainLoop();
    return scene->isRunning();
}

}  // namespace test_support
