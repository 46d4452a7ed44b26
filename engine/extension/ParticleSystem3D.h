// The base of the 3D particle systems: a node with a particle quota, a
// blend function, enabled and keep-local flags and a running state that
// start, stop, pause and resume move. The stand-in simulates no particles:
// emitters, affectors and renderers are noted in the call recorder, not
// kept.
#pragma once

#include "engine/2d/Node.h"
#include "engine/base/Types.h"

namespace veng {

class Particle3DAffector;
class Particle3DEmitter;
class Particle3DRender;

class ParticleSystem3D : public Node {
public:
    enum class State : int { STOP = 0, RUNNING = 1, PAUSE = 2 };

    // Public so that scripts' "new" can make one.
    ParticleSystem3D();
    std::string getDescription() const override;

    virtual void startParticleSystem() { _state = State::RUNNING; }
    virtual void stopParticleSystem() { _state = State::STOP; }
    virtual void pauseParticleSystem();
    virtual void resumeParticleSystem();
    State getState() const { return _state; }
    int getAliveParticleCount() const { return 0; }

    void setEmitter(Particle3DEmitter* emitter);
    void setRender(Particle3DRender* render);
    void addAffector(Particle3DAffector* affector);
    void removeAffector(int index);
    void removeAllAffector();

    void setParticleQuota(unsigned int quota) { _particleQuota = quota; }
    unsigned int getParticleQuota() const { return _particleQuota; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }

    // A clone (of a derived system) takes over these values.
    void copyClonedState(const ParticleSystem3D& model);

protected:
    State _state = State::STOP;
    unsigned int _particleQuota = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _isEnabled = true;
    bool _keepLocal = false;
};

}  // namespace veng
