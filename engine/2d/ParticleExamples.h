// The eleven ready-made particle systems. Each is a class of its own, so
// scripts see a fire as a fire; the stand-in gives each only its default
// particle budget, no look of its own.
#pragma once

#include "engine/2d/ParticleSystem.h"

namespace veng {

#define VENG_PARTICLE_PRESET(Name)                                    \
    class Name : public ParticleSystemQuad {                          \
    public:                                                           \
        static Name* create();                                        \
        /* Null for a negative count. */                              \
        static Name* createWithTotalParticles(int numberOfParticles); \
        Name() = default;                                             \
        bool init() override;                                         \
    }

VENG_PARTICLE_PRESET(ParticleExplosion);
VENG_PARTICLE_PRESET(ParticleFire);
VENG_PARTICLE_PRESET(ParticleFireworks);
VENG_PARTICLE_PRESET(ParticleFlower);
VENG_PARTICLE_PRESET(ParticleGalaxy);
VENG_PARTICLE_PRESET(ParticleMeteor);
VENG_PARTICLE_PRESET(ParticleRain);
VENG_PARTICLE_PRESET(ParticleSmoke);
VENG_PARTICLE_PRESET(ParticleSnow);
VENG_PARTICLE_PRESET(ParticleSpiral);
VENG_PARTICLE_PRESET(ParticleSun);

#undef VENG_PARTICLE_PRESET

}  // namespace veng
