// The animation manager of a builder document. The stand-in plays nothing:
// it keeps what a document would fill in (the outlet and callback names and
// nodes, the controller name, the root node and its container size, the
// sequences) and notes every other call in the call recorder.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/builder/CCBSequence.h"
#include "engine/extension/Control.h"
#include "engine/math/Geometry.h"
#include "engine/base/RefPtr.h"

namespace veng {

class CallFunc;
class Node;
class Sequence;

class CCBAnimationManager : public Ref {
public:
    CCBAnimationManager() = default;

    virtual bool init() { return true; }

    void setRootNode(Node* node) { _rootNode = node; }
    Node* getRootNode() const { return _rootNode; }
    void setRootContainerSize(const Size& size) { _rootContainerSize = size; }
    const Size& getRootContainerSize() const { return _rootContainerSize; }
    // The size a node of the document is laid out in.
    const Size& getContainerSize(Node* node);

    void setSequences(const Vector<CCBSequence*>& sequences) { _sequences = sequences; }
    Vector<CCBSequence*>& getSequences() { return _sequences; }
    void setAutoPlaySequenceId(int id) { _autoPlaySequenceId = id; }
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }

    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
    const std::string& getDocumentControllerName() const { return _documentControllerName; }
    void addDocumentCallbackNode(Node* node) { _documentCallbackNodes.pushBack(node); }
    void addDocumentCallbackName(const std::string& name) { _documentCallbackNames.push_back(Value(name)); }
    void addDocumentCallbackControlEvents(extension::Control::EventType eventType);
    void addDocumentOutletNode(Node* node) { _documentOutletNodes.pushBack(node); }
    void addDocumentOutletName(std::string name) { _documentOutletNames.push_back(Value(std::move(name))); }
    ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    Vector<Node*>& getDocumentCallbackNodes() { return _documentCallbackNodes; }
    ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
    ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    Vector<Node*>& getDocumentOutletNodes() { return _documentOutletNodes; }
    ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }

    std::string getLastCompletedSequenceName();
    // The sequence playing now, null when none is.
    const char* getRunningSequenceName();
    int getSequenceId(const char* sequenceName);
    float getSequenceDuration(const char* sequenceName);

    void runAnimationsForSequenceNamed(const char* name);
    void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
    void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
    void moveAnimationsFromNode(Node* fromNode, Node* toNode);
    void setBaseValue(const Value& value, Node* node, const std::string& propName);
    void setObject(Ref* object, Node* node, const std::string& propName);
    Sequence* actionForCallbackChannel(CCBSequenceProperty* channel);
    Sequence* actionForSoundChannel(CCBSequenceProperty* channel);
    // The action a document's callback keyframe named `callbackName` runs.
    void setCallFunc(CallFunc* callFunc, const std::string& callbackName);
    void debug();

private:
    RefPtr<Node> _rootNode;
    Size _rootContainerSize;
    Vector<CCBSequence*> _sequences;
    int _autoPlaySequenceId = -1;
    std::string _documentControllerName;
    ValueVector _documentCallbackNames;
    Vector<Node*> _documentCallbackNodes;
    ValueVector _documentCallbackControlEvents;
    ValueVector _documentOutletNames;
    Vector<Node*> _documentOutletNodes;
    ValueVector _keyframeCallbacks;
};

}  // namespace veng
