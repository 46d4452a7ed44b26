/*
 * Keeps a particle system's running state and a few settings that a clone can take over. Pausing
 * and resuming change only _state, while the calls for the emitter, the render and the affectors
 * pass their arguments to noteCall.
 */
#include "engine/extension/ParticleSystem3D.h"

#include "engine/base/CallObserver.h"

namespace veng {

ParticleSystem3D::ParticleSystem3D() = default;

std::string ParticleSystem3D::getDescription() const { return "ParticleSystem3D"; }

// Only a running system pauses, and only a paused one resumes.
void ParticleSystem3D::pauseParticleSystem() {
    if (_state == State::RUNNING) _state = State::PAUSE;
}

void ParticleSystem3D::resumeParticleSystem() {
    if (_state == State::PAUSE) _state = State::RUNNING;
}

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter) {
    noteCall("ParticleSystem3D::setEmitter", emitter);
}

void ParticleSystem3D::setRender(Particle3DRender* render) {
    noteCall("ParticleSystem3D::setRender", render);
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector) {
    noteCall("ParticleSystem3D::addAffector", affector);
}

void ParticleSystem3D::removeAffector(int index) { noteCall("ParticleSystem3D::removeAffector", index); }

void ParticleSystem3D::removeAllAffector() { noteCall("ParticleSystem3D::removeAllAffector"); }

// Only these four settings are taken from the model. The running state is not among them, so a
// copy made from a paused system does not become paused by this call.
void ParticleSystem3D::copyClonedState(const ParticleSystem3D& model) {
    _particleQuota = model._particleQuota;
    _blendFunc = model._blendFunc;
    _isEnabled = model._isEnabled;
    _keepLocal = model._keepLocal;
}

}  // namespace veng
