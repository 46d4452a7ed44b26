/*
 * Computes a camera's projection and view matrices and uses them to convert between world and
 * window coordinates. The init functions set the projection, while lookAt sets the orientation
 * from the current position, so the camera must be placed first. The view matrix is rebuilt from
 * position and orientation on each request, and the projecting methods go through it, so they
 * follow a moved camera at once. A camera also enters itself in its scene's camera list and leaves
 * it on destruction.
 */
#include "engine/2d/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Creation.h"
#include "engine/director/Director.h"

namespace veng {

namespace {

experimental::Viewport s_defaultViewport;

// A zero vector stays zero instead of being divided by its length; lookAt relies on this to detect
// directions it cannot use.
Vec3 normalized(const Vec3& v) {
    const float length = v.length();
    return length > 0 ? v * (1.0f / length) : Vec3();
}

// m * (x, y, z, 1), all four parts.
void transform(const Mat4& m, const Vec3& p, float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m.m[row] * p.x + m.m[4 + row] * p.y + m.m[8 + row] * p.z + m.m[12 + row];
}

}  // namespace

Camera* Camera::create() {
    return createInitialized<Camera>([](Camera* camera) { return camera->initDefault(); });
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    return createInitialized<Camera>([&](Camera* camera) {
        return camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    });
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    return createInitialized<Camera>(
        [&](Camera* camera) { return camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane); });
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

const experimental::Viewport& Camera::getDefaultViewport() { return s_defaultViewport; }

void Camera::setDefaultViewport(const experimental::Viewport& viewport) { s_defaultViewport = viewport; }

// The scene's list holds plain pointers, so the camera must take itself out before it goes.
Camera::~Camera() { setScene(nullptr); }

bool Camera::initDefault() {
    const Size& size = Director::getInstance()->getWinSize();
    // A window without size counts as 1 by 1, which keeps the aspect ratio from being zero or a
    // division by zero.
    const float width = size.width > 0 ? size.width : 1;
    const float height = size.height > 0 ? size.height : 1;
    // The eye distance at which a 60 degree view shows the window's height.
    const float zEye = height / 1.1566f;
    if (!initPerspective(60, width / height, 10, zEye + height / 2)) return false;
    // The position must be set before lookAt, which takes the viewing direction from it. For a
    // window height of 640 the eye stands about 553 in front of the centre.
    setPosition3D(Vec3(width / 2, height / 2, zEye));
    lookAt(Vec3(width / 2, height / 2, 0));
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    // Half the field of view in radians: 90 degrees gives the tangent of 45 degrees, about 1, and
    // so a scale f of about 1.
    const float tangent = std::tan(fieldOfView * 3.14159265f / 360.0f);
    if (nearPlane == farPlane || aspectRatio == 0 || tangent == 0 || !std::isfinite(tangent)) return false;
    _type = Type::PERSPECTIVE;
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    const float f = 1.0f / tangent;
    // Starting from zeros matters for m[15]: with it at 0 and m[11] at -1, the clip w is exactly
    // the distance in front of the camera, by which the projecting methods divide.
    Mat4 p = Mat4::ZERO;
    p.m[0] = f / aspectRatio;
    p.m[5] = f;
    // Together with m[14] this maps the near plane to depth -1 and the far plane to 1. With planes
    // at 10 and 100, a point at z = -10 gives about 12.22 - 22.22 = -10, and divided by w = 10
    // that is -1.
    p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.m[11] = -1;
    p.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    _projection = p;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    if (zoomX == 0 || zoomY == 0 || nearPlane == farPlane) return false;
    _type = Type::ORTHOGRAPHIC;
    _zoomX = zoomX;
    _zoomY = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The box from (0, 0) to the zoom, between the planes.
    Mat4 p;
    // With the -1 in m[12], a zoomX of 800 takes x = 0 to -1 and x = 800 to 1; y works the same
    // way with zoomY.
    p.m[0] = 2 / zoomX;
    p.m[5] = 2 / zoomY;
    p.m[10] = 2 / (nearPlane - farPlane);
    p.m[12] = -1;
    p.m[13] = -1;
    p.m[14] = (nearPlane + farPlane) / (nearPlane - farPlane);
    _projection = p;
    return true;
}

// The reference returned is to a member that the next call overwrites, so a caller that needs the
// old matrix after moving the camera must copy it.
const Mat4& Camera::getViewMatrix() const {
    const Vec3 eye = getPosition3D();
    // The inverse of the rigid move: the transposed rotation, then the eye back to the origin.
    Mat4 view;
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 a(_orientation.m[axis * 4], _orientation.m[axis * 4 + 1], _orientation.m[axis * 4 + 2]);
        view.m[axis] = a.x;
        view.m[4 + axis] = a.y;
        view.m[8 + axis] = a.z;
        view.m[12 + axis] = -a.dot(eye);
    }
    _view = view;
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    _viewProjection = _projection * getViewMatrix();
    return _viewProjection;
}

// Repeated calls accumulate, since each multiplies the projection already changed; a successful
// initPerspective or initOrthographic replaces the result.
void Camera::setAdditionalProjection(const Mat4& matrix) { _projection = matrix * _projection; }

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    // The camera looks along its negative z axis, so this axis points from the target back to the
    // eye.
    const Vec3 zAxis = normalized(getPosition3D() - target);
    const Vec3 xAxis = normalized(up.cross(zAxis));
    // Leaves before the orientation is touched, so an unusable target or up vector cannot leave a
    // half-built rotation.
    if (zAxis.length() == 0 || xAxis.length() == 0) return;
    const Vec3 yAxis = zAxis.cross(xAxis);
    Mat4 rotation;
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        rotation.m[c * 4] = axes[c].x;
        rotation.m[c * 4 + 1] = axes[c].y;
        rotation.m[c * 4 + 2] = axes[c].z;
    }
    _orientation = rotation;
}

Vec2 Camera::projectGL(const Vec3& src) const {
    float clip[4];
    transform(getViewProjectionMatrix(), src, clip);
    if (clip[3] == 0) return Vec2();
    const Size& size = Director::getInstance()->getWinSize();
    // Dividing by w gives -1 to 1 across the window, which is then scaled to its size: 0.5 in a
    // window 800 wide gives 1.5 * 0.5 * 800 = 600.
    return Vec2((clip[0] / clip[3] + 1) * 0.5f * size.width, (clip[1] / clip[3] + 1) * 0.5f * size.height);
}

Vec2 Camera::project(const Vec3& src) const {
    float clip[4];
    transform(getViewProjectionMatrix(), src, clip);
    if (clip[3] == 0) return Vec2();
    const Size& size = Director::getInstance()->getWinSize();
    // The y axis is flipped against projectGL: 0.5 in a window 600 high gives 150 from the top,
    // where projectGL gives 450 from the bottom.
    return Vec2((clip[0] / clip[3] + 1) * 0.5f * size.width, (1 - clip[1] / clip[3]) * 0.5f * size.height);
}

Vec3 Camera::unproject(const Vec3& src) const {
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

// On a null pointer, an empty viewport or a zero w the destination is left untouched, so callers
// should set it beforehand. The source is read completely before the destination is written, so
// both may be the same vector.
void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
    if (!src || !dst || viewport.width == 0 || viewport.height == 0) return;
    // Undoes the window mapping of project: (400, 300, 0) in an 800 by 600 viewport becomes (0, 0,
    // -1), the middle of the near plane.
    const Vec4 ndc(src->x / viewport.width * 2 - 1, (viewport.height - src->y) / viewport.height * 2 - 1,
                   src->z * 2 - 1, 1);
    Vec4 world;
    getViewProjectionMatrix().getInversed().transformVector(ndc, &world);
    if (world.w == 0) return;
    dst->set(world.x / world.w, world.y / world.w, world.z / world.w);
}

float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4& view = getViewMatrix();
    // The third row of the view matrix applied to the transform's translation gives the view z,
    // negated because points in front have a negative z.
    return -(view.m[2] * transform.m[12] + view.m[6] * transform.m[13] + view.m[10] * transform.m[14] +
             view.m[14]);
}

bool Camera::isVisibleInFrustum(const AABB* /*aabb*/) const { return false; }

Scene* Camera::getScene() const {
    // The qualified call asks the node tree first; the scene given to setScene only answers for a
    // camera outside a tree.
    Scene* inTree = Node::getScene();
    return inTree ? inTree : _scene;
}

void Camera::setScene(Scene* scene) {
    // Without this check, setting the same scene again would needlessly move the camera to the end
    // of the list.
    if (scene == _scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    }
    _scene = scene;
    if (scene) scene->_cameras.push_back(this);
}

}  // namespace veng
