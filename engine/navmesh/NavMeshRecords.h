// Records of the navigation mesh: an agent's parameters and the off-mesh link
// an agent is crossing.
#pragma once

#include "engine/math/Vec3.h"

namespace veng {

struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 0.6f * 12.0f;
    float pathOptimizationRange = 0.6f * 30.0f;
    float separationWeight = 2.0f;
    // Crowd update flags: anticipate turns, obstacle avoidance, visibility
    // and topology optimisation.
    unsigned char updateFlags = 27;
    unsigned char obstacleAvoidanceType = 3;
    unsigned char queryFilterType = 0;
};

struct OffMeshLinkData {
    Vec3 startPosition;
    Vec3 endPosition;
};

}  // namespace veng
