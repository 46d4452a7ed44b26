/*
 * Runs one crowd agent on behalf of a node. Setters and move requests change only this object's
 * own state at first, and what the crowd needs to know is passed on when the agent has a slot in
 * it. An update has two halves: preUpdate takes the node's position and a pending move to the
 * crowd, and postUpdate brings the crowd's position back and reports the distance left. The agent
 * counts as joined only while _crowd is set and _agentId is not negative, and the crowd calls
 * check both first.
 */
#include "engine/navmesh/NavMeshAgent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/navmesh/NavMeshModule.h"

namespace veng {

namespace {

using navmesh::recast;

// A finite value at least `least`, else the default.
float usable(float value, float least, float otherwise) {
    // The comparison alone turns NaN away but would let positive infinity through.
    return std::isfinite(value) && value >= least ? value : otherwise;
}

// The crowd's parameters for the agent's: values the crowd cannot work with
// (negative, not finite, a configuration index beyond its tables) take the
// defaults instead.
dtCrowdAgentParams crowdParams(const NavMeshAgentParam& p) {
    const NavMeshAgentParam d;
    dtCrowdAgentParams c{};
    c.radius = usable(p.radius, 0, d.radius);
    c.height = usable(p.height, 0.01f, d.height);
    c.maxAcceleration = usable(p.maxAcceleration, 0, d.maxAcceleration);
    c.maxSpeed = usable(p.maxSpeed, 0, d.maxSpeed);
    // Derived from the radius already checked above: 0.6 gives 7.21. The added 0.01 keeps the
    // range above zero for a radius of 0.
    c.collisionQueryRange = usable(p.collisionQueryRange, 0.01f, c.radius * 12 + 0.01f);
    c.pathOptimizationRange = usable(p.pathOptimizationRange, 0.01f, c.radius * 30 + 0.01f);
    c.separationWeight = usable(p.separationWeight, 0, d.separationWeight);
    c.updateFlags = p.updateFlags;
    c.obstacleAvoidanceType = p.obstacleAvoidanceType < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS
                                  ? p.obstacleAvoidanceType
                                  : d.obstacleAvoidanceType;
    c.queryFilterType =
        p.queryFilterType < DT_CROWD_MAX_QUERY_FILTER_TYPE ? p.queryFilterType : d.queryFilterType;
    return c;
}

float distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (!agent) return nullptr;
    agent->initWith(param);
    agent->autorelease();
    return agent;
}

const std::string& NavMeshAgent::getNavMeshAgentComponentName() {
    static const std::string name = "___NavMeshAgentComponent___";
    return name;
}

NavMeshAgent::NavMeshAgent() { setName(getNavMeshAgentComponentName()); }

// Gives the crowd slot back; does nothing when the agent has already left its crowd.
NavMeshAgent::~NavMeshAgent() { removeFromCrowd(); }

bool NavMeshAgent::initWith(const NavMeshAgentParam& param) {
    _param = param;
    applyParameters();
    return true;
}

void NavMeshAgent::setRadius(float radius) {
    _param.radius = radius;
    applyParameters();
}

void NavMeshAgent::setHeight(float height) {
    _param.height = height;
    applyParameters();
}

void NavMeshAgent::setMaxAcceleration(float maxAcceleration) {
    _param.maxAcceleration = maxAcceleration;
    applyParameters();
}

void NavMeshAgent::setMaxSpeed(float maxSpeed) {
    _param.maxSpeed = maxSpeed;
    applyParameters();
}

void NavMeshAgent::setSeparationWeight(float weight) {
    _param.separationWeight = weight;
    applyParameters();
}

void NavMeshAgent::setObstacleAvoidanceType(unsigned char type) {
    _param.obstacleAvoidanceType = type;
    applyParameters();
}

// Outside a crowd the values just wait in _param, and addTo reads them on joining. _param keeps
// what was set, even unusable values: after setMaxSpeed(-1) the getter returns -1 while the crowd
// works with 3.5.
void NavMeshAgent::applyParameters() {
    if (!_crowd || _agentId < 0) return;
    const dtCrowdAgentParams params = crowdParams(_param);
    recast().updateAgentParameters(_crowd, _agentId, params);
}

Vec3 NavMeshAgent::getCurrentVelocity() const {
    if (!_crowd || _agentId < 0) return Vec3();
    const float* v = recast().agent(_crowd, _agentId)->vel;
    return Vec3(v[0], v[1], v[2]);
}

Vec3 NavMeshAgent::getVelocity() const {
    if (!_crowd || _agentId < 0) return Vec3();
    const float* v = recast().agent(_crowd, _agentId)->dvel;
    return Vec3(v[0], v[1], v[2]);
}

// Only records the request, so it also works before the agent joins a mesh. A paused agent stays
// paused, and the move waits for resume. _target holds the raw destination until preUpdate finds
// the nearest point on the mesh.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _destination = destination;
    _target = destination;
    _callback = callback;
    _moving = true;
    _moveRequested = true;
}

// Drops the crowd's target but keeps _moving and _destination, from which resume has the move
// requested again.
void NavMeshAgent::pause() {
    _paused = true;
    if (_crowd && _agentId >= 0) recast().resetMoveTarget(_crowd, _agentId);
}

void NavMeshAgent::resume() {
    if (!_paused) return;
    _paused = false;
    // An agent paused without a move has nothing to ask for again.
    _moveRequested = _moving;
}

void NavMeshAgent::stop() {
    _moving = false;
    _moveRequested = false;
    _callback = nullptr;
    if (!_crowd || _agentId < 0) return;
    // Halted where it stands, not coasting on.
    recast().resetMoveTarget(_crowd, _agentId);
    dtCrowdAgent* agent = recast().agent(_crowd, _agentId);
    dtVset(agent->vel, 0, 0, 0);
    dtVset(agent->nvel, 0, 0, 0);
    dtVset(agent->dvel, 0, 0, 0);
}

bool NavMeshAgent::isOnOffMeshLink() const {
    return _crowd && _agentId >= 0 && recast().agent(_crowd, _agentId)->state == DT_CROWDAGENT_STATE_OFFMESH;
}

OffMeshLinkData NavMeshAgent::getCurrentOffMeshLinkData() const {
    OffMeshLinkData data;
    if (!isOnOffMeshLink() || !_mesh || !_mesh->navMesh()) return data;
    const dtCrowdAgent* agent = recast().agent(_crowd, _agentId);
    // The link the agent is on is the last of the corners it steered for.
    for (int i = 0; i < agent->ncorners; ++i) {
        const dtOffMeshConnection* link = recast().offMeshConnection(_mesh->navMesh(), agent->cornerPolys[i]);
        if (!link) continue;
        data.startPosition = Vec3(link->pos[0], link->pos[1], link->pos[2]);
        data.endPosition = Vec3(link->pos[3], link->pos[4], link->pos[5]);
    }
    return data;
}

Vec3 NavMeshAgent::ownerPosition() const { return _owner ? _owner->getPosition3D() : Vec3(); }

void NavMeshAgent::syncToAgent() {
    if (!_crowd || _agentId < 0) return;
    // The node moved: the agent starts again from there.
    const Vec3 position = ownerPosition();
    dtCrowdAgent* agent = recast().agent(_crowd, _agentId);
    const float p[3] = {position.x, position.y, position.z};
    // After syncToNode the node stands where the agent does, so with both directions on, this
    // check keeps the agent from being added anew on each update, which would cost it its velocity
    // and path.
    if (dtVdist(p, agent->npos) < 1e-4f) return;
    recast().removeAgent(_crowd, _agentId);
    _agentId = recast().addAgent(_crowd, p, crowdParams(_param));
    // The new crowd agent knows nothing of the old one's target, so a running move must be
    // requested again.
    if (_moving && !_paused) _moveRequested = true;
}

void NavMeshAgent::syncToNode() {
    if (!_crowd || _agentId < 0 || !_owner) return;
    const float* p = recast().agent(_crowd, _agentId)->npos;
    _owner->setPosition3D(Vec3(p[0], p[1], p[2]));
}

// Leaves the earlier crowd first, so the agent never holds two slots. A full crowd gives -1, which
// leaves the agent without a slot.
void NavMeshAgent::addTo(NavMesh* mesh, dtCrowd* crowd) {
    removeFromCrowd();
    _mesh = mesh;
    _crowd = crowd;
    if (!_crowd) return;
    const Vec3 position = ownerPosition();
    const float p[3] = {position.x, position.y, position.z};
    _agentId = recast().addAgent(_crowd, p, crowdParams(_param));
    if (_moving && !_paused) _moveRequested = true;
}

// Can be called repeatedly. The move state is left alone, so a move under way goes on when the
// agent joins a mesh again.
void NavMeshAgent::removeFromCrowd() {
    if (_crowd && _agentId >= 0) recast().removeAgent(_crowd, _agentId);
    _crowd = nullptr;
    _mesh = nullptr;
    _agentId = -1;
}

void NavMeshAgent::preUpdate() {
    if (!_crowd || _agentId < 0 || !isEnabled()) return;
    // The flags are bits: NODE_AND_AGENT is 3 and passes both this test and the one in postUpdate.
    // This comes before the request check because syncToAgent may raise a request itself.
    if (static_cast<int>(_syncFlag) & static_cast<int>(NavMeshAgentSyncFlag::NODE_TO_AGENT)) syncToAgent();
    if (!_moveRequested || _paused || !_mesh) return;
    // Cleared before the outcome is known, so a destination with no polygon near it is not
    // searched for again on each update.
    _moveRequested = false;
    const float target[3] = {_destination.x, _destination.y, _destination.z};
    const float* extents = _crowd->getQueryHalfExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    // The index goes through crowdParams because the raw one may lie beyond the crowd's filter
    // table.
    const dtQueryFilter* filter = _crowd->getFilter(crowdParams(_param).queryFilterType);
    // The search can succeed and still find no polygon, leaving ref at 0, hence the separate test.
    // _target changes only once the crowd accepts the request.
    if (dtStatusSucceed(
            recast().findNearestPolygon(_mesh->query(), target, extents, filter, &ref, nearest)) &&
        ref && recast().requestMoveTarget(_crowd, _agentId, ref, nearest))
        _target = Vec3(nearest[0], nearest[1], nearest[2]);
}

void NavMeshAgent::postUpdate() {
    if (!_crowd || _agentId < 0 || !isEnabled()) return;
    if (static_cast<int>(_syncFlag) & static_cast<int>(NavMeshAgentSyncFlag::AGENT_TO_NODE)) syncToNode();
    if (!_moving || _paused) return;
    // Arrival is within a tenth of the radius but at least 0.05: radius 0.6 gives 0.06, radius 0.3
    // gives 0.05.
    const float* p = recast().agent(_crowd, _agentId)->npos;
    // Measured to the point of the mesh the agent heads for.
    const float left = distance(Vec3(p[0], p[1], p[2]), _target);
    // Close enough to count as there: a small part of the agent's size.
    const bool arrived = left <= std::max(0.05f, crowdParams(_param).radius * 0.1f);
    // The callback may move, stop or remove the agent: keep it and this
    // agent alive for the call.
    MoveCallback callback = _callback;
    const RefPtr<NavMeshAgent> hold(this);
    // Stopping comes before the callback, so a new move started inside it is not wiped out. stop()
    // clears _callback, which is why the copy is called.
    if (arrived) stop();
    if (callback) callback(this, left);
}

}  // namespace veng
