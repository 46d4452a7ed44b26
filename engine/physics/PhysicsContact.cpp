/*
 * Carries contacts between two shapes to game callbacks as custom events. A listener registers for
 * the shared event name; its onContact filters the pair with the virtual hitTest and then runs the
 * callback for the event's code. Begin and pre-solve callbacks vote on the contact's result, and a
 * single false stands. The pre-solve and post-solve records read Chipmunk's arbiter directly, so
 * they are good only while the contact is being handled.
 */
#include "engine/physics/PhysicsContact.h"

#include "engine/physics/ChipmunkSupport.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"

namespace veng {

// The contact's constructor and the listener's init both use this name; events reach the listeners
// only because the two agree.
const std::string PhysicsContact::EVENT_NAME = "__veng_physics_contact";

PhysicsContact::PhysicsContact(PhysicsShape* a, PhysicsShape* b) : EventCustom(EVENT_NAME) {
    _shapeA = a;
    _shapeB = b;
}

// The old data must be saved before it is overwritten. After the first call there is data but no
// earlier data; after the second, the first call's data is the earlier one.
void PhysicsContact::setContactData(const PhysicsContactData& data) {
    _preContactData = _contactData;
    _hasPreData = _hasData;
    _contactData = data;
    _hasData = true;
}

// ---- records ----

float PhysicsContactPreSolve::getFriction() const {
    // Read from the arbiter on each call, so a value set by an earlier handler is seen by the
    // next.
    return static_cast<float>(chipmunk::lib().cpArbiterGetFriction(_arbiter));
}

float PhysicsContactPreSolve::getRestitution() const {
    return static_cast<float>(chipmunk::lib().cpArbiterGetRestitution(_arbiter));
}

Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
    return chipmunk::vec2(chipmunk::lib().cpArbiterGetSurfaceVelocity(_arbiter));
}

// Changes this contact only, not the shapes' own friction. Chipmunk works the value out anew for
// each step, so a lasting change has to be made in each pre-solve. A value atLeastZero does not
// accept leaves the present one.
void PhysicsContactPreSolve::setFriction(float friction) {
    if (const std::optional<float> accepted = chipmunk::atLeastZero(friction))
        chipmunk::lib().cpArbiterSetFriction(_arbiter, *accepted);
}

void PhysicsContactPreSolve::setRestitution(float restitution) {
    if (const std::optional<float> accepted = chipmunk::atLeastZero(restitution))
        chipmunk::lib().cpArbiterSetRestitution(_arbiter, *accepted);
}

void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    // A velocity with NaN or infinity is dropped, and the arbiter keeps the one it has.
    if (chipmunk::finite(velocity))
        chipmunk::lib().cpArbiterSetSurfaceVelocity(_arbiter, chipmunk::vect(velocity));
}

// Chipmunk then ignores the pair until the shapes separate, not just for this step. The flag makes
// further calls do nothing.
void PhysicsContactPreSolve::ignore() {
    if (_ignored) return;
    _ignored = true;
    chipmunk::lib().cpArbiterIgnore(_arbiter);
}

float PhysicsContactPostSolve::getFriction() const {
    return static_cast<float>(chipmunk::lib().cpArbiterGetFriction(_arbiter));
}

float PhysicsContactPostSolve::getRestitution() const {
    return static_cast<float>(chipmunk::lib().cpArbiterGetRestitution(_arbiter));
}

Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
    return chipmunk::vec2(chipmunk::lib().cpArbiterGetSurfaceVelocity(_arbiter));
}

// ---- listeners ----

namespace {

// Shared by the create methods. Filters such as _group are filled in after init, which is early
// enough because hitTest reads them only when an event arrives. The caller must retain the
// listener to keep it.
template <class L>
L* made() {
    auto* listener = new L();
    listener->init();
    listener->autorelease();
    return listener;
}

}  // namespace

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    return made<EventListenerPhysicsContact>();
}

bool EventListenerPhysicsContact::init() {
    // The lambda holds this very listener. A clone therefore goes through create to get a lambda
    // of its own, and does not copy this one.
    return EventListenerCustom::init(PhysicsContact::EVENT_NAME,
                                     [this](EventCustom* event) { onContact(event); });
}

// Accepts any pair; the derived listeners narrow it.
bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*) { return true; }

// One callback is enough, as onContact skips the ones that are not set.
bool EventListenerPhysicsContact::checkAvailable() {
    return onContactBegin || onContactPreSolve || onContactPostSolve || onContactSeparate;
}

// Copies the handlers alone. Each clone passes its filter to its own create.
void EventListenerPhysicsContact::copyCallbacksTo(EventListenerPhysicsContact* other) const {
    other->onContactBegin = onContactBegin;
    other->onContactPreSolve = onContactPreSolve;
    other->onContactPostSolve = onContactPostSolve;
    other->onContactSeparate = onContactSeparate;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() {
    EventListenerPhysicsContact* copy = create();
    copyCallbacksTo(copy);
    return copy;
}

void EventListenerPhysicsContact::onContact(EventCustom* event) {
    // Another kind of event sent under the same name gives null here and is ignored.
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (!contact || !hitTest(contact->getShapeA(), contact->getShapeB())) return;
    // Each callback runs from a copy: a handler may replace its own.
    switch (contact->getEventCode()) {
        // The callback runs before the earlier result is looked at, so a later listener is still
        // told of a contact already refused. False from one and true from the next leave false.
        case PhysicsContact::EventCode::BEGIN:
            if (auto callback = onContactBegin)
                contact->setResult(callback(*contact) && contact->getResult());
            break;
        // Needs the pre-solve record as well as a callback; without either, the result stays as it
        // was.
        case PhysicsContact::EventCode::PRESOLVE:
            if (auto callback = onContactPreSolve; callback && contact->getPreSolve())
                contact->setResult(callback(*contact, *contact->getPreSolve()) && contact->getResult());
            break;
        // The collision has been solved by now, so the callback has no say in the result.
        case PhysicsContact::EventCode::POSTSOLVE:
            if (auto callback = onContactPostSolve; callback && contact->getPostSolve())
                callback(*contact, *contact->getPostSolve());
            break;
        case PhysicsContact::EventCode::SEPARATE:
            if (auto callback = onContactSeparate) callback(*contact);
            break;
        case PhysicsContact::EventCode::NONE:
            break;
    }
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group) {
    auto* listener = made<EventListenerPhysicsContactWithGroup>();
    listener->_group = group;
    return listener;
}

// One shape of the group is enough, whatever it touches. A null shape does not match.
bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    return (shapeA && shapeA->getGroup() == _group) || (shapeB && shapeB->getGroup() == _group);
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone() {
    auto* copy = create(_group);
    copyCallbacksTo(copy);
    return copy;
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* bodyA,
                                                                                     PhysicsBody* bodyB) {
    auto* listener = made<EventListenerPhysicsContactWithBodies>();
    listener->_bodyA = bodyA;
    listener->_bodyB = bodyB;
    return listener;
}

// Chipmunk may report a pair in either order, so both are tried. Bodies are read from the shapes
// as the event arrives, so a shape moved to another body counts for its new one.
bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    if (!shapeA || !shapeB) return false;
    PhysicsBody* a = shapeA->getBody();
    PhysicsBody* b = shapeB->getBody();
    return (a == _bodyA && b == _bodyB) || (a == _bodyB && b == _bodyA);
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone() {
    auto* copy = create(_bodyA, _bodyB);
    copyCallbacksTo(copy);
    return copy;
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* shapeA,
                                                                                     PhysicsShape* shapeB) {
    auto* listener = made<EventListenerPhysicsContactWithShapes>();
    listener->_shapeA = shapeA;
    listener->_shapeB = shapeB;
    return listener;
}

// Matches these two shapes in either order; other shapes of the same bodies do not count.
bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    return (shapeA == _shapeA && shapeB == _shapeB) || (shapeA == _shapeB && shapeB == _shapeA);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone() {
    auto* copy = create(_shapeA, _shapeB);
    copyCallbacksTo(copy);
    return copy;
}

}  // namespace veng
