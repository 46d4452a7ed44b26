// The older editor actions: named action objects, kept per editor file by
// the process-wide ActionManagerEx (reference counted, one instance;
// destroyInstance releases it and scripts holding it are cut loose).
//
// An action object keeps its name, loop flag, unit time, current time and
// playing state. It moves no node here: the nodes of an editor file
// ("ccs.ActionNode", which scripts cannot make) are not kept.
#pragma once

#include <map>
#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace veng {

class ActionNode;
class CallFunc;
class FiniteTimeAction;

class ActionObject : public Ref {
public:
    ActionObject() = default;

    void setName(const char* name) { _name = name ? name : ""; }
    const char* getName() const { return _name.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    void setUnitTime(float time) { _unitTime = time; }
    float getUnitTime() const { return _unitTime; }
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    // Plays from the start; the function action (kept until the next play)
    // belongs to the end of the play.
    virtual void play();
    virtual void play(CallFunc* func);
    virtual void pause();
    virtual void stop();
    virtual void updateToFrameByTime(float time);
    virtual void simulationActionUpdate(float dt);

    // Nodes of editor files are not kept; a null node changes nothing.
    virtual void addActionNode(ActionNode* node);
    virtual void removeActionNode(ActionNode* node);

private:
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0;
    float _totalTime = 0;
    RefPtr<FiniteTimeAction> _callback;
};

class ActionManagerEx : public Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();

    ~ActionManagerEx() override;

    // Files an action object under the editor file it came from.
    void addActionObject(const std::string& jsonName, ActionObject* action);
    // The file's action object of the name, or null.
    virtual ActionObject* getActionByName(const char* jsonName, const char* actionName);
    // Plays the named action (with the function action at its end) and
    // answers it; null when there is none.
    virtual ActionObject* playActionByName(const char* jsonName, const char* actionName);
    virtual ActionObject* playActionByName(const char* jsonName, const char* actionName,
                                           FiniteTimeAction* func);
    virtual ActionObject* stopActionByName(const char* jsonName, const char* actionName);
    virtual void releaseActions();

private:
    ActionManagerEx() = default;

    std::map<std::string, Vector<ActionObject*>> _actionDic;
};

}  // namespace veng
