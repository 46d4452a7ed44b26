// Scenes that take the place of the running scene for a duration and then
// hand over to their incoming scene.
//
// A transition given to the director (replaceScene, pushScene) runs like any
// scene: on entering it tells the outgoing scene its exit transition has
// started and enters the incoming one; after `duration` seconds of the
// director's frames it finishes and hands its place on the director's stack
// over to the incoming scene; on leaving it takes the outgoing scene off the
// stage and, when it handed over, tells the incoming one its enter
// transition is over (otherwise that scene leaves the stage too). Each of its
// scenes is cleaned up as it leaves the stage if it has left the stack, as
// the director's own scenes are. The director does not enter or exit the
// scenes on either side of a transition itself.
//
// A transition runs once: once it has handed over, or been cleaned up, the
// director refuses to take it on its stack again (until it is made anew with
// initWithDuration), and it takes one place there at most: the director
// refuses a transition its stack holds already. A transition given as
// another's incoming scene is entered with it and runs after it: its time
// starts when the other hands over to it. Made anew while on the stack
// (waiting to run, or covered), it lets its former incoming scene leave the
// stack as a pop would.
//
// No input reaches a scene while a transition runs: entering, it suspends
// its event dispatcher's input (no listener hears a touch, a mouse event or
// a key begin), and it resumes it as it leaves the stage; input is back once
// no running transition holds it (one given as its incoming scene runs on),
// as the script's own switch says (setEnabled), which a transition never
// sets: the script's switch set meanwhile holds at once. A key, button or
// touch that began before ends meanwhile for those that heard it begin
// (EventDispatcher.h); a touch still down when the transition ends is heard
// again by its claimer after.
//
// The stand-in draws no effect: every transition visits the two
// scenes as they stand. The concrete classes keep what they were made with
// (orientation, colour, direction) and their easing hooks hand back interval
// actions of the transition's duration.
#pragma once

#include "engine/2d/Node.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"

namespace veng {

class ActionInterval;

// The easing hook of the transitions that move their scenes with actions.
// Not reference counted: a transition mixes it in, Ref staying its base.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

class TransitionScene : public Scene {
public:
    enum class Orientation : int {
        LEFT_OVER = 0,
        RIGHT_OVER = 1,
        UP_OVER = 0,
        DOWN_OVER = 1,
    };

    static TransitionScene* create(float duration, Scene* scene);

    TransitionScene() = default;
    ~TransitionScene() override;
    // The outgoing scene is the director's running scene at this moment.
    // Both scenes count as the transition's children for loops and depth
    // (Node::mayCarry): false, with nothing changed, without an incoming
    // scene, while the transition runs, when either scene is the transition
    // or one the walks reach it from (a transition is never under a scene
    // it carries, and no chain of its scenes leads back to it), or would nest
    // nodes too deep (the script hears the depth bound's error); when the
    // chain of incoming scenes through it would hold more than
    // kMostChainedTransitions transitions; and on the stack with an incoming
    // scene the stack refuses.
    virtual bool initWithDuration(float duration, Scene* scene);

    // Ends the transition now when it is the director's running scene and
    // still has its place on the stack: the director switches to the
    // incoming scene at its next frame. Otherwise it does nothing.
    void finish();
    void hideOutShowIn();
    Scene* getInScene() const { return _inScene; }
    // Null once the transition has been cleaned up off the stage: it lets
    // its outgoing scene go then.
    Scene* getOutScene() const { return _outScene; }
    // The scene `scene` hands over to when it is a transition; null for any
    // other scene. Followed from a scene, it walks the chain of transitions
    // given as incoming scenes, which ends at a scene that is not one (a
    // transition refuses an incoming scene whose chain leads back to it),
    // after kMostChainedTransitions of them at most.
    static Scene* incomingSceneOf(const Scene* scene);
    // The most transitions a chain of incoming scenes holds (a transition
    // whose incoming scene is a transition, and so on): entering and leaving
    // a place on the director's stack recurse once per transition of its
    // chain, and each transition of a chain looks for its place there.
    static constexpr int kMostChainedTransitions = 64;
    float getDuration() const { return _duration; }
    bool isFinished() const { return _finished; }
    // Handed over, or cleaned up: it runs no more.
    bool hasRun() const { return _finished || _cleanedUp; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;

protected:
    // The outgoing scene, then the incoming one, are drawn before the
    // transition's own children.
    bool drawsCarried(const Node* carried, DrawStep& step) const override;

    // Each also carried (carryScene): the transition walks them as children.
    RefPtr<Scene> _inScene;
    RefPtr<Scene> _outScene;
    float _duration = 0;

private:
    void step(float dt);
    // Keeps `scene` in `slot` (retained), as a node this transition carries
    // (Node::carry), in place of the scene the slot held.
    void carryScene(RefPtr<Scene>& slot, Scene* scene);
    // The transitions of the longest chain of incoming scenes that leads
    // down to this one, this one counted.
    int chainAbove() const;
    // The transitions of the chain of incoming scenes from `scene` down.
    static int chainBelow(const Scene* scene);
    static bool isTransition(const Scene* scene);

    // Suspends the dispatcher's input for as long as this transition runs.
    void holdInput();
    void releaseInput();

    float _elapsed = 0;
    bool _finished = false;  // handed over to the incoming scene
    bool _cleanedUp = false;
    // The dispatcher whose input this transition suspends, while it does.
    RefPtr<EventDispatcher> _inputHeld;
};

class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float duration, Scene* scene, Orientation orientation);

    using TransitionScene::initWithDuration;
    virtual bool initWithDuration(float duration, Scene* scene, Orientation orientation);
    Orientation getOrientation() const { return _orientation; }

protected:
    Orientation _orientation = Orientation::LEFT_OVER;
};

// The transitions made from a duration and a scene alone.
#define VENG_PLAIN_TRANSITION(Name, Base)                  \
    class Name : public Base {                             \
    public:                                                \
        static Name* create(float duration, Scene* scene); \
    }

// The flips, made with an orientation or with their own default one.
#define VENG_ORIENTED_TRANSITION(Name)                                              \
    class Name : public TransitionSceneOriented {                                   \
    public:                                                                         \
        static Name* create(float duration, Scene* scene);                          \
        static Name* create(float duration, Scene* scene, Orientation orientation); \
    }

VENG_PLAIN_TRANSITION(TransitionCrossFade, TransitionScene);
VENG_PLAIN_TRANSITION(TransitionJumpZoom, TransitionScene);
VENG_PLAIN_TRANSITION(TransitionRotoZoom, TransitionScene);
VENG_PLAIN_TRANSITION(TransitionProgress, TransitionScene);
VENG_PLAIN_TRANSITION(TransitionProgressHorizontal, TransitionProgress);
VENG_PLAIN_TRANSITION(TransitionProgressInOut, TransitionProgress);
VENG_PLAIN_TRANSITION(TransitionProgressOutIn, TransitionProgress);
VENG_PLAIN_TRANSITION(TransitionProgressRadialCCW, TransitionProgress);
VENG_PLAIN_TRANSITION(TransitionProgressRadialCW, TransitionProgress);
VENG_PLAIN_TRANSITION(TransitionProgressVertical, TransitionProgress);

VENG_ORIENTED_TRANSITION(TransitionFlipAngular);
VENG_ORIENTED_TRANSITION(TransitionFlipX);
VENG_ORIENTED_TRANSITION(TransitionFlipY);
VENG_ORIENTED_TRANSITION(TransitionZoomFlipAngular);
VENG_ORIENTED_TRANSITION(TransitionZoomFlipX);
VENG_ORIENTED_TRANSITION(TransitionZoomFlipY);

// A fade through a colour (black unless given).
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);

    bool initWithDuration(float duration, Scene* scene) override;
    virtual bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    const Color3B& getFadeColor() const { return _fadeColor; }

private:
    Color3B _fadeColor;
};

// A page turned forwards, or backwards.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);

    using TransitionScene::initWithDuration;
    virtual bool initWithDuration(float duration, Scene* scene, bool backwards);
    // The page's turn over a grid of `size` tiles.
    ActionInterval* actionWithSize(const Size& size);
    bool isBackwards() const { return _backwards; }

private:
    bool _backwards = false;
};

// The transitions with an easing hook. Their easing hands the action back
// as it is: the stand-in draws no effect to ease.
class TransitionEasing : public TransitionScene, public TransitionEaseScene {
public:
    ActionInterval* easeActionWithAction(ActionInterval* action) override { return action; }
};

class TransitionFadeTR : public TransitionEasing {
public:
    static TransitionFadeTR* create(float duration, Scene* scene);
    // The tiles' fade over a grid of `size` tiles.
    ActionInterval* actionWithSize(const Size& size);
};
VENG_PLAIN_TRANSITION(TransitionFadeBL, TransitionFadeTR);
VENG_PLAIN_TRANSITION(TransitionFadeDown, TransitionFadeTR);
VENG_PLAIN_TRANSITION(TransitionFadeUp, TransitionFadeTR);

class TransitionMoveInL : public TransitionEasing {
public:
    static TransitionMoveInL* create(float duration, Scene* scene);
    // The incoming scene's move to its place.
    ActionInterval* action();
};
VENG_PLAIN_TRANSITION(TransitionMoveInB, TransitionMoveInL);
VENG_PLAIN_TRANSITION(TransitionMoveInR, TransitionMoveInL);
VENG_PLAIN_TRANSITION(TransitionMoveInT, TransitionMoveInL);

class TransitionSlideInL : public TransitionEasing {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    // The scenes' slide by the width of the window.
    ActionInterval* action();
};
VENG_PLAIN_TRANSITION(TransitionSlideInB, TransitionSlideInL);
VENG_PLAIN_TRANSITION(TransitionSlideInR, TransitionSlideInL);
VENG_PLAIN_TRANSITION(TransitionSlideInT, TransitionSlideInL);

class TransitionSplitCols : public TransitionEasing {
public:
    static TransitionSplitCols* create(float duration, Scene* scene);
    // The split of the outgoing scene, half the duration.
    ActionInterval* action();
};
VENG_PLAIN_TRANSITION(TransitionSplitRows, TransitionSplitCols);

VENG_PLAIN_TRANSITION(TransitionShrinkGrow, TransitionEasing);
VENG_PLAIN_TRANSITION(TransitionTurnOffTiles, TransitionEasing);

#undef VENG_PLAIN_TRANSITION
#undef VENG_ORIENTED_TRANSITION

}  // namespace veng
