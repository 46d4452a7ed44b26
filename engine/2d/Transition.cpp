#include "engine/2d/Transition.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/IntervalActions.h"
#include "engine/director/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"

namespace veng {

namespace {

const char* const kStepKey = "TransitionScene::step";

// A transition of class T made by `init`, autoreleased; null when the
// initialiser refuses.
template <class T, class Init>
T* makeTransition(Init&& init) {
    return autoreleasedIfInitialised(new (std::nothrow) T(), init);
}

}  // namespace

// ---- TransitionScene ----

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return makeTransition<TransitionScene>(
        [&](TransitionScene* t) { return t->initWithDuration(duration, scene); });
}

Scene* TransitionScene::incomingSceneOf(const Scene* scene) {
    auto* transition = dynamic_cast<const TransitionScene*>(scene);
    return transition ? transition->_inScene : nullptr;
}

bool TransitionScene::isTransition(const Scene* scene) { return dynamic_cast<const TransitionScene*>(scene); }

// The scenes it carries are let go after it, with the node's (Node::~Node).
TransitionScene::~TransitionScene() { releaseInput(); }

void TransitionScene::holdInput() {
    if (_inputHeld) return;
    _inputHeld = getEventDispatcher();
    if (_inputHeld) _inputHeld->suspendInput();
}

void TransitionScene::releaseInput() {
    if (!_inputHeld) return;
    const RefPtr<EventDispatcher> dispatcher = std::move(_inputHeld);
    dispatcher->resumeInput();
}

void TransitionScene::carryScene(RefPtr<Scene>& slot, Scene* scene) {
    if (scene == slot.get()) return;
    // Carried before the former one is let go, which may free it.
    if (scene) carry(scene);
    Scene* const former = slot.get();
    slot = scene;
    if (former) stopCarrying(former);
}

int TransitionScene::chainAbove() const {
    // The transitions carrying this one as their incoming scene, and so on
    // up: each has one incoming scene, so no two of these chains meet.
    int longest = 0;
    std::vector<std::pair<const TransitionScene*, int>> up{{this, 1}};
    while (!up.empty()) {
        const auto [transition, chained] = up.back();
        up.pop_back();
        longest = std::max(longest, chained);
        for (Node* carrier : transition->_carriedBy) {
            auto* above = dynamic_cast<const TransitionScene*>(carrier);
            if (above && above->_inScene.get() == transition) up.emplace_back(above, chained + 1);
        }
    }
    return longest;
}

int TransitionScene::chainBelow(const Scene* scene) {
    int chained = 0;
    for (const Scene* link = scene; link; link = incomingSceneOf(link)) chained += isTransition(link);
    return chained;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    // A transition to nothing, or to the scene it would leave, could never
    // hand over.
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!scene || scene == this || scene == running) return false;
    // Running, it has entered its scenes already: they stay until it goes.
    if (isRunning()) return false;
    // Its two scenes are walked below it (drawn, entered and left with it,
    // let go when it goes): each counts as its child for loops and depth.
    // The chain of incoming scenes through it stays within what the
    // director's walks of a place on its stack take.
    const char* const caller = "TransitionScene::initWithDuration";
    if (!mayCarry(scene, caller) || (running && !mayCarry(running, caller))) return false;
    if (chainAbove() + chainBelow(scene) > kMostChainedTransitions) {
        log("%s: a chain of more than %d transitions is not made", caller, kMostChainedTransitions);
        return false;
    }
    // On the stack (waiting to run, or covered), it brings its new incoming
    // scene there, as a push would (its former one no longer counting), and
    // the former one leaves the stack.
    const bool onStack = director->keepsScene(this);
    if (onStack) {
        const ScopedValue<RefPtr<Scene>> withoutFormer(_inScene, nullptr);
        if (director->refusesOnStack(scene)) return false;
    }
    const RefPtr<Scene> former(_inScene);
    _duration = duration;
    _elapsed = 0;
    _finished = false;
    _cleanedUp = false;
    carryScene(_inScene, scene);
    carryScene(_outScene, running);
    setContentSize(director->getWinSize());
    if (onStack) {
        director->oweCleanupOnStack(scene);
        if (former) director->sendOffScene(former.get());
    }
    return true;
}

void TransitionScene::onEnter() {
    if (isRunning()) return;
    Scene::onEnter();
    // Held: a handler may make the transition anew once it no longer runs,
    // which lets both scenes go.
    RefPtr<Scene> out(_outScene), in(_inScene);
    // An enter handler may already have taken the transition off.
    if (!isRunning()) return;
    holdInput();
    if (out && out->isRunning()) out->onExitTransitionDidStart();
    // Its incoming scene runs while the transition is on the stack: a
    // handler of the exit transition may have taken it off already.
    Director* director = Director::getInstance();
    if (in && !in->isRunning() && isRunning() && director->keepsScene(this)) in->onEnter();
    if (in && !_finished && isRunning()) schedule([this](float dt) { step(dt); }, 0, kStepKey);
}

void TransitionScene::step(float dt) {
    // Its time runs while it is the director's running scene: the incoming
    // scene of another transition waits for that one to hand over to it.
    if (Director::getInstance()->getRunningScene() != this) return;
    _elapsed += dt;
    if (_elapsed >= _duration) finish();
}

void TransitionScene::finish() {
    // Only the running transition hands over, and only the place it still
    // has on the stack: one popped or replaced meanwhile lets its incoming
    // scene go as it leaves, and the call that took it off holds. A finish
    // that hands nothing over changes nothing: no scene is hidden, and the
    // transition's time runs on.
    if (_finished || !_inScene) return;
    Director* director = Director::getInstance();
    if (director->getRunningScene() != this || !director->handOver(this, _inScene)) return;
    _finished = true;
    unschedule(kStepKey);
    hideOutShowIn();
}

void TransitionScene::hideOutShowIn() {
    if (_inScene) _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

void TransitionScene::onExit() {
    if (!isRunning()) return;
    unschedule(kStepKey);
    releaseInput();
    RefPtr<Scene> out(_outScene), in(_inScene);  // as in onEnter
    Scene::onExit();
    Director* director = Director::getInstance();
    if (out) {
        out->setVisible(true);
        director->takeOffStage(out, true);  // its exit transition started with this one
    }
    if (!in) return;
    // Handed over to the scene the director's switch goes to, the incoming
    // scene runs on. Otherwise (left before it finished, or another scene
    // asked for since) it leaves as it entered, with no transition.
    if (_finished && director->_sceneEntering == in && director->keepsScene(in))
        in->onEnterTransitionDidFinish();
    else
        director->takeOffStage(in, false);
}

void TransitionScene::cleanup() {
    RefPtr<Scene> out(_outScene), in(_inScene);
    // It has run from here on: its cleanup's handlers that put it on the
    // stack again are refused, as later calls are.
    _cleanedUp = true;
    Scene::cleanup();
    // Its scenes left the stage as it did; taken off the stack before it
    // ran, it never entered them, and those the stack let go of leave with
    // it now.
    Director* director = Director::getInstance();
    for (Scene* scene : {out.get(), in.get()})
        if (scene && !scene->isRunning() && !director->keepsScene(scene)) scene->cleanup();
    // Off the stage for good (until made anew), it needs its outgoing scene
    // no more: one made while another hands over (from a handler of its
    // incoming scene's) carries that one, which would otherwise carry every
    // transition before it, and their scenes, for as long as the chain
    // lasts: each would count for depth, and the chain would grow with
    // every scene change.
    if (!isRunning()) carryScene(_outScene, nullptr);
}

void TransitionScene::visit() {
    if (!isVisible()) return;
    if (_outScene) _outScene->visit();
    if (_inScene) _inScene->visit();
    Scene::visit();
}

bool TransitionScene::drawsCarried(const Node* carried, DrawStep& step) const {
    // The later drawing is the one on top.
    if (carried == _inScene.get())
        step.band = DrawStep::kCarriedIn;
    else if (carried == _outScene.get())
        step.band = DrawStep::kCarriedOut;
    else
        return false;
    return true;
}

// ---- TransitionSceneOriented ----

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene,
                                                         Orientation orientation) {
    return makeTransition<TransitionSceneOriented>(
        [&](TransitionSceneOriented* t) { return t->initWithDuration(duration, scene, orientation); });
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, Orientation orientation) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _orientation = orientation;
    return true;
}

// ---- the plain and oriented classes ----

#define VENG_PLAIN_TRANSITION_CREATE(Name)                                                          \
    Name* Name::create(float duration, Scene* scene) {                                              \
        return makeTransition<Name>([&](Name* t) { return t->initWithDuration(duration, scene); }); \
    }

VENG_PLAIN_TRANSITION_CREATE(TransitionCrossFade)
VENG_PLAIN_TRANSITION_CREATE(TransitionJumpZoom)
VENG_PLAIN_TRANSITION_CREATE(TransitionRotoZoom)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgress)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressHorizontal)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressInOut)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressOutIn)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressRadialCCW)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressRadialCW)
VENG_PLAIN_TRANSITION_CREATE(TransitionProgressVertical)
VENG_PLAIN_TRANSITION_CREATE(TransitionFadeTR)
VENG_PLAIN_TRANSITION_CREATE(TransitionFadeBL)
VENG_PLAIN_TRANSITION_CREATE(TransitionFadeDown)
VENG_PLAIN_TRANSITION_CREATE(TransitionFadeUp)
VENG_PLAIN_TRANSITION_CREATE(TransitionMoveInL)
VENG_PLAIN_TRANSITION_CREATE(TransitionMoveInB)
VENG_PLAIN_TRANSITION_CREATE(TransitionMoveInR)
VENG_PLAIN_TRANSITION_CREATE(TransitionMoveInT)
VENG_PLAIN_TRANSITION_CREATE(TransitionSlideInL)
VENG_PLAIN_TRANSITION_CREATE(TransitionSlideInB)
VENG_PLAIN_TRANSITION_CREATE(TransitionSlideInR)
VENG_PLAIN_TRANSITION_CREATE(TransitionSlideInT)
VENG_PLAIN_TRANSITION_CREATE(TransitionSplitCols)
VENG_PLAIN_TRANSITION_CREATE(TransitionSplitRows)
VENG_PLAIN_TRANSITION_CREATE(TransitionShrinkGrow)
VENG_PLAIN_TRANSITION_CREATE(TransitionTurnOffTiles)

// The two-argument form uses the class's own default orientation.
#define VENG_ORIENTED_TRANSITION_CREATE(Name, DefaultOrientation)                        \
    Name* Name::create(float duration, Scene* scene) {                                   \
        return create(duration, scene, Orientation::DefaultOrientation);                 \
    }                                                                                    \
    Name* Name::create(float duration, Scene* scene, Orientation orientation) {          \
        return makeTransition<Name>(                                                     \
            [&](Name* t) { return t->initWithDuration(duration, scene, orientation); }); \
    }

VENG_ORIENTED_TRANSITION_CREATE(TransitionFlipAngular, RIGHT_OVER)
VENG_ORIENTED_TRANSITION_CREATE(TransitionFlipX, RIGHT_OVER)
VENG_ORIENTED_TRANSITION_CREATE(TransitionFlipY, UP_OVER)
VENG_ORIENTED_TRANSITION_CREATE(TransitionZoomFlipAngular, RIGHT_OVER)
VENG_ORIENTED_TRANSITION_CREATE(TransitionZoomFlipX, RIGHT_OVER)
VENG_ORIENTED_TRANSITION_CREATE(TransitionZoomFlipY, UP_OVER)

#undef VENG_PLAIN_TRANSITION_CREATE
#undef VENG_ORIENTED_TRANSITION_CREATE

// ---- TransitionFade ----

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return makeTransition<TransitionFade>(
        [&](TransitionFade* t) { return t->initWithDuration(duration, scene); });
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return makeTransition<TransitionFade>(
        [&](TransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B());
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _fadeColor = color;
    return true;
}

// ---- TransitionPageTurn ----

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
    return makeTransition<TransitionPageTurn>(
        [&](TransitionPageTurn* t) { return t->initWithDuration(duration, scene, backwards); });
}

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _backwards = backwards;
    return true;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& /*size*/) {
    return DelayTime::create(_duration);
}

// ---- the easing transitions ----

ActionInterval* TransitionFadeTR::actionWithSize(const Size& /*size*/) {
    return DelayTime::create(_duration);
}

ActionInterval* TransitionMoveInL::action() { return MoveTo::create(_duration, Vec2(0, 0)); }

ActionInterval* TransitionSlideInL::action() {
    return MoveBy::create(_duration, Vec2(Director::getInstance()->getWinSize().width, 0));
}

ActionInterval* TransitionSplitCols::action() { return DelayTime::create(_duration / 2); }

}  // namespace veng
