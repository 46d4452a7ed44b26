// Hand-written engine classes of the second probe module: the records of the
// editor and optional modules, and a service that is not reference counted.
#pragma once

#include "engine/base/PlainSingleton.h"
#include "engine/base/Ref.h"
#include "engine/studio/timeline/AnimationInfo.h"
#include "engine/3d/MeshVertexAttrib.h"
#include "engine/navmesh/NavMeshRecords.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/renderer/TexParams.h"

namespace veng {

// Keeps what it is given of each record and hands fixed ones out.
class ProbeRecords : public Ref {
public:
    void setMaterial(const PhysicsMaterial& material) { _material = material; }
    PhysicsMaterial getMaterial() const { return _material; }
    void setAnimationInfo(const AnimationInfo& info) { _info = info; }
    AnimationInfo getAnimationInfo() const { return _info; }
    void setAgentParam(const NavMeshAgentParam& param) { _agent = param; }
    float getAgentMaxSpeed() const { return _agent.maxSpeed; }
    int getAgentUpdateFlags() const { return _agent.updateFlags; }
    void setTexParams(const TexParams& params) { _texParams = params; }
    unsigned int getTexWrapT() const { return _texParams.wrapT; }
    OffMeshLinkData getOffMeshLink() const { return {Vec3(1, 2, 3), Vec3(4, 5, 6)}; }
    MeshVertexAttrib getVertexAttrib() const { return {3, 0x1406, 1, 12}; }
    // The contact of two points, or none.
    const PhysicsContactData* getContact(bool touching) {
        _contact.count = 2;
        _contact.points[1] = Vec2(3, 4);
        _contact.normal = Vec2(0, 1);
        return touching ? &_contact : nullptr;
    }
    bool holdsRef(Ref* object) const { return object != nullptr; }

private:
    PhysicsMaterial _material;
    AnimationInfo _info;
    NavMeshAgentParam _agent;
    TexParams _texParams;
    PhysicsContactData _contact;
};

// A service that is not reference counted, made and destroyed by the engine
// as the audio engine and the other plain singletons are.
class ProbeService {
public:
    static ProbeService* getInstance() { return PlainSingleton<ProbeService>::get(); }
    static void destroyInstance() { PlainSingleton<ProbeService>::destroy(); }
    virtual ~ProbeService() = default;
    int getValue() const { return 11; }

private:
    friend class PlainSingleton<ProbeService>;
    ProbeService() = default;
};

}  // namespace veng
