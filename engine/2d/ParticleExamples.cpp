/*
 * Gives each preset class its two factories and its init from one macro. Every route ends in
 * initWithTotalParticles: create goes through init, which passes the preset's default, while
 * createWithTotalParticles passes the caller's count straight on.
 */
#include "engine/2d/ParticleExamples.h"

#include "engine/base/Creation.h"

namespace veng {

// Each preset's default budget.
#define VENG_PARTICLE_PRESET(Name, defaultCount)                                              \
    Name* Name::create() {                                                                    \
        return createInitialized<Name>([](Name* system) { return system->init(); });          \
    }                                                                                         \
    Name* Name::createWithTotalParticles(int numberOfParticles) {                             \
        return createInitialized<Name>(                                                       \
            [&](Name* system) { return system->initWithTotalParticles(numberOfParticles); }); \
    }                                                                                         \
    bool Name::init() { return initWithTotalParticles(defaultCount); }

// The number is used by init alone. ParticleFire::create() ends up with 250 particles, and
// createWithTotalParticles(40) with 40. Zero is accepted by initWithTotalParticles too.
VENG_PARTICLE_PRESET(ParticleExplosion, 700)
VENG_PARTICLE_PRESET(ParticleFire, 250)
VENG_PARTICLE_PRESET(ParticleFireworks, 1500)
VENG_PARTICLE_PRESET(ParticleFlower, 250)
VENG_PARTICLE_PRESET(ParticleGalaxy, 200)
VENG_PARTICLE_PRESET(ParticleMeteor, 150)
VENG_PARTICLE_PRESET(ParticleRain, 1000)
VENG_PARTICLE_PRESET(ParticleSmoke, 200)
VENG_PARTICLE_PRESET(ParticleSnow, 700)
VENG_PARTICLE_PRESET(ParticleSpiral, 500)
VENG_PARTICLE_PRESET(ParticleSun, 350)

#undef VENG_PARTICLE_PRESET

}  // namespace veng
