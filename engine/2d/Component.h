// A named, switchable part of a node: the node owns it by name and calls it
// when it is added, removed and updated, and as the node goes on and off the
// stage.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"

namespace veng {

class Node;

class Component : public Ref {
public:
    Component() = default;
    static Component* create();

    virtual bool init() { return true; }
    virtual void onAdd() {}
    virtual void onRemove() {}
    // The owner went on the stage, or off it; a component added to a node
    // on the stage hears onEnter after onAdd, one removed from it onExit
    // before onRemove.
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void update(float /*delta*/) {}
    // The owner's parent was resized (Node::setContentSize): a component
    // that places its owner in the parent does so again.
    virtual void onOwnerParentResized() {}

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // The owner is not retained (a node holds its components, so holding it
    // back would keep both alive): it reads null once the node is gone, and
    // the node that held the component clears it when it lets go.
    Node* getOwner() const;
    void setOwner(Node* owner);

protected:
    WeakPointer<Node> _owner;
    std::string _name;
    bool _enabled = true;
};

// The components of one node, in the order they were added, each retained.
// Letting go of a component (or of all, when the node goes) clears its
// owner, so no component points at a node that is gone.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner) : _owner(owner) {}
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;
    ~ComponentContainer() { removeAll(); }

    // False for null, a component without a name or a name already used.
    bool add(Component* component);
    Component* get(const std::string& name) const;
    bool remove(const std::string& name);
    bool remove(Component* component);
    void removeAll();
    void update(float delta);
    // The owner went on the stage, or off it: each component hears it.
    void onEnter() {
        if (!_components.empty()) tellEach(&Component::onEnter);
    }
    void onExit() {
        if (!_components.empty()) tellEach(&Component::onExit);
    }
    void ownerParentResized() {
        if (!_components.empty()) tellEach(&Component::onOwnerParentResized);
    }

private:
    void detach(Component* component);
    // Calls `step` on each component present when the call began.
    void tellEach(void (Component::*step)());

    Node* _owner;  // tree link: the node this container is a member of, inside whose life it lives
    std::vector<RefPtr<Component>> _components;
};

}  // namespace veng
