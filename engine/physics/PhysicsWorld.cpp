#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/PlainObjects.h"
#include "engine/physics/ChipmunkSupport.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"

namespace veng {

const int PhysicsWorld::DEBUGDRAW_NONE = 0x00;
const int PhysicsWorld::DEBUGDRAW_SHAPE = 0x01;
const int PhysicsWorld::DEBUGDRAW_JOINT = 0x02;
const int PhysicsWorld::DEBUGDRAW_CONTACT = 0x04;
const int PhysicsWorld::DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

namespace {

// How long a body rests still before Chipmunk lets it sleep; sleeping must
// be on for a body to be put to rest.
constexpr cpFloat kSleepTimeThreshold = 0.5;

PhysicsWorld* worldOf(cpDataPointer data) { return static_cast<PhysicsWorld*>(data); }

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene), _space(chipmunk::lib().cpSpaceNew()) {
    chipmunk::lib().cpSpaceSetUserData(_space, this);
    chipmunk::lib().cpSpaceSetSleepTimeThreshold(_space, kSleepTimeThreshold);
    chipmunk::lib().cpSpaceSetGravity(_space, chipmunk::vect(_gravity));
    cpCollisionHandler* handler = chipmunk::lib().cpSpaceAddDefaultCollisionHandler(_space);
    handler->userData = this;
    handler->beginFunc = [](cpArbiter* arbiter, cpSpace*, cpDataPointer data) -> cpBool {
        return worldOf(data)->contactBegan(arbiter);
    };
    handler->preSolveFunc = [](cpArbiter* arbiter, cpSpace*, cpDataPointer data) -> cpBool {
        return worldOf(data)->contactPreSolved(arbiter);
    };
    handler->postSolveFunc = [](cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
        worldOf(data)->contactPostSolved(arbiter);
    };
    handler->separateFunc = [](cpArbiter* arbiter, cpSpace*, cpDataPointer data) {
        worldOf(data)->contactSeparated(arbiter);
    };
}

PhysicsWorld::~PhysicsWorld() {
    // Pairs separate as their shapes leave, silently.
    _destroying = true;
    removeAllJoints(true);
    removeAllBodies();
    _contacts.clear();
    chipmunk::lib().cpSpaceFree(_space);
}

bool PhysicsWorld::deferredWhileLocked(Ref* keepAlive, std::function<void()> work) {
    if (!chipmunk::lib().cpSpaceIsLocked(_space)) return false;
    chipmunk::whenUnlocked(_space, keepAlive, std::move(work));
    return true;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || deferredWhileLocked(body, [this, body] { addBody(body); })) return;
    if (body->getWorld() == this) return;
    PhysicsWorld* earlier = body->getWorld();
    if (earlier && chipmunk::lib().cpSpaceIsLocked(earlier->_space)) {
        // Its earlier world lets it go only after its own step.
        chipmunk::whenUnlocked(earlier->_space, body, [this, body] { addBody(body); });
        return;
    }
    const RefPtr<PhysicsBody> held(body);  // its earlier world may hold the last reference
    if (earlier) earlier->removeBody(body);
    _bodies.pushBack(body);
    body->setWorld(this);
    placeBody(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || deferredWhileLocked(body, [this, body] { removeBody(body); })) return;
    if (body->getWorld() != this) return;
    // A joint ends with either of its bodies leaving.
    while (!body->getJoints().empty()) PhysicsJoint::destroy(body->getJoints().back());
    removeBodyFromSpace(body);
    body->setWorld(nullptr);
    _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) { removeBody(getBody(tag)); }

void PhysicsWorld::removeAllBodies() {
    if (deferredWhileLocked(nullptr, [this] { removeAllBodies(); })) return;
    while (!_bodies.empty()) removeBody(_bodies.back());
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

void PhysicsWorld::placeBody(PhysicsBody* body) {
    if (!body || deferredWhileLocked(body, [this, body] { placeBody(body); })) return;
    if (body->getWorld() != this) return;
    if (!body->isEnabled()) {
        removeBodyFromSpace(body);
        return;
    }
    cpBody* cp = body->getCPBody();
    if (!chipmunk::lib().cpBodyGetSpace(cp)) chipmunk::lib().cpSpaceAddBody(_space, cp);
    const Vector<PhysicsShape*> shapes = body->getShapes();
    for (PhysicsShape* shape : shapes) addShapeToSpace(shape);
    // A body asked to rest before it joined goes to sleep now.
    if (body->wantsRest()) body->setResting(true);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    // A copy: a removed shape's pair separates, and work its handler left
    // for the step's end runs when Chipmunk unlocks the space again.
    const Vector<PhysicsShape*> shapes = body->getShapes();
    for (PhysicsShape* shape : shapes) removeShapeFromSpace(shape);
    cpBody* cp = body->getCPBody();
    if (chipmunk::lib().cpBodyGetSpace(cp) == _space) chipmunk::lib().cpSpaceRemoveBody(_space, cp);
}

void PhysicsWorld::addShapeToSpace(PhysicsShape* shape) {
    PhysicsBody* body = shape ? shape->getBody() : nullptr;
    if (!body || chipmunk::lib().cpBodyGetSpace(body->getCPBody()) != _space) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (!chipmunk::lib().cpShapeGetSpace(cp)) chipmunk::lib().cpSpaceAddShape(_space, cp);
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (!shape) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (chipmunk::lib().cpShapeGetSpace(cp) == _space) chipmunk::lib().cpSpaceRemoveShape(_space, cp);
}

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    // A joint waiting for a step's end is looked for again then: it may have
    // ended meanwhile.
    if (!joint || deferredWhileLocked(nullptr, [this, joint] {
            if (PhysicsJoint::exists(joint)) addJoint(joint);
        }))
        return;
    if (joint->getWorld() == this) return;
    if (PhysicsWorld* earlier = joint->getWorld()) earlier->removeJoint(joint, false);
    _joints.push_back(joint);
    joint->setWorld(this);
    placeJoint(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (!joint || deferredWhileLocked(nullptr, [this, joint, destroy] {
            if (PhysicsJoint::exists(joint)) removeJoint(joint, destroy);
        }))
        return;
    if (joint->getWorld() != this) return;
    forgetJoint(joint);
    if (destroy) PhysicsJoint::destroy(joint);
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    if (deferredWhileLocked(nullptr, [this, destroy] { removeAllJoints(destroy); })) return;
    while (!_joints.empty()) removeJoint(_joints.back(), destroy);
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint) {
    for (cpConstraint* cp : joint->chipmunkConstraints())
        if (chipmunk::lib().cpConstraintGetSpace(cp) == _space)
            chipmunk::lib().cpSpaceRemoveConstraint(_space, cp);
    _joints.erase(std::remove(_joints.begin(), _joints.end(), joint), _joints.end());
    joint->setWorld(nullptr);
}

void PhysicsWorld::placeJoint(PhysicsJoint* joint) {
    if (!joint || deferredWhileLocked(nullptr, [this, joint] {
            if (PhysicsJoint::exists(joint)) placeJoint(joint);
        }))
        return;
    if (joint->getWorld() != this) return;
    for (cpConstraint* cp : joint->chipmunkConstraints()) {
        const bool inSpace = chipmunk::lib().cpConstraintGetSpace(cp) == _space;
        // One that Chipmunk cannot solve between its bodies now waits
        // outside the space until one of them can give way again.
        const bool wanted = joint->isEnabled() && chipmunk::solvable(cp);
        if (wanted && !inSpace)
            chipmunk::lib().cpSpaceAddConstraint(_space, cp);
        else if (!wanted && inSpace)
            chipmunk::lib().cpSpaceRemoveConstraint(_space, cp);
    }
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!chipmunk::finite(gravity)) return;
    _gravity = gravity;
    chipmunk::lib().cpSpaceSetGravity(_space, chipmunk::vect(gravity));
}

void PhysicsWorld::step(float delta) {
    if (!(delta > 0) || !chipmunk::finite(delta) || chipmunk::lib().cpSpaceIsLocked(_space)) return;
    const int substeps = _autoStep ? _substeps : 1;
    const float each = _autoStep ? delta * _speed / static_cast<float>(substeps) : delta;
    if (!(each > 0) || !chipmunk::finite(each)) return;
    // Held for the step: a contact handler may let the scene's last
    // reference go, and the scene destroys this world.
    const RefPtr<Scene> scene(_scene);  // let go of last: may destroy this world
    // Bodies whose nodes moved since the last step go where the nodes stand.
    // Following reads the nodes and sets Chipmunk's body, calling no script,
    // so the world's bodies stay as they are meanwhile.
    for (PhysicsBody* body : _bodies)
        if (body->followsNodeNext()) body->followNode();
    for (int i = 0; i < substeps; ++i) {
        // Bodies may have become static or stopped turning since.
        for (PhysicsJoint* joint : _joints) placeJoint(joint);
        chipmunk::lib().cpSpaceStep(_space, each);
        for (PhysicsBody* body : _bodies) chipmunk::settleMotion(body->getCPBody());
    }
    moveNodesToBodies();
}

void PhysicsWorld::update(float delta) {
    if (!_autoStep || !(delta >= 0) || !chipmunk::finite(delta)) return;
    _updateTime += delta;
    if (++_updateFrames < _updateRate) return;
    const float time = _updateTime;
    _updateTime = 0;
    _updateFrames = 0;
    step(time);
}

void PhysicsWorld::moveNodesToBodies() {
    const Vector<PhysicsBody*> bodies = _bodies;  // held while nodes move
    const ScopedValue<int> moving(s_movingNodes, s_movingNodes + 1);
    const unsigned int pass = ++_movePasses;
    for (PhysicsBody* body : bodies) moveNodeToBody(body, pass);
}

bool PhysicsWorld::nodeToMove(const PhysicsBody* body, unsigned int pass) const {
    // A node moved during the step (by a contact handler) stays where it
    // was put: its body follows it as the next step begins.
    return body->getNode() && body->getWorld() == this && !body->followsNodeNext() &&
           !body->nodeMovedIn(pass);
}

void PhysicsWorld::moveNodeToBody(PhysicsBody* body, unsigned int pass) {
    if (!nodeToMove(body, pass)) return;
    for (;;) {
        PhysicsBody* topmost = nullptr;
        for (Node* parent = body->getNode()->getParent(); parent; parent = parent->getParent())
            if (PhysicsBody* above = parent->getPhysicsBody(); above && nodeToMove(above, pass))
                topmost = above;
        if (!topmost) break;
        topmost->moveNodeHere(pass);
    }
    body->moveNodeHere(pass);
}

// ---- contacts ----

namespace {

PhysicsShape* ownerOf(cpShape* shape) {
    return static_cast<PhysicsShape*>(chipmunk::lib().cpShapeGetUserData(shape));
}

PhysicsContactData contactDataOf(cpArbiter* arbiter) {
    const cpContactPointSet set = chipmunk::lib().cpArbiterGetContactPointSet(arbiter);
    PhysicsContactData data;
    const int most = PhysicsContactData::POINT_MAX;  // a copy: std::min takes references
    data.count = std::min(std::max(set.count, 0), most);
    for (int i = 0; i < data.count; ++i) data.points[i] = chipmunk::vec2(set.points[i].pointA);
    data.normal = chipmunk::vec2(set.normal);
    return data;
}

PhysicsContact* contactOf(cpArbiter* arbiter) {
    return static_cast<PhysicsContact*>(chipmunk::lib().cpArbiterGetUserData(arbiter));
}

// The pair's shapes, in the arbiter's order; null for a Chipmunk shape
// that no engine shape owns.
std::pair<PhysicsShape*, PhysicsShape*> shapesOf(cpArbiter* arbiter) {
    cpShape* a = nullptr;
    cpShape* b = nullptr;
    chipmunk::lib().cpArbiterGetShapes(arbiter, &a, &b);
    return {ownerOf(a), ownerOf(b)};
}

// Whether the pair collides by its collision masks: each one's category
// meets the other's mask.
bool collide(const PhysicsShape& a, const PhysicsShape& b) {
    return (a.getCategoryBitmask() & b.getCollisionBitmask()) != 0 &&
           (b.getCategoryBitmask() & a.getCollisionBitmask()) != 0;
}

// Whether the pair's listeners hear of it: one's category meets the
// other's contact-test mask, either way round.
bool reported(const PhysicsShape& a, const PhysicsShape& b) {
    return (a.getCategoryBitmask() & b.getContactTestBitmask()) != 0 ||
           (b.getCategoryBitmask() & a.getContactTestBitmask()) != 0;
}

}  // namespace

bool PhysicsWorld::raise(PhysicsContact* contact, PhysicsContactPreSolve* preSolve,
                         const PhysicsContactPostSolve* postSolve) {
    contact->setResult(true);
    contact->resetStopped();
    contact->setRecords(preSolve, postSolve);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(contact);
    contact->setRecords(nullptr, nullptr);
    return contact->getResult();
}

bool PhysicsWorld::contactBegan(cpArbiter* arbiter) {
    const auto [shapeA, shapeB] = shapesOf(arbiter);
    if (!shapeA || !shapeB) return true;
    // A pair that may not collide passes through, with no pre-solve or
    // post-solve; Chipmunk still tells it separating. The others collide
    // (or pass) unseen when no contact-test mask asks for them.
    const bool colliding = collide(*shapeA, *shapeB);
    if (_destroying || !reported(*shapeA, *shapeB)) return colliding;
    auto* contact = new PhysicsContact(shapeA, shapeB);  // the pair's until it separates
    chipmunk::lib().cpArbiterSetUserData(arbiter, contact);
    _contacts.push_back(RefPtr<PhysicsContact>::adopt(contact));
    contact->setContactData(contactDataOf(arbiter));
    contact->setEventCode(PhysicsContact::EventCode::BEGIN);
    return raise(contact, nullptr, nullptr) && colliding;
}

bool PhysicsWorld::contactPreSolved(cpArbiter* arbiter) {
    // A pair that began colliding passes through while its masks, changed
    // since, keep it from colliding. One that began passing through has no
    // pre-solve: Chipmunk ignores it until it separates.
    const auto [shapeA, shapeB] = shapesOf(arbiter);
    if (shapeA && shapeB && !collide(*shapeA, *shapeB)) return false;
    PhysicsContact* contact = contactOf(arbiter);
    if (!contact || _destroying) return true;
    contact->setContactData(contactDataOf(arbiter));
    contact->setEventCode(PhysicsContact::EventCode::PRESOLVE);
    // The record lives for the event only; scripts that kept it see it gone.
    auto* record = new PhysicsContactPreSolve(arbiter);
    const bool result = raise(contact, record, nullptr) && !record->isIgnored();
    deletePlainObject(record);
    return result;
}

void PhysicsWorld::contactPostSolved(cpArbiter* arbiter) {
    PhysicsContact* contact = contactOf(arbiter);
    if (!contact || _destroying) return;
    contact->setEventCode(PhysicsContact::EventCode::POSTSOLVE);
    auto* record = new PhysicsContactPostSolve(arbiter);
    raise(contact, nullptr, record);
    deletePlainObject(record);
}

void PhysicsWorld::contactSeparated(cpArbiter* arbiter) {
    PhysicsContact* contact = contactOf(arbiter);
    if (!contact) return;
    chipmunk::lib().cpArbiterSetUserData(arbiter, nullptr);
    // Held for its last event: the pair's list held it.
    const RefPtr<PhysicsContact> held(contact);
    _contacts.erase(std::remove(_contacts.begin(), _contacts.end(), contact), _contacts.end());
    if (!_destroying) {
        contact->setEventCode(PhysicsContact::EventCode::SEPARATE);
        raise(contact, nullptr, nullptr);
    }
}

namespace {

// The shapes a Chipmunk query finds, each once (an edge shape has several
// Chipmunk shapes), retained while the callbacks run.
struct FoundShapes {
    Vector<PhysicsShape*> shapes;
    std::unordered_set<const PhysicsShape*> seen;
};

void collectShape(cpShape* shape, void* data) {
    auto* found = static_cast<FoundShapes*>(data);
    auto* owner = static_cast<PhysicsShape*>(chipmunk::lib().cpShapeGetUserData(shape));
    if (owner && found->seen.insert(owner).second) found->shapes.pushBack(owner);
}

}  // namespace

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
    FoundShapes found;
    if (!chipmunk::finite(point)) return found.shapes;
    chipmunk::lib().cpSpacePointQuery(
        _space, chipmunk::vect(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* data) { collectShape(shape, data); }, &found);
    return found.shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const {
    Vector<PhysicsShape*> shapes = getShapes(point);
    PhysicsShape* first = shapes.front();
    // The world's bodies hold the shape beyond this call.
    return first;
}

void PhysicsWorld::callForShapes(const Vector<PhysicsShape*>& shapes,
                                 const PhysicsQueryPointCallbackFunc& func, void* data) {
    if (!func) return;
    for (PhysicsShape* shape : shapes)
        if (!func(*this, *shape, data)) break;
}

void PhysicsWorld::queryPoint(PhysicsQueryPointCallbackFunc func, const Vec2& point, void* data) {
    callForShapes(getShapes(point), func, data);
}

void PhysicsWorld::queryRect(PhysicsQueryRectCallbackFunc func, const Rect& rect, void* data) {
    FoundShapes found;
    const cpBB box = cpBBNew(rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMaxY());
    if (!chipmunk::finite(rect.origin) || !chipmunk::finite(Vec2(rect.size.width, rect.size.height))) return;
    chipmunk::lib().cpSpaceBBQuery(
        _space, box, CP_SHAPE_FILTER_ALL, [](cpShape* shape, void* found) { collectShape(shape, found); },
        &found);
    callForShapes(found.shapes, func, data);
}

void PhysicsWorld::rayCast(PhysicsRayCastCallbackFunc func, const Vec2& start, const Vec2& end, void* data) {
    if (!func || !chipmunk::finite(start) || !chipmunk::finite(end) || start == end) return;
    struct Hit {
        PhysicsRayCastInfo info;
        RefPtr<PhysicsShape> shape;  // kept while the callbacks run
    };
    struct Hits {
        Vec2 start, end;
        std::vector<std::unique_ptr<Hit>> all;
    } hits{start, end, {}};
    chipmunk::lib().cpSpaceSegmentQuery(
        _space, chipmunk::vect(start), chipmunk::vect(end), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* data) {
            auto* found = static_cast<Hits*>(data);
            auto hit = std::make_unique<Hit>();
            hit->shape = static_cast<PhysicsShape*>(chipmunk::lib().cpShapeGetUserData(shape));
            hit->info.shape = hit->shape;
            hit->info.start = found->start;
            hit->info.end = found->end;
            hit->info.contact = chipmunk::vec2(point);
            hit->info.normal = chipmunk::vec2(normal);
            hit->info.fraction = static_cast<float>(alpha);
            found->all.push_back(std::move(hit));
        },
        &hits);
    for (auto& hit : hits.all) {
        hit->info.data = data;
        if (!func(*this, hit->info, data)) break;
    }
}

}  // namespace veng
