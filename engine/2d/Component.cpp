/*
 * Runs the life of a node's components: adding one stores it, gives it its owner and then calls
 * it, and letting go calls it first and clears the owner last, so onExit and onRemove can still
 * read it. Callbacks may change the list they are called from, so the loops work on a list of
 * their own. The owner doubles as the mark of membership that tellEach checks before each call.
 */
#include "engine/2d/Component.h"

#include <algorithm>

#include "engine/2d/Node.h"

namespace veng {

Component* Component::create() {
    auto* component = new Component();
    component->init();
    component->autorelease();
    return component;
}

Node* Component::getOwner() const { return _owner; }

void Component::setOwner(Node* owner) { _owner = owner; }

bool ComponentContainer::add(Component* component) {
    if (!component || component->getName().empty() || get(component->getName())) return false;
    _components.emplace_back(component);
    component->setOwner(_owner);
    component->onAdd();
    // onAdd may have removed the component again, which clears its owner; onEnter is then skipped.
    if (_owner->isRunning() && component->getOwner() == _owner) component->onEnter();
    return true;
}

Component* ComponentContainer::get(const std::string& name) const {
    for (Component* c : _components)
        if (c->getName() == name) return c;
    return nullptr;
}

// An unknown name gives null, which the other overload answers with false.
bool ComponentContainer::remove(const std::string& name) { return remove(get(name)); }

bool ComponentContainer::remove(Component* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (!component || it == _components.end()) return false;
    // Held until it is detached: the list held it last.
    const RefPtr<Component> leaving = std::move(*it);
    _components.erase(it);
    detach(component);
    return true;
}

void ComponentContainer::removeAll() {
    std::vector<RefPtr<Component>> leaving;
    // Emptied first: a callback that looks up a component finds none of those leaving, and they
    // stay retained until all are detached.
    leaving.swap(_components);
    for (Component* c : leaving) detach(c);
}

void ComponentContainer::update(float delta) {
    // Held: a component may remove itself or another.
    const std::vector<RefPtr<Component>> current(_components.begin(), _components.end());
    for (Component* c : current)
        if (c->isEnabled()) c->update(delta);
}

void ComponentContainer::tellEach(void (Component::*step)()) {
    // Held: a component may remove itself or another; one removed meanwhile
    // is not told.
    const std::vector<RefPtr<Component>> current(_components.begin(), _components.end());
    for (Component* c : current)
        if (c->getOwner() == _owner) (c->*step)();
}

void ComponentContainer::detach(Component* component) {
    if (_owner->isRunning()) component->onExit();
    component->onRemove();
    component->setOwner(nullptr);
}

}  // namespace veng
