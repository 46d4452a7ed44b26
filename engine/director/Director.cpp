#include "engine/director/Director.h"

#include <GL/glew.h>

#include "engine/2d/Node.h"
#include "engine/2d/Transition.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Console.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ViewCoordinates.h"
#include "engine/platform/GLView.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {
Director* s_director = nullptr;

Vec2 viewToGL(const Vec2& point) { return Director::getInstance()->convertToGL(point); }

// Touches and mouse events below this layer read GL coordinates through the
// director, made on first use as everywhere else.
const bool s_viewToGLInstalled = (setViewToGLConversion(&viewToGL), true);
}  // namespace

Director* Director::getInstance() {
    if (!s_director) {
        s_director = new Director();
        s_director->init();
    }
    return s_director;
}

void Director::destroyInstance() {
    if (!s_director) return;
    Director* director = s_director;
    director->purgeDirector();
    s_director = nullptr;
    director->release();
}

Director::Director() = default;

Director::~Director() {
    safeRelease(_runningScene);
    _scenesStack.clear();
    safeRelease(_notificationNode);
    safeRelease(_openGLView);
    safeRelease(_actionManager);
    safeRelease(_eventDispatcher);
    safeRelease(_scheduler);
    safeRelease(_console);
    safeRelease(_textureCache);
    delete _renderer;
}

bool Director::init() {
    if (!_scheduler) _scheduler = new Scheduler();
    if (!_actionManager) _actionManager = new ActionManager();
    if (!_eventDispatcher) _eventDispatcher = new EventDispatcher();
    if (!_console) _console = new Console();
    if (!_textureCache) _textureCache = new TextureCache();
    if (!_renderer) _renderer = new Renderer();
    resetMatrixStack();
    _lastUpdate = std::chrono::steady_clock::now();
    return true;
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene || _nextScene) {
        log("Director::runWithScene: a scene is already running");
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) return;
    _sendCleanupToScene = true;
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_scenesStack.empty()) return;
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

void Director::popToSceneStackLevel(int level) {
    if (level <= 0) {
        end();
        return;
    }
    if (level >= _scenesStack.size()) return;
    while (_scenesStack.size() > level) {
        Scene* top = _scenesStack.back();
        if (top != _runningScene && top->isRunning()) {
            top->onExit();
            top->cleanup();
        }
        _scenesStack.popBack();
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNotificationNode(Node* node) {
    if (node == _notificationNode) return;
    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    safeRelease(_notificationNode);
    _notificationNode = node;
    if (node) {
        node->retain();
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    // A transition exits the scene it replaces and enters the one it leads
    // to itself, over its duration: the director leaves both alone.
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);
    auto* runningTransition = dynamic_cast<TransitionScene*>(_runningScene);
    const bool exitedByTransition =
        nextTransition && _runningScene && nextTransition->getOutScene() == _runningScene;
    const bool enteredByTransition = runningTransition && next && runningTransition->isFinished() &&
                                     runningTransition->getInScene() == next;
    if (_runningScene) {
        if (!exitedByTransition) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
            if (_sendCleanupToScene) _runningScene->cleanup();
        }
        _runningScene->release();
    }
    _runningScene = next;
    if (next) {
        next->retain();
        if (!enteredByTransition) {
            next->onEnter();
            next->onEnterTransitionDidFinish();
        }
    }
}

// ---- main loop ----

void Director::mainLoop() {
    // A script may call mainLoop from inside a frame (a tick handler): the
    // frame in progress is the only one, so the nested call does nothing.
    if (_inMainLoop) return;
    _inMainLoop = true;
    if (_purgeInNextLoop) {
        _purgeInNextLoop = false;
        purgeDirector();
    } else if (_restartRequested) {
        _restartRequested = false;
        _scenesStack.clear();
        _nextScene = nullptr;
        if (_runningScene) {
            _runningScene->onExit();
            _runningScene->cleanup();
            safeRelease(_runningScene);
        }
    } else if (!_invalid) {
        drawScene();
    } else {
        // Posted work from other threads still arrives while not animating.
        _scheduler->runFunctionsPostedToEngineThread();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    _inMainLoop = false;
}

void Director::drawScene() {
    if (_drawingScene) return;  // called by a script from inside this frame
    _drawingScene = true;
    calculateDeltaTime();

    // Held for the frame: a script may replace either service while it runs.
    Scheduler* scheduler = _scheduler;
    ActionManager* actionManager = _actionManager;
    scheduler->retain();
    actionManager->retain();
    if (!_paused) {
        scheduler->update(_deltaTime);
        actionManager->update(_deltaTime);
    } else {
        scheduler->runFunctionsPostedToEngineThread();
    }
    actionManager->release();
    scheduler->release();

    if (_openGLView) _openGLView->pollEvents();

    if (_nextScene) setNextScene();
    if (!_paused && _runningScene) _runningScene->stepPhysics(_deltaTime);

    // The running scene's agents move with the frame's time, before it is
    // drawn; held for the step, as a move callback may replace it.
    if (_runningScene && !_paused) {
        Scene* scene = _runningScene;
        scene->retain();
        scene->stepNavMesh(_deltaTime);
        scene->release();
    }

    if (GLViewImpl::contextCurrent()) {
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    if (_runningScene) _runningScene->visit();
    if (_notificationNode) _notificationNode->visit();
    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The nodes queued their drawing while visited; it runs now, by global Z.
    _renderer->render();
    // Work queued meanwhile waits for the frame after.
    std::vector<std::function<void()>> afterDraw;
    afterDraw.swap(_afterNextDraw);
    for (auto& work : afterDraw) work();

    ++_totalFrames;
    if (_openGLView) _openGLView->swapBuffers();
    _drawingScene = false;
}

void Director::runAfterNextDraw(std::function<void()> work) {
    if (work) _afterNextDraw.push_back(std::move(work));
}

void Director::calculateDeltaTime() {
    auto now = std::chrono::steady_clock::now();
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else {
        _deltaTime = std::chrono::duration<float>(now - _lastUpdate).count();
        if (_deltaTime < 0) _deltaTime = 0;
    }
    _lastUpdate = now;
    if (_deltaTime > 0) {
        _secondsPerFrame = _deltaTime;
        _frameRate = 1.0f / _deltaTime;
    }
}

void Director::end() { _purgeInNextLoop = true; }

void Director::purgeDirector() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        safeRelease(_runningScene);
    }
    _nextScene = nullptr;
    _scenesStack.clear();
    setNotificationNode(nullptr);
    stopAnimation();
    if (_openGLView) _openGLView->end();
    // The engine's end stops its HTTP transfers too, before the scheduler
    // their responses would reach is gone.
    network::HttpClient::destroyInstance();
    _ended = true;
}

void Director::pause() { _paused = true; }

void Director::resume() {
    _paused = false;
    _nextDeltaTimeZero = true;
}

void Director::startAnimation() {
    _invalid = false;
    _nextDeltaTimeZero = true;
    _lastUpdate = std::chrono::steady_clock::now();
}

void Director::stopAnimation() { _invalid = true; }

void Director::setAnimationInterval(double interval) {
    if (interval > 0) _animationInterval = interval;
}

// ---- services ----

void Director::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    scheduler->retain();
    safeRelease(_scheduler);
    _scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager) {
    if (!actionManager || actionManager == _actionManager) return;
    actionManager->retain();
    safeRelease(_actionManager);
    _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher || dispatcher == _eventDispatcher) return;
    dispatcher->retain();
    safeRelease(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) return;
    if (view) view->retain();
    safeRelease(_openGLView);
    _openGLView = view;
}

// ---- sizes and coordinates ----

const Size& Director::getWinSize() const {
    if (_openGLView) {
        const Size& design = _openGLView->getDesignResolutionSize();
        _winSizeInPoints = (design.width > 0 && design.height > 0) ? design : _openGLView->getFrameSize();
    }
    return _winSizeInPoints;
}

Size Director::getWinSizeInPixels() const { return getWinSize() * _contentScaleFactor; }

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor > 0) _contentScaleFactor = scaleFactor;
}

float Director::getZEye() const {
    return getWinSize().height / 1.154700538379252f;  // height / (2 * tan(30 degrees))
}

Vec2 Director::convertToGL(const Vec2& point) const { return Vec2(point.x, getWinSize().height - point.y); }

Vec2 Director::convertToUI(const Vec2& point) const { return Vec2(point.x, getWinSize().height - point.y); }

// ---- matrix stacks ----

std::vector<Mat4>* Director::stackFor(MATRIX_STACK_TYPE type) {
    switch (type) {
        case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
            return &_modelViewStack;
        case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
            return &_projectionStack;
        case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
            return &_textureStack;
    }
    return nullptr;  // a value from a script outside the enumeration
}

const std::vector<Mat4>* Director::stackFor(MATRIX_STACK_TYPE type) const {
    return const_cast<Director*>(this)->stackFor(type);
}

void Director::pushMatrix(MATRIX_STACK_TYPE type) {
    if (auto* s = stackFor(type)) s->push_back(s->back());
}

void Director::popMatrix(MATRIX_STACK_TYPE type) {
    auto* s = stackFor(type);
    if (s && s->size() > 1) s->pop_back();  // the bottom matrix always stays
}

void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) {
    if (auto* s = stackFor(type)) s->back().setIdentity();
}

void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    if (auto* s = stackFor(type)) s->back() = mat;
}

void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) {
    if (auto* s = stackFor(type)) s->back() *= mat;
}

const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const {
    const auto* s = stackFor(type);
    return s ? s->back() : Mat4::IDENTITY;
}

void Director::resetMatrixStack() {
    for (auto* s : {&_modelViewStack, &_projectionStack, &_textureStack}) {
        s->clear();
        s->emplace_back();
    }
}

}  // namespace veng
