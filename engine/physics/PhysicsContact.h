// Contacts of the 2-D physics. A world raises a PhysicsContact event through
// the director's event dispatcher when two shapes that ask for it (one's
// category meets the other's contact-test mask) begin touching, on every
// step they touch (pre-solve and post-solve, each with a record over
// Chipmunk's arbiter) and when they separate. Contact listeners take the
// event, filtered by a group, a pair of bodies or a pair of shapes.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/EventListener.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/base/RefPtr.h"

struct cpArbiter;

namespace veng {

class PhysicsBody;
class PhysicsShape;
class PhysicsContactPreSolve;
class PhysicsContactPostSolve;

class PhysicsContact : public EventCustom {
public:
    // The name contact events travel under.
    static const std::string EVENT_NAME;

    enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    EventCode getEventCode() const { return _eventCode; }
    // The contact points of this step and of the step before; null before
    // there are any.
    const PhysicsContactData* getContactData() const { return _hasData ? &_contactData : nullptr; }
    const PhysicsContactData* getPreContactData() const { return _hasPreData ? &_preContactData : nullptr; }

    // The engine's side: a world makes one contact per touching pair.
    PhysicsContact(PhysicsShape* a, PhysicsShape* b);
    void setEventCode(EventCode code) { _eventCode = code; }
    // The points of a new step; the current ones become the previous.
    void setContactData(const PhysicsContactData& data);
    // What the listeners answered begin or pre-solve: the contact goes on
    // only if none said false.
    bool getResult() const { return _result; }
    void setResult(bool result) { _result = result; }
    // The record of the pre-solve or post-solve now being raised, else null.
    PhysicsContactPreSolve* getPreSolve() const { return _preSolve; }
    const PhysicsContactPostSolve* getPostSolve() const { return _postSolve; }
    void setRecords(PhysicsContactPreSolve* preSolve, const PhysicsContactPostSolve* postSolve) {
        _preSolve = preSolve;
        _postSolve = postSolve;
    }

private:
    RefPtr<PhysicsShape> _shapeA;
    RefPtr<PhysicsShape> _shapeB;
    EventCode _eventCode = EventCode::NONE;
    PhysicsContactData _contactData;
    PhysicsContactData _preContactData;
    bool _hasData = false;
    bool _hasPreData = false;
    bool _result = true;
    PhysicsContactPreSolve* _preSolve = nullptr;
    const PhysicsContactPostSolve* _postSolve = nullptr;
};

// What a pre-solve handler may change about this step's contact. Valid only
// while the pre-solve event is raised: the world destroys it afterwards.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}
    virtual ~PhysicsContactPreSolve() = default;

    float getFriction() const;
    float getRestitution() const;
    Vec2 getSurfaceVelocity() const;
    // Values that are not finite are ignored.
    void setFriction(float friction);
    void setRestitution(float restitution);
    void setSurfaceVelocity(const Vec2& velocity);
    // The pair stops colliding until it separates.
    void ignore();
    bool isIgnored() const { return _ignored; }

private:
    cpArbiter* _arbiter;
    bool _ignored = false;
};

// What the solver made of this step's contact, for a post-solve handler.
// Valid only while the post-solve event is raised.
class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(cpArbiter* arbiter) : _arbiter(arbiter) {}
    virtual ~PhysicsContactPostSolve() = default;

    float getFriction() const;
    float getRestitution() const;
    Vec2 getSurfaceVelocity() const;

private:
    cpArbiter* _arbiter;
};

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();

    EventListenerPhysicsContact() = default;
    bool init();

    // Begin and pre-solve answer whether the contact goes on; an empty
    // callback lets it.
    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<bool(PhysicsContact&, PhysicsContactPreSolve&)> onContactPreSolve;
    std::function<void(PhysicsContact&, const PhysicsContactPostSolve&)> onContactPostSolve;
    std::function<void(PhysicsContact&)> onContactSeparate;

    // Whether this listener takes contacts between the two shapes.
    virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);
    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;

protected:
    void copyCallbacksTo(EventListenerPhysicsContact* other) const;

private:
    void onContact(EventCustom* event);
};

// Contacts where either shape is in the group.
class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithGroup* clone() override;

private:
    int _group = 0;
};

// Contacts between the two bodies, in either order.
class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithBodies* create(PhysicsBody* bodyA, PhysicsBody* bodyB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithBodies* clone() override;

private:
    RefPtr<PhysicsBody> _bodyA;
    RefPtr<PhysicsBody> _bodyB;
};

// Contacts between the two shapes, in either order.
class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithShapes* create(PhysicsShape* shapeA, PhysicsShape* shapeB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithShapes* clone() override;

private:
    RefPtr<PhysicsShape> _shapeA;
    RefPtr<PhysicsShape> _shapeB;
};

}  // namespace veng
