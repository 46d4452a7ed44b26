/*
 * Keeps lists of retained objects and constraints in step with a Bullet world, and drives that
 * world through the module's table. Adding takes an item out of its former world, lists it here,
 * sets its back pointer and then registers it with Bullet; removal undoes this while a local
 * reference keeps the item alive. A step copies node poses to bodies, simulates, copies the
 * results back from the top of the tree down, and finally reports contacts. Contact and ray
 * results get back to engine objects through Bullet's user pointers.
 */
#include "engine/physics3d/Physics3DWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "engine/base/RefPtr.h"
#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DObject.h"

namespace veng {

Physics3DWorld::Physics3DWorld() {
    if (!bullet::load()) return;
    _world = bullet::lib().newWorld();
    bullet::lib().setWorldGravity(_world, btVector3(0, -9.8f, 0));
}

Physics3DWorld::~Physics3DWorld() {
    if (!_world) return;
    // Constraints go first because Bullet's constraints refer to the bodies they join. Clearing
    // the back pointers matters for items that outlive this world.
    removeAllPhysics3DConstraints();
    removeAllPhysics3DObjects();
    bullet::lib().deleteWorld(_world);
}

void Physics3DWorld::setGravity(const Vec3& gravity) {
    bullet::lib().setWorldGravity(_world, bullet::toBullet(gravity));
}
Vec3 Physics3DWorld::getGravity() const { return bullet::fromBullet(_world->getGravity()); }

// Touches the Bullet world and not the object list, so it can be paired with detachNative around a
// change. Bullet takes the filter group and mask at insertion, so a new mask takes effect through
// such a pair.
void Physics3DWorld::attachNative(Physics3DObject* object) {
    btCollisionObject* native = object->collisionObject();
    if (!native) return;
    // The mask's bits as Bullet's signed filter.
    const int mask = static_cast<int>(object->getMask());
    if (auto* body = btRigidBody::upcast(native)) {
        // Bullet lets a pair meet when each one's group is in the other's mask. DefaultFilter is 1
        // and StaticFilter is 2, so a body with mask 1 meets dynamic bodies but passes through
        // static and kinematic ones.
        const int group = body->isStaticOrKinematicObject() ? btBroadphaseProxy::StaticFilter
                                                            : btBroadphaseProxy::DefaultFilter;
        _world->addRigidBody(body, group, mask);
    } else {
        _world->addCollisionObject(native, btBroadphaseProxy::DefaultFilter, mask);
    }
}

void Physics3DWorld::detachNative(Physics3DObject* object) {
    btCollisionObject* native = object->collisionObject();
    if (!native) return;
    // removeRigidBody also drops the body from the world's list of non-static bodies, which
    // addRigidBody filled.
    if (auto* body = btRigidBody::upcast(native))
        _world->removeRigidBody(body);
    else
        _world->removeCollisionObject(native);
}

void Physics3DWorld::addPhysics3DObject(Physics3DObject* object) {
    // Refusing duplicates keeps at most one entry per object, which is why removal can stop at the
    // first match.
    if (!object || std::find(_objects.begin(), _objects.end(), object) != _objects.end()) return;
    RefPtr<Physics3DObject> held(object);  // before another world lets go of it
    if (Physics3DWorld* other = object->getPhysicsWorld()) other->removePhysics3DObject(object);
    _objects.push_back(std::move(held));
    // Must follow the removal from the other world, which sets this pointer to null.
    object->setPhysicsWorld(this);
    attachNative(object);
}

void Physics3DWorld::removePhysics3DObject(Physics3DObject* object) {
    auto found = std::find(_objects.begin(), _objects.end(), object);
    if (found == _objects.end()) return;
    // Taking the reference out before the erase keeps the object alive for the two calls below,
    // even if the list held the last one.
    const RefPtr<Physics3DObject> held = std::move(*found);
    _objects.erase(found);
    detachNative(object);
    object->setPhysicsWorld(nullptr);
}

void Physics3DWorld::removeAllPhysics3DObjects() {
    std::vector<RefPtr<Physics3DObject>> objects;
    // The member list is already empty while objects are detached and released, so code run by a
    // release can't disturb this loop.
    objects.swap(_objects);
    for (RefPtr<Physics3DObject>& object : objects) {
        detachNative(object);
        object->setPhysicsWorld(nullptr);
        object = nullptr;
    }
}

void Physics3DWorld::addPhysics3DConstraint(Physics3DConstraint* constraint,
                                            bool disableCollisionsBetweenLinkedObjs) {
    // A constraint without a native part is refused here, so the removal paths can pass theirs to
    // Bullet without a check.
    if (!constraint || !constraint->getbtContraint() ||
        std::find(_constraints.begin(), _constraints.end(), constraint) != _constraints.end())
        return;
    RefPtr<Physics3DConstraint> held(constraint);  // before another world lets go of it
    if (Physics3DWorld* other = constraint->getPhysicsWorld()) other->removePhysics3DConstraint(constraint);
    _constraints.push_back(std::move(held));
    constraint->setPhysicsWorld(this);
    _world->addConstraint(constraint->getbtContraint(), disableCollisionsBetweenLinkedObjs);
}

void Physics3DWorld::removePhysics3DConstraint(Physics3DConstraint* constraint) {
    auto found = std::find(_constraints.begin(), _constraints.end(), constraint);
    if (found == _constraints.end()) return;
    const RefPtr<Physics3DConstraint> held = std::move(*found);
    _constraints.erase(found);
    _world->removeConstraint(constraint->getbtContraint());
    constraint->setPhysicsWorld(nullptr);
}

void Physics3DWorld::removeAllPhysics3DConstraints() {
    std::vector<RefPtr<Physics3DConstraint>> constraints;
    constraints.swap(_constraints);
    for (RefPtr<Physics3DConstraint>& constraint : constraints) {
        _world->removeConstraint(constraint->getbtContraint());
        constraint->setPhysicsWorld(nullptr);
        constraint = nullptr;
    }
}

namespace {

// How many nodes lie above `node`.
size_t depthOf(const Node* node) {
    // Counts parents up to the root: a root gives 0, its child 1 and its grandchild 2.
    size_t depth = 0;
    for (const Node* parent = node->getParent(); parent; parent = parent->getParent()) ++depth;
    return depth;
}

}  // namespace

std::vector<RefPtr<Physics3DComponent>> Physics3DWorld::componentsOnNodes() const {
    std::vector<RefPtr<Physics3DComponent>> components;
    for (Physics3DObject* object : _objects) {
        Physics3DComponent* component = object->getComponent();
        // The link must hold both ways, and the component must sit on a node because stepSimulate
        // takes the depth of its owner.
        if (component && component->getPhysics3DObject() == object && component->getOwner())
            components.emplace_back(component);
    }
    return components;
}

void Physics3DWorld::stepSimulate(float dt) {
    // NaN and infinity would spoil Bullet's accumulated time; zero is let through and still runs
    // the syncs and reports.
    if (!std::isfinite(dt) || dt < 0) return;
    // No script runs from here to the collision reports: the list stands.
    std::vector<RefPtr<Physics3DComponent>> components = componentsOnNodes();
    for (Physics3DComponent* component : components) component->syncBeforeStep();
    // Bullet's defaults apply: steps of 1/60 s, at most one per call. From an empty accumulator,
    // 0.04 s makes two steps due, of which one runs and the other is dropped, while the remaining
    // 0.0067 s carries over.
    _world->stepSimulation(dt);
    // A node is placed in its parent's space: a parent whose body moves it
    // goes first.
    std::vector<std::pair<size_t, Physics3DComponent*>> byDepth;
    for (Physics3DComponent* component : components)
        byDepth.emplace_back(depthOf(component->getOwner()), component);
    // Depths 2, 0, 1 become 0, 1, 2; being stable, the sort leaves nodes of equal depth in the
    // order of the object list.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : byDepth) entry.second->syncAfterStep();
    // Comes after the node sync, so callbacks see nodes where this step left them.
    if (needCollisionChecking()) collisionChecking();
}

bool Physics3DWorld::needCollisionChecking() const {
    return std::any_of(_objects.begin(), _objects.end(),
                       [](const Physics3DObject* o) { return o->needCollisionCallback(); });
}

namespace {

Physics3DObject* ownerOf(const btCollisionObject* object) {
    // The cast is valid because the user pointer is expected to be null or a Physics3DObject.
    return object ? static_cast<Physics3DObject*>(object->getUserPointer()) : nullptr;
}

}  // namespace

void Physics3DWorld::collisionChecking() {
    // Every report is gathered first and its objects held, with the world,
    // so a callback may change or let go of the world, its objects or their
    // callbacks.
    const RefPtr<Physics3DWorld> hold(this);
    std::vector<Physics3DCollisionInfo> reports;
    std::vector<RefPtr<Physics3DObject>> held;
    btDispatcher* dispatcher = _world->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        // Bullet keeps a manifold while two objects' bounds overlap, so one without contact points
        // is not a touch.
        if (contacts == 0) continue;
        Physics3DObject* a = ownerOf(manifold->getBody0());
        Physics3DObject* b = ownerOf(manifold->getBody1());
        // One callback in the pair is enough to build a report; pairs with an object unknown to
        // the engine are skipped.
        if (!a || !b || (!a->needCollisionCallback() && !b->needCollisionCallback())) continue;
        Physics3DCollisionInfo info;
        info.objA = a;
        info.objB = b;
        for (int p = 0; p < contacts; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            info.collisionPointList.push_back(
                {bullet::fromBullet(point.m_localPointA), bullet::fromBullet(point.getPositionWorldOnA()),
                 bullet::fromBullet(point.m_localPointB), bullet::fromBullet(point.getPositionWorldOnB()),
                 bullet::fromBullet(point.m_normalWorldOnB)});
        }
        held.emplace_back(a);
        held.emplace_back(b);
        reports.push_back(std::move(info));
    }
    for (const Physics3DCollisionInfo& info : reports) {
        // Both objects get the same report, with A and B in the same places, and A's callback runs
        // first. Each callback is read just before its turn, so one cleared by an earlier call is
        // not run.
        for (Physics3DObject* object : {info.objA, info.objB}) {
            // A copy: the callback may replace the object's own.
            Physics3DObject::CollisionCallbackFunc callback = object->getCollisionCallback();
            if (callback) callback(info);
        }
    }
}

bool Physics3DWorld::rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result) {
    const btVector3 from = bullet::toBullet(startPos), to = bullet::toBullet(endPos);
    // The callback's default filter is group 1 with a full mask, so an object whose own mask lacks
    // bit 1 is not hit.
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    _world->rayTest(from, to, closest);
    if (!closest.hasHit()) return false;
    if (result) {
        result->hitPosition = bullet::fromBullet(closest.m_hitPointWorld);
        result->hitNormal = bullet::fromBullet(closest.m_hitNormalWorld);
        // A bare pointer, not retained for the caller, and null when the native object has no user
        // pointer.
        result->hitObj = ownerOf(closest.m_collisionObject);
    }
    return true;
}

void Physics3DWorld::debugDraw(Renderer*) {}

}  // namespace veng
