// Particle emitters. The stand-in simulates and draws nothing: a system
// keeps its emission properties, its particle budget, texture, blend
// function and life-cycle flags, and reads them from a particle file or
// dictionary (the property-list keys of the particle format).
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace veng {

class EventCustom;
class ParticleBatchNode;
class SpriteFrame;

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // A duration of -1 emits for ever.
    static const int DURATION_INFINITY = -1;

    // Null when the file is missing or holds no particle dictionary.
    static ParticleSystem* create(const std::string& plistFile);
    // Null for a negative count.
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // A system of the default budget (150 particles).
    bool init() override { return initWithTotalParticles(150); }
    // False for a negative count. Starts the system active, with the
    // default blending and position type.
    virtual bool initWithTotalParticles(int numberOfParticles);
    // The file is found and read through FileUtils; its texture is looked
    // up beside it. False when there is no such file or it holds nothing.
    virtual bool initWithFile(const std::string& plistFile);
    // The texture file a dictionary names is looked up in `dirname`.
    virtual bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);
    virtual bool initWithDictionary(ValueMap& dictionary);

    // Life cycle. No particle is ever simulated: addParticle only counts.
    virtual bool addParticle();
    virtual void resetSystem();
    virtual void stopSystem();
    virtual bool isActive() const { return _isActive; }
    virtual bool isFull() { return _particleCount == static_cast<unsigned int>(_totalParticles); }
    virtual unsigned int getParticleCount() const { return _particleCount; }
    virtual void updateWithNoTime() {}
    virtual void postStep() {}
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }

    // Batching: the batch node that draws this system. Not retained: a batch
    // node forgets the systems naming it when it goes, and a system leaving
    // its batch node's children leaves the batch.
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    virtual int getAtlasIndex() const { return _atlasIndex; }
    virtual void setAtlasIndex(int index) { _atlasIndex = index; }
    void setParent(Node* parent) override;

    // Texture (retained) and blending. Additive blending is one blend function.
    virtual Texture2D* getTexture() const { return _texture; }
    virtual void setTexture(Texture2D* texture) { _texture = texture; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual bool isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }
    virtual void setBlendAdditive(bool additive) {
        _blendFunc = additive ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED;
    }

    virtual int getTotalParticles() const { return _totalParticles; }
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }
    virtual PositionType getPositionType() const { return _positionType; }
    virtual void setPositionType(PositionType type) { _positionType = type; }
    virtual Mode getEmitterMode() const { return _emitterMode; }
    virtual void setEmitterMode(Mode mode) { _emitterMode = mode; }

#define VENG_PARTICLE_PROPERTY(Type, Name, member)    \
    virtual Type get##Name() const { return member; } \
    virtual void set##Name(Type value) { member = value; }
    VENG_PARTICLE_PROPERTY(float, StartSize, _startSize)
    VENG_PARTICLE_PROPERTY(float, StartSizeVar, _startSizeVar)
    VENG_PARTICLE_PROPERTY(float, EndSize, _endSize)
    VENG_PARTICLE_PROPERTY(float, EndSizeVar, _endSizeVar)
    VENG_PARTICLE_PROPERTY(float, StartSpin, _startSpin)
    VENG_PARTICLE_PROPERTY(float, StartSpinVar, _startSpinVar)
    VENG_PARTICLE_PROPERTY(float, EndSpin, _endSpin)
    VENG_PARTICLE_PROPERTY(float, EndSpinVar, _endSpinVar)
    VENG_PARTICLE_PROPERTY(float, Angle, _angle)
    VENG_PARTICLE_PROPERTY(float, AngleVar, _angleVar)
    VENG_PARTICLE_PROPERTY(float, Life, _life)
    VENG_PARTICLE_PROPERTY(float, LifeVar, _lifeVar)
    VENG_PARTICLE_PROPERTY(float, Duration, _duration)
    VENG_PARTICLE_PROPERTY(float, EmissionRate, _emissionRate)
    VENG_PARTICLE_PROPERTY(float, Speed, _speed)
    VENG_PARTICLE_PROPERTY(float, SpeedVar, _speedVar)
    VENG_PARTICLE_PROPERTY(float, TangentialAccel, _tangentialAccel)
    VENG_PARTICLE_PROPERTY(float, TangentialAccelVar, _tangentialAccelVar)
    VENG_PARTICLE_PROPERTY(float, RadialAccel, _radialAccel)
    VENG_PARTICLE_PROPERTY(float, RadialAccelVar, _radialAccelVar)
    VENG_PARTICLE_PROPERTY(float, StartRadius, _startRadius)
    VENG_PARTICLE_PROPERTY(float, StartRadiusVar, _startRadiusVar)
    VENG_PARTICLE_PROPERTY(float, EndRadius, _endRadius)
    VENG_PARTICLE_PROPERTY(float, EndRadiusVar, _endRadiusVar)
    VENG_PARTICLE_PROPERTY(float, RotatePerSecond, _rotatePerSecond)
    VENG_PARTICLE_PROPERTY(float, RotatePerSecondVar, _rotatePerSecondVar)
    VENG_PARTICLE_PROPERTY(bool, RotationIsDir, _rotationIsDir)
#undef VENG_PARTICLE_PROPERTY

#define VENG_PARTICLE_RECORD(Type, Name, member)             \
    virtual const Type& get##Name() const { return member; } \
    virtual void set##Name(const Type& value) { member = value; }
    VENG_PARTICLE_RECORD(Vec2, Gravity, _gravity)
    VENG_PARTICLE_RECORD(Vec2, PosVar, _posVar)
    VENG_PARTICLE_RECORD(Vec2, SourcePosition, _sourcePosition)
    VENG_PARTICLE_RECORD(Color4F, StartColor, _startColor)
    VENG_PARTICLE_RECORD(Color4F, StartColorVar, _startColorVar)
    VENG_PARTICLE_RECORD(Color4F, EndColor, _endColor)
    VENG_PARTICLE_RECORD(Color4F, EndColorVar, _endColorVar)
#undef VENG_PARTICLE_RECORD

private:
    friend class ParticleBatchNode;
    // Every missing key reads as 0; the budget is "maxParticles".
    bool readDictionary(const ValueMap& dictionary, const std::string& dirname);

    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    float _angle = 0, _angleVar = 0, _life = 0, _lifeVar = 0, _duration = 0, _emissionRate = 0;
    float _speed = 0, _speedVar = 0, _tangentialAccel = 0, _tangentialAccelVar = 0;
    float _radialAccel = 0, _radialAccelVar = 0;
    float _startRadius = 0, _startRadiusVar = 0, _endRadius = 0, _endRadiusVar = 0;
    float _rotatePerSecond = 0, _rotatePerSecondVar = 0;
    bool _rotationIsDir = false;
    Vec2 _gravity, _posVar, _sourcePosition;
    Color4F _startColor, _startColorVar, _endColor, _endColorVar;

    int _totalParticles = 0;
    unsigned int _particleCount = 0;
    int _atlasIndex = 0;
    bool _isActive = true;
    bool _isAutoRemoveOnFinish = false;
    PositionType _positionType = PositionType::FREE;
    Mode _emitterMode = Mode::GRAVITY;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> _texture;
    ParticleBatchNode* _batchNode = nullptr;
};

// The system that draws each particle as a textured quad.
class ParticleSystemQuad : public ParticleSystem {
public:
    // An empty system of the default budget.
    static ParticleSystemQuad* create();
    // Null when the file is missing or holds no particle dictionary.
    static ParticleSystemQuad* create(const std::string& filename);
    static ParticleSystemQuad* create(ValueMap& dictionary);
    // Null for a negative count.
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad() = default;

    // The frame's texture becomes the system's.
    void setDisplayFrame(SpriteFrame* spriteFrame);
    void setTextureWithRect(Texture2D* texture, const Rect& /*rect*/) { setTexture(texture); }
    // Nothing to rebuild: the stand-in keeps no GL buffers.
    void listenRendererRecreated(EventCustom* /*event*/) {}
};

}  // namespace veng
