// The scene graph's side of the 3-D physics: a scene's world, made when
// first asked for and stepped with the director's frames.
#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

Physics3DWorld* Scene::getPhysics3DWorld() {
    if (_madeWithPhysics && !_physics3DWorld) {
        // Opens Bullet's module: the first use of the 3-D physics.
        auto world = RefPtr<Physics3DWorld>::adopt(new Physics3DWorld());
        if (world->getDynamicsWorld()) _physics3DWorld = world;
    }
    return _physics3DWorld;
}

void Scene::stepPhysics3D(float delta) {
    // Held: a collision callback may let go of the scene's world.
    const RefPtr<Physics3DWorld> world = _physics3DWorld;
    world->stepSimulate(delta);
}

}  // namespace veng
