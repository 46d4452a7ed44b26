/*
 * Gives builder documents a reader that checks the file and returns an empty node instead of a
 * parsed graph. The three readNodeGraphFromFile forms record their own arguments and then share
 * nodeForFile for the result. Outlet nodes and control events added by callers collect in
 * per-reader lists, while the resolution scale is one value shared by all readers.
 */
#include "engine/builder/CCBReader.h"

#include "engine/2d/Node.h"
#include "engine/base/CallObserver.h"
#include "engine/builder/CCBAnimationManager.h"
#include "engine/builder/CCBSequence.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {
// Kept at file scope because the setter and getter are static; changing it affects what every
// reader reports.
float resolutionScale = 1.0f;
}  // namespace

// The library is held through a RefPtr, but the other three are kept as plain pointers that this
// class never deletes, so their owner must manage their lifetime.
CCBReader::CCBReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* memberVariableAssigner,
                     CCBSelectorResolver* selectorResolver, NodeLoaderListener* nodeLoaderListener)
    : _memberVariableAssigner(memberVariableAssigner),
      _selectorResolver(selectorResolver),
      _nodeLoaderListener(nodeLoaderListener) {
    _nodeLoaderLibrary = library;
}

// Ref() is built afresh rather than copied, so the new reader does not inherit the other's base
// state. The outlet and callback lists and the animation manager are left out too and start empty.
CCBReader::CCBReader(const CCBReader& other)
    : Ref(),
      _memberVariableAssigner(other._memberVariableAssigner),
      _selectorResolver(other._selectorResolver),
      _nodeLoaderListener(other._nodeLoaderListener),
      _ccbRootPath(other._ccbRootPath) {
    _nodeLoaderLibrary = other.getNodeLoaderLibrary();
}

CCBReader::CCBReader() = default;

void CCBReader::setResolutionScale(float scale) {
    noteCall("CCBReader::setResolutionScale", scale);
    resolutionScale = scale;
}

float CCBReader::getResolutionScale() { return resolutionScale; }

// A null or empty name is refused before any lookup. Otherwise the name is resolved to a full path
// first and existence is tested on that path; each success creates a separate node, so reading one
// file twice gives two nodes.
Node* CCBReader::nodeForFile(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(files->fullPathForFilename(fileName))) return nullptr;
    return Node::create();
}

Node* CCBReader::readNodeGraphFromFile(const char* fileName) {
    noteCall("CCBReader::readNodeGraphFromFile", fileName);
    return nodeForFile(fileName);
}

// The owner appears only in the note and does not influence the node returned.
Node* CCBReader::readNodeGraphFromFile(const char* fileName, Ref* owner) {
    noteCall("CCBReader::readNodeGraphFromFile", fileName, owner);
    return nodeForFile(fileName);
}

// The parent size is noted as two numbers and is not applied to the new node.
Node* CCBReader::readNodeGraphFromFile(const char* fileName, Ref* owner, const Size& parentSize) {
    noteCall("CCBReader::readNodeGraphFromFile", fileName, owner, parentSize.width, parentSize.height);
    return nodeForFile(fileName);
}

void CCBReader::setAnimationManager(CCBAnimationManager* manager) { _animationManager = manager; }

// Null nodes are dropped, so the list holds only real nodes added through this call.
void CCBReader::addOwnerOutletNode(Node* node) {
    if (node) _ownerOutletNodes.pushBack(node);
}

void CCBReader::addOwnerCallbackControlEvents(extension::Control::EventType eventType) {
    _ownerCallbackControlEvents.push_back(Value(static_cast<int>(eventType)));
}

void CCBReader::addDocumentCallbackControlEvents(extension::Control::EventType eventType) {
    _documentCallbackControlEvents.push_back(Value(static_cast<int>(eventType)));
}

// False is returned for any sequence, null included, and the sequence itself is not touched.
bool CCBReader::readSoundKeyframesForSeq(CCBSequence* sequence) {
    noteCall("CCBReader::readSoundKeyframesForSeq", sequence);
    return false;
}

bool CCBReader::readCallbackKeyframesForSeq(CCBSequence* sequence) {
    noteCall("CCBReader::readCallbackKeyframesForSeq", sequence);
    return false;
}

std::string CCBReader::readUTF8() {
    noteCall("CCBReader::readUTF8");
    return std::string();
}

}  // namespace veng
