#include "engine/director/Director.h"

#include <GL/glew.h>

#include "engine/2d/Node.h"
#include "engine/2d/Transition.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Console.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/ScopedValue.h"
#include "engine/base/Scheduler.h"
#include "engine/base/StepPass.h"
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
    _runningScene.reset();
    _nextScene.reset();
    _scenesStack.clear();
    _notificationNode.reset();
    _openGLView.reset();
    _actionManager.reset();
    _eventDispatcher.reset();
    _scheduler.reset();
    _console.reset();
    _textureCache.reset();
    delete _renderer;
}

bool Director::init() {
    // Each made with the count of one that the holder takes over.
    if (!_scheduler) _scheduler = RefPtr<Scheduler>::adopt(new Scheduler());
    if (!_actionManager) _actionManager = RefPtr<ActionManager>::adopt(new ActionManager());
    if (!_eventDispatcher) _eventDispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    if (!_console) _console = RefPtr<Console>::adopt(new Console());
    if (!_textureCache) _textureCache = RefPtr<TextureCache>::adopt(new TextureCache());
    if (!_renderer) _renderer = new Renderer();
    resetMatrixStack();
    _lastUpdate = std::chrono::steady_clock::now();
    return true;
}

// ---- scenes ----
//
// Node handlers run inside these steps (a scene's exit, enter and cleanup)
// and may call any of them again: each step keeps what it still touches held
// by a reference of its own. Every stack call leaves _nextScene naming the
// stack's top (none once the stack is empty and the end is on its way): the
// scene the next switch goes to.

bool Director::refusesOnStack(Scene* scene) const {
    // A transition runs once, from one place: each transition of the chain
    // that would come on the stack has not run, and is not on it already
    // (in a place of its own or in another's chain). The chain is bounded
    // as it is made (TransitionScene::kMostChainedTransitions).
    for (Scene* link = scene; link; link = TransitionScene::incomingSceneOf(link)) {
        auto* transition = dynamic_cast<TransitionScene*>(link);
        if (!transition) break;
        if (transition->hasRun()) {
            log("Director: a transition runs once; it is not put on the scene stack again");
            return true;
        }
        if (keepsScene(transition)) {
            log("Director: a transition is on the scene stack already; it is not put on it twice");
            return true;
        }
    }
    return false;
}

void Director::oweCleanupOnStack(Scene* scene) {
    // On the stack, a scene hears its cleanup when it leaves, run or not;
    // the incoming scenes of a transition are on it with the transition.
    for (Scene* link = scene; link; link = TransitionScene::incomingSceneOf(link)) link->oweCleanup();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene || _nextScene) {
        log("Director::runWithScene: a scene is already running");
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene || refusesOnStack(scene)) return;
    pushOnStack(scene);
}

void Director::pushOnStack(Scene* scene) {
    if (_purging) {
        log("Director: the director is ending; no scene goes on its stack");
        return;
    }
    oweCleanupOnStack(scene);
    _scenesStack.pushBack(scene);
    _nextScene.reset(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene && !_nextScene) {
        runWithScene(scene);
        return;
    }
    if ((!_scenesStack.empty() && scene == _scenesStack.back()) || refusesOnStack(scene)) return;
    // The stack is empty once the last scene was popped (the end is on its
    // way); the scene still goes on it, so that it is held like the others.
    RefPtr<Scene> replaced;
    if (!_scenesStack.empty()) {
        replaced.reset(_scenesStack.back());
        _scenesStack.popBack();
    }
    pushOnStack(scene);
    if (replaced) sendOffScene(replaced.get());
}

void Director::popScene() {
    if (_scenesStack.empty()) return;
    const RefPtr<Scene> popped(_scenesStack.back());
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        _nextScene.reset();
        end();
    } else {
        _nextScene.reset(_scenesStack.back());
    }
    sendOffScene(popped.get());
}

void Director::popToSceneStackLevel(int level) {
    if (level <= 0) {
        end();
        return;
    }
    if (level >= _scenesStack.size()) return;
    // Off the stack first, held here: the exits below run handlers, which
    // may change the stack again (their requests come after this one).
    Vector<Scene*> popped;
    while (_scenesStack.size() > level) {
        popped.pushBack(_scenesStack.back());
        _scenesStack.popBack();
    }
    _nextScene.reset(_scenesStack.back());
    for (Scene* scene : popped) sendOffScene(scene);
}

bool Director::handOver(TransitionScene* transition, Scene* scene) {
    for (ssize_t i = _scenesStack.size() - 1; i >= 0; --i) {
        if (_scenesStack.at(i) != transition) continue;
        // Held: the stack's reference to the transition goes with its place.
        const RefPtr<Scene> held(transition);
        scene->oweCleanup();
        _scenesStack.replace(i, scene);
        if (i == _scenesStack.size() - 1) _nextScene.reset(scene);
        return true;
    }
    return false;
}

bool Director::keepsScene(const Scene* scene) const {
    for (Scene* kept : _scenesStack)
        for (const Scene* link = kept; link; link = TransitionScene::incomingSceneOf(link))
            if (link == scene) return true;
    return false;
}

bool Director::isSendCleanupToScene() const { return _runningScene && !keepsScene(_runningScene.get()); }

void Director::sendOffScene(Scene* scene) {
    // Still on the stack (it was there twice, or a handler put it back):
    // it stays. The running scene leaves at the switch. Any other leaves
    // now: covered or never run, it is only cleaned up; on the stage as a
    // transition's scene, it exits first, with no exit transition of its
    // own (the transition's is the one that runs).
    if (scene == _runningScene.get() || keepsScene(scene)) return;
    takeOffStage(scene, false);
}

void Director::takeOffStage(Scene* scene, bool startExitTransition) {
    const RefPtr<Scene> held(scene);
    // False when a handler put it back on the stage: it stays there.
    if (!scene->leaveStage(false, startExitTransition)) return;
    if (!keepsScene(scene)) scene->cleanup();
}

void Director::setNotificationNode(Node* node) {
    if (node == _notificationNode.get()) return;
    // The new node is in place before any handler runs: a handler that sets
    // another one finds this one, and the one it replaces is held here.
    RefPtr<Node> previous = std::move(_notificationNode);
    _notificationNode.reset(node);
    if (previous) previous->leaveStage(true, false);
    if (node && _notificationNode.get() == node && !node->isRunning()) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

void Director::setNextScene() {
    // Both scenes are held for the switch: the handlers of the exit and the
    // enter may pop, push or replace, which can drop the stack's reference.
    RefPtr<Scene> next = std::move(_nextScene);
    RefPtr<Scene> previous = _runningScene;
    // Back to the scene that runs (pushed and popped before a switch): it
    // stays on the stack and on the stage.
    if (next == previous) return;
    // A transition takes the scene it replaces off the stage itself, as it
    // ends: the director leaves that scene alone.
    auto* nextTransition = dynamic_cast<TransitionScene*>(next.get());
    const bool exitedByTransition =
        nextTransition && previous && nextTransition->getOutScene() == previous.get();
    if (previous && !exitedByTransition) {
        const ScopedValue<Scene*> entering(_sceneEntering, next.get());
        takeOffStage(previous.get(), true);
    }
    // A handler of that exit took the scene this switch went to off the
    // stack: the switch goes straight to the scene asked for instead. A
    // request that left it there (a push) is the next switch.
    if (next && !keepsScene(next.get())) next = std::move(_nextScene);
    _runningScene = next;
    // The incoming scene of a transition that handed over runs already.
    if (next && !next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::clearScenes() {
    // Off the stack first, held here: the handlers of the exits below may
    // ask for other scenes, and the caller decides what becomes of them.
    Vector<Scene*> stack = std::move(_scenesStack);
    _nextScene.reset();
    RefPtr<Scene> running = _runningScene;
    if (running) takeOffStage(running.get(), false);
    _runningScene.reset();
    // The covered scenes heard their exit when they were covered.
    for (ssize_t i = stack.size() - 1; i >= 0; --i)
        if (stack.at(i) != running.get()) takeOffStage(stack.at(i), false);
}

// ---- main loop ----

void Director::mainLoop() {
    // A script may call mainLoop from inside a frame (a tick handler): the
    // frame in progress is the only one, so the nested call does nothing.
    if (_inMainLoop || _endingScenes) return;
    const ScopedValue<bool> inMainLoop(_inMainLoop, true);
    if (_purgeInNextLoop) {
        _purgeInNextLoop = false;
        purgeDirector();
    } else if (_restartRequested) {
        // What the exit handlers ask for is the first scene after the restart.
        _restartRequested = false;
        const ScopedValue<bool> ending(_endingScenes, true);
        clearScenes();
    } else if (!_invalid) {
        drawScene();
    } else {
        // Posted work from other threads still arrives while not animating;
        // held, as in drawScene. The window's events are read too: a
        // minimised window's restore (which starts the animation again) and
        // its close come only from them.
        RefPtr<Scheduler>(_scheduler)->runFunctionsPostedToEngineThread();
        if (_openGLView) RefPtr<GLView>(_openGLView)->pollEvents();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    // After the drain: a node that only its debt holds is told now, and goes.
    Node::tellOwedEvents();
}

void Director::mainLoopWithFrameTime(float seconds) {
    const ScopedValue<float> chosen(_chosenFrameTime, seconds < 0 ? 0 : seconds);
    mainLoop();
}

void Director::drawScene() {
    // Called by a script from inside this frame, or while the scenes end.
    if (_drawingScene || _endingScenes) return;
    const ScopedValue<bool> drawing(_drawingScene, true);
    calculateDeltaTime();

    // Held for the frame: a script may replace either service while it runs.
    const RefPtr<Scheduler> scheduler = _scheduler;
    const RefPtr<ActionManager> actionManager = _actionManager;
    if (!_paused) {
        // One update: what a step starts waits for the next frame. The
        // actions step first, so updates and scheduled functions read this
        // frame's positions; all of them with the time scale's time.
        const StepPass::Frame steps;
        scheduler->runFunctionsPostedToEngineThread();
        actionManager->update(scheduler->scaled(_deltaTime));
        scheduler->stepCallbacks(_deltaTime);
    } else {
        scheduler->runFunctionsPostedToEngineThread();
    }

    // Held for the window's events: a handler may set another view.
    if (_openGLView) RefPtr<GLView>(_openGLView)->pollEvents();

    if (_nextScene) setNextScene();

    // The running scene's bodies and agents move with the frame's time,
    // before it is drawn; held for the steps, whose contact and move
    // callbacks run scripts.
    if (_runningScene && !_paused) {
        RefPtr<Scene> scene = _runningScene;
        scene->stepPhysics(_deltaTime);
        scene->stepNavMesh(_deltaTime);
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
}

void Director::runAfterNextDraw(std::function<void()> work) {
    if (work) _afterNextDraw.push_back(std::move(work));
}

void Director::calculateDeltaTime() {
    auto now = std::chrono::steady_clock::now();
    if (_nextDeltaTimeZero) {
        _deltaTime = 0;
        _nextDeltaTimeZero = false;
    } else if (_chosenFrameTime >= 0) {
        _deltaTime = _chosenFrameTime;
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
    // No frame runs from the handlers of these exits, and no scene they push
    // or put in place joins the stack being let go.
    {
        const ScopedValue<bool> ending(_endingScenes, true);
        const ScopedValue<bool> purging(_purging, true);
        clearScenes();
        setNotificationNode(nullptr);
        _nextScene.reset();
        _scenesStack.clear();
        // Nothing tells them after the director's end.
        Node::tellOwedEvents(true);
    }
    stopAnimation();
    if (_openGLView) _openGLView->end();
    // The engine's end stops its HTTP transfers too, before the scheduler
    // their responses would reach is gone.
    network::HttpClient::destroyInstance();
    _ended = true;
}

void Director::pause() {
    if (_paused) return;
    _paused = true;
    _scriptInterval = _animationInterval;
    _animationInterval = kPausedInterval;
}

void Director::resume() {
    if (_paused) _animationInterval = _scriptInterval;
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
    if (!(interval > 0)) return;
    // While paused the draw rate stays; the script's interval waits for the resume.
    (_paused ? _scriptInterval : _animationInterval) = interval;
}

// ---- services ----

void Director::setScheduler(Scheduler* scheduler) {
    if (scheduler) _scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager) {
    if (actionManager) _actionManager = actionManager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher) _eventDispatcher = dispatcher;
}

void Director::setOpenGLView(GLView* view) { _openGLView = view; }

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
