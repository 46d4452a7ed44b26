// Runs the scene stack and the main loop.
//
// mainLoop() is one frame: posted work and timers (Scheduler), actions,
// window events (GLView::pollEvents feeds the EventDispatcher), scene
// switch, the colour buffer cleared where a GL context is current, visit of
// the running scene (nodes queue render commands), the renderer's run of
// those commands, buffer swap, then the autorelease pool is drained. With
// the animation stopped (a minimised window) no frame runs, but posted work
// and the window's events are still taken. Tests drive frames by calling
// mainLoop() directly.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"

namespace veng {

class Console;
class GLView;
class Node;
class Renderer;
class Scene;
class TextureCache;
class TransitionScene;

enum class MATRIX_STACK_TYPE : int {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

class Director : public Ref {
public:
    enum class Projection : int { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    static Director* getInstance();
    // Ends the director now (tests use it to start from a clean one).
    static void destroyInstance();

    bool init();

    // Scenes. Null scenes are ignored, and so is a transition that has run
    // or is on the stack already, itself or in the chain of incoming scenes
    // of the transition given (it runs once: see TransitionScene).
    //
    // Whether a scene is cleaned up is decided by that scene alone: a scene
    // that leaves the stack leaves the stage once ("exit" if it was entered,
    // then "cleanup"), covered, running, never run or a transition's
    // incoming scene alike. The running scene leaves at the switch, the
    // others as they leave the stack; a scene that left the stack is never
    // entered. Handlers may call any of these from any event of a switch or
    // a transition: nothing asked is lost, and a switch whose scene a
    // handler took off the stack goes straight to the scene asked for.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    void popToSceneStackLevel(int level);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene.get(); }
    // Whether the running scene has left the stack, so that it is cleaned
    // up when it leaves the stage.
    bool isSendCleanupToScene() const;
    Node* getNotificationNode() const { return _notificationNode.get(); }
    void setNotificationNode(Node* node);

    // One frame.
    void mainLoop();
    // One frame that lasts `seconds`, whatever the wall clock says: how tests
    // that check what frames do choose their frame time (a machine that is
    // busy elsewhere makes the wall clock's frames uneven). The shipped
    // program never calls it.
    void mainLoopWithFrameTime(float seconds);
    void drawScene();
    // Runs `work` once, after the next frame's drawing and before its buffers
    // swap (what a frame drew can still be read back).
    void runAfterNextDraw(std::function<void()> work);
    // Ends the loop at the next frame: scenes are cleared and the view ended.
    void end();
    bool isEnded() const { return _ended; }
    void restart() { _restartRequested = true; }
    // Paused, the scene is still drawn, four times a second (the interval
    // reads 0.25), while actions, updates, timers and physics stand still.
    // The resume gives back the script's interval: the last one it set,
    // before the pause or during it; the first frame after it has no time.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return !_invalid; }
    // Intervals that are not above 0 are ignored.
    void setAnimationInterval(double interval);
    double getAnimationInterval() const { return _animationInterval; }
    static constexpr double kPausedInterval = 0.25;
    float getDeltaTime() const { return _deltaTime; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

    // Services (never null once init has run; setters ignore null).
    Scheduler* getScheduler() const { return _scheduler.get(); }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager.get(); }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    void setEventDispatcher(EventDispatcher* dispatcher);
    // The textures of the process (one cache for the director's life).
    TextureCache* getTextureCache() const { return _textureCache; }
    // The director's one console (it opens no socket: see Console).
    Console* getConsole() const { return _console; }

    // The renderer that runs what the nodes queue while a frame visits the
    // scene (owned; never null once init has run).
    Renderer* getRenderer() const { return _renderer; }

    // The view (retained).
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* view);

    // Sizes in design units.
    const Size& getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);
    float getZEye() const;

    // View coordinates (origin top left) to GL coordinates (origin bottom left).
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;

    // State kept for the bindings.
    void setProjection(Projection projection) { _projection = projection; }
    Projection getProjection() const { return _projection; }
    void setViewport() {}
    void setGLDefaultValues() {}
    void setDefaultValues() {}
    void setAlphaBlending(bool on) { _alphaBlending = on; }
    void setDepthTest(bool on) { _depthTest = on; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool display) { _displayStats = display; }
    void purgeCachedData() {}

    // Matrix stacks.
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();

    ~Director() override;

private:
    Director();
    // A transition hands over its place on the stack to its incoming scene.
    friend class TransitionScene;

    void setNextScene();
    // Puts `scene` on top of the stack, which the next switch goes to.
    void pushOnStack(Scene* scene);
    // Whether the stack holds `scene`, itself or as the incoming scene of a
    // transition it holds, however deep in a chain of transitions.
    bool keepsScene(const Scene* scene) const;
    // Whether `scene` is refused a place on the stack (logged): a
    // transition in it or in its chain of incoming scenes has run, or the
    // stack holds it already.
    bool refusesOnStack(Scene* scene) const;
    // Makes `scene` and the chain of incoming scenes it brings on the stack
    // hear their cleanup when they leave it, whether or not they ran.
    void oweCleanupOnStack(Scene* scene);
    // Sends off a scene the stack let go of (popped or replaced): unless it
    // is the running scene, which leaves at the switch, it leaves the stage
    // now.
    void sendOffScene(Scene* scene);
    // Takes `scene` off the stage ("exit" if it is on it), then cleans it up
    // if it has left the stack by then: the exit's handlers may have put it
    // back, or taken it off.
    void takeOffStage(Scene* scene, bool startExitTransition);
    // Gives `transition`'s place on the stack to `scene`; false when the
    // stack no longer holds the transition.
    bool handOver(TransitionScene* transition, Scene* scene);
    // Takes every scene off the stack (the end, a restart): each leaves the
    // stage and is cleaned up, the running one first.
    void clearScenes();
    void purgeDirector();
    void calculateDeltaTime();
    std::vector<Mat4>* stackFor(MATRIX_STACK_TYPE type);
    const std::vector<Mat4>* stackFor(MATRIX_STACK_TYPE type) const;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    RefPtr<TextureCache> _textureCache;
    RefPtr<GLView> _openGLView;
    RefPtr<Console> _console;
    Renderer* _renderer = nullptr;  // deleted after the scenes, whose nodes' commands it may hold

    // Each held by a reference of its own: a handler may take a scene off
    // the stack while the director still means to switch to it.
    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    Vector<Scene*> _scenesStack;
    // The scene a switch goes to, while its outgoing scene leaves: a
    // finished transition hands over to it alone.
    Scene* _sceneEntering = nullptr;
    RefPtr<Node> _notificationNode;

    double _animationInterval = 1.0 / 60;
    double _scriptInterval = 1.0 / 60;  // the one the resume gives back
    bool _invalid = false;
    bool _paused = false;
    bool _ended = false;
    bool _purgeInNextLoop = false;
    bool _restartRequested = false;
    bool _nextDeltaTimeZero = true;
    bool _inMainLoop = false;  // guards against a frame started from inside a frame
    bool _drawingScene = false;
    // Set while the director ends or restarts: a handler that runs a frame
    // from there would switch the scenes being let go.
    bool _endingScenes = false;
    // Set while the director ends: the stack is being let go for good, so a
    // handler's push or replace there puts nothing on it.
    bool _purging = false;
    std::vector<std::function<void()>> _afterNextDraw;
    float _deltaTime = 0;
    unsigned int _totalFrames = 0;
    float _frameRate = 0;
    float _secondsPerFrame = 0;
    std::chrono::steady_clock::time_point _lastUpdate;
    float _chosenFrameTime = -1;  // negative: the wall clock's (see mainLoopWithFrameTime)

    mutable Size _winSizeInPoints;  // refreshed from the view on each read
    float _contentScaleFactor = 1.0f;
    Projection _projection = Projection::DEFAULT;
    bool _alphaBlending = true;
    bool _depthTest = false;
    bool _displayStats = false;
    Color4F _clearColor{0, 0, 0, 1};

    std::vector<Mat4> _modelViewStack;
    std::vector<Mat4> _projectionStack;
    std::vector<Mat4> _textureStack;
};

}  // namespace veng
