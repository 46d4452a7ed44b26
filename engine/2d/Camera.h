// Cameras. The stand-in draws nothing: a camera keeps its projection (type,
// planes, field of view or zoom), its orientation from lookAt, its depth,
// camera flag, viewport, frame buffer and scene, and computes its matrices
// and projections from them.
#pragma once

#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/base/RefPtr.h"

namespace veng {

class AABB;

// Which cameras see a node (its camera mask); cameras keep 16 bits of it.
enum class CameraFlag {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

class Camera : public Node {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // A perspective camera over the window, looking at its centre.
    static Camera* create();
    // Null when the planes or the view are degenerate (see initPerspective).
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);
    // The running scene's default camera; null without a running scene.
    static Camera* getDefaultCamera();
    // The camera being drawn with: nothing is drawn, so none.
    static const Camera* getVisitingCamera() { return nullptr; }
    static const experimental::Viewport& getDefaultViewport();
    static void setDefaultViewport(const experimental::Viewport& viewport);

    Camera() = default;
    ~Camera() override;

    bool initDefault();
    // The field of view in degrees. False (nothing changed) when the near
    // and far planes coincide, or the aspect ratio or field of view is 0.
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    // False (nothing changed) when a zoom is 0 or the planes coincide.
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    Type getType() const { return _type; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }
    float getFieldOfView() const { return _fieldOfView; }
    float getAspectRatio() const { return _aspectRatio; }
    float getZoomX() const { return _zoomX; }
    float getZoomY() const { return _zoomY; }

    const Mat4& getProjectionMatrix() const { return _projection; }
    // From the camera's 3-D position and its orientation.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Multiplies the projection by `matrix` from the left.
    void setAdditionalProjection(const Mat4& matrix);

    // Turns the camera at its position towards the target; a target at the
    // camera's position or an up vector along the view keeps the orientation.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3::UNIT_Y);

    // Window coordinates of a world point: from the top left (project) or
    // from the bottom left (projectGL). A point in the camera's plane gives (0, 0).
    Vec2 project(const Vec3& src) const;
    Vec2 projectGL(const Vec3& src) const;
    // The world point under a window point (x, y from the top left, z the
    // depth from 0 at the near plane to 1 at the far plane), in the window
    // or in a viewport of that size.
    Vec3 unproject(const Vec3& src) const;
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    // How far in front of the camera the origin of `transform` is.
    float getDepthInView(const Mat4& transform) const;
    // No bounding boxes exist yet: nothing is known to be visible.
    bool isVisibleInFrustum(const AABB* aabb) const;

    std::int8_t getDepth() const { return _depth; }
    void setDepth(std::int8_t depth) { _depth = depth; }
    // Cameras are drawn in the order of their depths.
    int getRenderOrder() const { return _depth; }
    CameraFlag getCameraFlag() const { return static_cast<CameraFlag>(_cameraFlag); }
    void setCameraFlag(CameraFlag flag) {
        _cameraFlag = static_cast<std::uint16_t>(static_cast<unsigned>(flag));
    }

    // The scene the camera belongs to, not retained: a scene that goes
    // leaves its cameras without one. A camera in a node tree answers the
    // tree's scene.
    Scene* getScene() const override;
    void setScene(Scene* scene);

    const experimental::Viewport& getViewport() const { return _viewport; }
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
    // Retained; null draws into the window.
    experimental::FrameBuffer* getFrameBufferObject() const { return _frameBuffer; }
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer) { _frameBuffer = frameBuffer; }

    // Drawing steps: the stand-in draws nothing.
    void clearBackground(float /*depth*/) {}
    void apply() {}
    void applyViewport() {}
    void applyFrameBufferObject() {}

private:
    friend class Scene;

    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0, _aspectRatio = 0, _zoomX = 0, _zoomY = 0;
    float _nearPlane = 0, _farPlane = 0;
    Mat4 _projection;
    // Camera-to-world rotation: its columns are the camera's x, y and z axes.
    Mat4 _orientation;
    mutable Mat4 _view, _viewProjection;
    std::int8_t _depth = -1;
    std::uint16_t _cameraFlag = 1;
    Scene* _scene = nullptr;
    experimental::Viewport _viewport;
    RefPtr<experimental::FrameBuffer> _frameBuffer;
};

}  // namespace veng
