// The reader of builder documents. The stand-in parses no document: reading
// a file that exists in the work directory gives a new plain node, any other
// name null. It keeps what scripts set and read back (the owner's outlet and
// callback names and nodes, the root path, the animation manager) and notes
// the rest in the call recorder, naming the form of readNodeGraphFromFile
// that ran.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/extension/Control.h"
#include "engine/math/Geometry.h"
#include "engine/base/RefPtr.h"

namespace veng {

class CCBAnimationManager;
class CCBSequence;
class Node;
class NodeLoaderLibrary;

// What a document's owner and nodes are told while a graph is read: the
// stand-in reads no graph and tells nothing.
class CCBMemberVariableAssigner {
public:
    virtual ~CCBMemberVariableAssigner() = default;
};

class CCBSelectorResolver {
public:
    virtual ~CCBSelectorResolver() = default;
};

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
};

class CCBReader : public Ref {
public:
    CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* memberVariableAssigner = nullptr,
              CCBSelectorResolver* selectorResolver = nullptr,
              NodeLoaderListener* nodeLoaderListener = nullptr);
    // A reader with the other's loaders and root path.
    CCBReader(const CCBReader& other);
    CCBReader();
    CCBReader& operator=(const CCBReader&) = delete;

    static void setResolutionScale(float scale);
    static float getResolutionScale();

    Node* readNodeGraphFromFile(const char* fileName);
    Node* readNodeGraphFromFile(const char* fileName, Ref* owner);
    Node* readNodeGraphFromFile(const char* fileName, Ref* owner, const Size& parentSize);

    void setCCBRootPath(const char* path) { _ccbRootPath = path ? path : ""; }
    const std::string& getCCBRootPath() const { return _ccbRootPath; }
    void setAnimationManager(CCBAnimationManager* manager);
    CCBAnimationManager* getAnimationManager() const { return _animationManager; }

    void addOwnerOutletName(std::string name) { _ownerOutletNames.push_back(Value(std::move(name))); }
    void addOwnerOutletNode(Node* node);
    void addOwnerCallbackControlEvents(extension::Control::EventType eventType);
    void addDocumentCallbackControlEvents(extension::Control::EventType eventType);
    ValueVector getOwnerOutletNames() { return _ownerOutletNames; }
    Vector<Node*>& getOwnerOutletNodes() { return _ownerOutletNodes; }
    ValueVector getOwnerCallbackNames() { return _ownerCallbackNames; }
    Vector<Node*>& getOwnerCallbackNodes() { return _ownerCallbackNodes; }
    ValueVector& getOwnerCallbackControlEvents() { return _ownerCallbackControlEvents; }

    Vector<CCBAnimationManager*>& getAnimationManagersForNodes() { return _animationManagersForNodes; }
    Vector<Node*>& getNodesWithAnimationManagers() { return _nodesWithAnimationManagers; }

    bool readSoundKeyframesForSeq(CCBSequence* sequence);
    bool readCallbackKeyframesForSeq(CCBSequence* sequence);
    std::string readUTF8();

    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _nodeLoaderLibrary; }

private:
    // A new node when the file exists in the work directory, else null.
    static Node* nodeForFile(const char* fileName);

    RefPtr<NodeLoaderLibrary> _nodeLoaderLibrary;
    CCBMemberVariableAssigner* _memberVariableAssigner = nullptr;
    CCBSelectorResolver* _selectorResolver = nullptr;
    NodeLoaderListener* _nodeLoaderListener = nullptr;
    RefPtr<CCBAnimationManager> _animationManager;
    std::string _ccbRootPath;
    ValueVector _ownerOutletNames;
    Vector<Node*> _ownerOutletNodes;
    ValueVector _ownerCallbackNames;
    Vector<Node*> _ownerCallbackNodes;
    ValueVector _ownerCallbackControlEvents;
    ValueVector _documentCallbackControlEvents;
    Vector<CCBAnimationManager*> _animationManagersForNodes;
    Vector<Node*> _nodesWithAnimationManagers;
};

}  // namespace veng
