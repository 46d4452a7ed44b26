#include "engine/physics/ChipmunkSupport.h"

#include <chipmunk/chipmunk_structs.h>

#include "engine/base/RefPtr.h"

namespace veng::chipmunk {

cpBody* looseShapesBody() {
    static cpBody* body = chipmunk::lib().cpBodyNewStatic();
    return body;
}

void whenUnlocked(cpSpace* space, Ref* keepAlive, std::function<void()> work) {
    if (spaceUnlocked(space)) {
        work();
        return;
    }
    struct Pending {
        RefPtr<Ref> keepAlive;
        std::function<void()> work;
    };
    // Each pending work is its own key, so none replaces another.
    auto* pending = new Pending{RefPtr<Ref>(keepAlive), std::move(work)};
    chipmunk::lib().cpSpaceAddPostStepCallback(
        space,
        [](cpSpace*, void* key, void*) {
            auto* p = static_cast<Pending*>(key);
            p->work();
            delete p;
        },
        pending, nullptr);
}

namespace {

// Within what the engine's floats hold (and so finite for Chipmunk too).
bool representable(cpFloat x) { return std::fabs(x) <= FLT_MAX; }
bool representable(cpVect v) { return representable(v.x) && representable(v.y); }

bool turnsOnAngles(const cpConstraint* c) {
    return chipmunk::lib().cpConstraintIsGearJoint(c) || chipmunk::lib().cpConstraintIsSimpleMotor(c) ||
           chipmunk::lib().cpConstraintIsDampedRotarySpring(c) ||
           chipmunk::lib().cpConstraintIsRatchetJoint(c) || chipmunk::lib().cpConstraintIsRotaryLimitJoint(c);
}

// Chipmunk's own fields are written directly here: its setters check the
// whole body and would abort on the very values being mended.
void stop(cpBody* body) {
    body->v = body->v_bias = body->f = cpvzero;
    body->w = body->w_bias = body->t = 0;
}

void updatePosition(cpBody* body, cpFloat dt) {
    const cpVect p = cpvadd(body->p, cpvmult(cpvadd(body->v, body->v_bias), dt));
    const cpFloat a = body->a + (body->w + body->w_bias) * dt;
    if (!representable(p) || !representable(a)) stop(body);
    chipmunk::lib().cpBodyUpdatePosition(body, dt);
}

// What is kept of a velocity or turn over a step of `dt` under `damping`:
// all of it for none (or one that is not a number), never less than none.
cpFloat keptUnder(float damping, cpFloat dt) {
    return damping > 0 ? std::max<cpFloat>(0, 1 - dt * damping) : 1;
}

}  // namespace

void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt, const PhysicsBodyMotion& own) {
    if (!(body->m > 0) || !(body->i > 0)) return;  // nothing Chipmunk could move
    if (!own.gravity) gravity = cpvzero;
    const cpVect v =
        cpvadd(cpvmult(body->v, damping), cpvmult(cpvadd(gravity, cpvmult(body->f, body->m_inv)), dt));
    const cpFloat w = body->w * damping + body->t * body->i_inv * dt;
    if (!representable(v) || !representable(w)) stop(body);
    chipmunk::lib().cpBodyUpdateVelocity(body, gravity, damping, dt);
    // Slowing and limiting only shrink a finite motion.
    body->v = cpvmult(body->v, keptUnder(own.linearDamping, dt));
    body->w *= keptUnder(own.angularDamping, dt);
    const cpFloat speed = cpvlength(body->v), speedLimit = std::max(own.velocityLimit, 0.0f);
    if (speed > speedLimit) body->v = cpvmult(body->v, speedLimit / speed);
    const cpFloat turnLimit = std::max(own.angularVelocityLimit, 0.0f);
    if (std::fabs(body->w) > turnLimit) body->w = std::copysign(turnLimit, body->w);
}

cpDataPointer bodyUserData(const cpBody* body) { return body->userData; }

bool solvable(cpConstraint* constraint) {
    const cpBody* a = chipmunk::lib().cpConstraintGetBodyA(constraint);
    const cpBody* b = chipmunk::lib().cpConstraintGetBodyB(constraint);
    // A static body's mass and moment are infinite; so is the moment of a
    // body kept from turning.
    if (turnsOnAngles(constraint)) return a->i < INFINITY || b->i < INFINITY;
    return a->m < INFINITY || b->m < INFINITY;
}

void keepMotionFinite(cpBody* body, cpBodyVelocityFunc velocity) {
    chipmunk::lib().cpBodySetVelocityUpdateFunc(body, velocity);
    chipmunk::lib().cpBodySetPositionUpdateFunc(body, updatePosition);
}

void settleMotion(cpBody* body) {
    if (!representable(body->v) || !representable(body->w) || !representable(body->f) ||
        !representable(body->t))
        stop(body);
}

}  // namespace veng::chipmunk
