#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "engine/physics/ChipmunkSupport.h"
#include "engine/standin/RetainedPointer.h"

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

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene), _space(cpSpaceNew()) {
    cpSpaceSetUserData(_space, this);
    cpSpaceSetSleepTimeThreshold(_space, kSleepTimeThreshold);
    cpSpaceSetGravity(_space, chipmunk::vect(_gravity));
}

PhysicsWorld::~PhysicsWorld() {
    removeAllJoints(true);
    removeAllBodies();
    cpSpaceFree(_space);
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->getWorld() == this) return;
    body->retain();
    if (PhysicsWorld* earlier = body->getWorld()) earlier->removeBody(body);
    _bodies.pushBack(body);
    body->release();
    body->setWorld(this);
    placeBody(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->getWorld() != this) return;
    // A joint ends with either of its bodies leaving.
    while (!body->getJoints().empty()) PhysicsJoint::destroy(body->getJoints().back());
    removeBodyFromSpace(body);
    body->setWorld(nullptr);
    _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) { removeBody(getBody(tag)); }

void PhysicsWorld::removeAllBodies() {
    while (!_bodies.empty()) removeBody(_bodies.back());
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

void PhysicsWorld::placeBody(PhysicsBody* body) {
    if (!body || body->getWorld() != this) return;
    if (!body->isEnabled()) {
        removeBodyFromSpace(body);
        return;
    }
    cpBody* cp = body->getCPBody();
    if (!cpBodyGetSpace(cp)) cpSpaceAddBody(_space, cp);
    for (PhysicsShape* shape : body->getShapes()) addShapeToSpace(shape);
    // A body asked to rest before it joined goes to sleep now.
    if (body->wantsRest()) body->setResting(true);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    for (PhysicsShape* shape : body->getShapes()) removeShapeFromSpace(shape);
    cpBody* cp = body->getCPBody();
    if (cpBodyGetSpace(cp) == _space) cpSpaceRemoveBody(_space, cp);
}

void PhysicsWorld::addShapeToSpace(PhysicsShape* shape) {
    PhysicsBody* body = shape ? shape->getBody() : nullptr;
    if (!body || cpBodyGetSpace(body->getCPBody()) != _space) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (!cpShapeGetSpace(cp)) cpSpaceAddShape(_space, cp);
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (!shape) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (cpShapeGetSpace(cp) == _space) cpSpaceRemoveShape(_space, cp);
}

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (!joint || joint->getWorld() == this) return;
    if (PhysicsWorld* earlier = joint->getWorld()) earlier->removeJoint(joint, false);
    _joints.push_back(joint);
    joint->setWorld(this);
    placeJoint(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (!joint || joint->getWorld() != this) return;
    forgetJoint(joint);
    if (destroy) PhysicsJoint::destroy(joint);
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    while (!_joints.empty()) removeJoint(_joints.back(), destroy);
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint) {
    for (cpConstraint* cp : joint->chipmunkConstraints())
        if (cpConstraintGetSpace(cp) == _space) cpSpaceRemoveConstraint(_space, cp);
    _joints.erase(std::remove(_joints.begin(), _joints.end(), joint), _joints.end());
    joint->setWorld(nullptr);
}

void PhysicsWorld::placeJoint(PhysicsJoint* joint) {
    if (!joint || joint->getWorld() != this) return;
    for (cpConstraint* cp : joint->chipmunkConstraints()) {
        const bool inSpace = cpConstraintGetSpace(cp) == _space;
        if (joint->isEnabled() && !inSpace)
            cpSpaceAddConstraint(_space, cp);
        else if (!joint->isEnabled() && inSpace)
            cpSpaceRemoveConstraint(_space, cp);
    }
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!chipmunk::finite(gravity)) return;
    _gravity = gravity;
    cpSpaceSetGravity(_space, chipmunk::vect(gravity));
}

void PhysicsWorld::step(float delta) {
    if (!(delta > 0) || !chipmunk::finite(delta) || cpSpaceIsLocked(_space)) return;
    const float each = delta * _speed / static_cast<float>(_substeps);
    if (!(each > 0)) return;
    for (int i = 0; i < _substeps; ++i) cpSpaceStep(_space, each);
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
    auto* owner = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
    if (owner && found->seen.insert(owner).second) found->shapes.pushBack(owner);
}

}  // namespace

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
    FoundShapes found;
    if (!chipmunk::finite(point)) return found.shapes;
    cpSpacePointQuery(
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
    cpSpaceBBQuery(
        _space, box, CP_SHAPE_FILTER_ALL, [](cpShape* shape, void* found) { collectShape(shape, found); },
        &found);
    callForShapes(found.shapes, func, data);
}

void PhysicsWorld::rayCast(PhysicsRayCastCallbackFunc func, const Vec2& start, const Vec2& end, void* data) {
    if (!func || !chipmunk::finite(start) || !chipmunk::finite(end) || start == end) return;
    struct Hit {
        PhysicsRayCastInfo info;
        RetainedPointer<PhysicsShape> shape;  // kept while the callbacks run
    };
    struct Hits {
        Vec2 start, end;
        std::vector<std::unique_ptr<Hit>> all;
    } hits{start, end, {}};
    cpSpaceSegmentQuery(
        _space, chipmunk::vect(start), chipmunk::vect(end), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* data) {
            auto* found = static_cast<Hits*>(data);
            auto hit = std::make_unique<Hit>();
            hit->shape = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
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
