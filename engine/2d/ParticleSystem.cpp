/*
 * Fills in a particle system's settings, counts its particles and keeps its link to a batch node
 * in step with its parent. The file and dictionary inits meet in readDictionary, which first
 * resets the basics through initWithTotalParticles and then overwrites the settings from the keys.
 * Parent changes arrive in setParent, which leaves all linking to setBatchNode, so both ends of
 * the link change together. The quad factories differ only in which init they run.
 */
#include "engine/2d/ParticleSystem.h"

#include "engine/2d/ParticleBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {

// An absent key reads as 0, so a setting left out of the dictionary is zeroed, not left at its
// earlier value.
float number(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? 0.0f : it->second.asFloat();
}

int integer(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? 0 : it->second.asInt();
}

// The prefix "startColor" reads startColorRed, startColorGreen, startColorBlue and
// startColorAlpha. A missing alpha gives 0, as for any channel.
Color4F color(const ValueMap& dictionary, const std::string& prefix) {
    return Color4F(
        number(dictionary, (prefix + "Red").c_str()), number(dictionary, (prefix + "Green").c_str()),
        number(dictionary, (prefix + "Blue").c_str()), number(dictionary, (prefix + "Alpha").c_str()));
}

// The suffix is lower case: "gravity" reads gravityx and gravityy.
Vec2 vec2(const ValueMap& dictionary, const std::string& prefix) {
    return Vec2(number(dictionary, (prefix + "x").c_str()), number(dictionary, (prefix + "y").c_str()));
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createInitialized<ParticleSystem>([&](ParticleSystem* s) { return s->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return createInitialized<ParticleSystem>(
        [&](ParticleSystem* s) { return s->initWithTotalParticles(numberOfParticles); });
}

// Takes this system off the batch node's list, since that node's destructor writes through each
// pointer it still holds.
ParticleSystem::~ParticleSystem() { setBatchNode(nullptr); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    // Refused before any field is touched, so a failed call leaves the system as it was.
    if (numberOfParticles < 0) return false;
    _totalParticles = numberOfParticles;
    // Only the fields set here are reset. Colours, sizes, speeds and the texture keep their values
    // on a second init.
    _particleCount = 0;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    noteCall("ParticleSystem::initWithFile", plistFile);
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) return false;
    ValueMap dictionary = files->getValueMapFromFile(path);
    // An empty map fails here, whereas initWithDictionary accepts one and yields a system with a
    // budget of 0.
    if (dictionary.empty()) return false;
    // The directory keeps its slash because the texture name is appended to it directly:
    // "fx/fire.plist" gives "fx/", and a path without a slash gives "".
    const auto slash = path.rfind('/');
    return readDictionary(dictionary, slash == std::string::npos ? "" : path.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname) {
    noteCall("ParticleSystem::initWithDictionary", dictionary, dirname);
    // The public inits share readDictionary instead of calling each other, so one load is noted
    // once, under the name that was called. A dirname must end in a slash to work as a directory.
    return readDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary) {
    noteCall("ParticleSystem::initWithDictionary", dictionary);
    return readDictionary(dictionary, "");
}

bool ParticleSystem::readDictionary(const ValueMap& dictionary, const std::string& dirname) {
    // Has to come first: it sets the default blend function and mode, which the lines below may
    // replace.
    if (!initWithTotalParticles(integer(dictionary, "maxParticles"))) return false;
    _angle = number(dictionary, "angle");
    _angleVar = number(dictionary, "angleVariance");
    _duration = number(dictionary, "duration");
    // The source key decides for both halves. Without it the default pair stays; with it, a
    // missing destination reads as 0.
    if (dictionary.count("blendFuncSource")) {
        _blendFunc.src = static_cast<unsigned int>(integer(dictionary, "blendFuncSource"));
        _blendFunc.dst = static_cast<unsigned int>(integer(dictionary, "blendFuncDestination"));
    }
    _startColor = color(dictionary, "startColor");
    _startColorVar = color(dictionary, "startColorVariance");
    _endColor = color(dictionary, "finishColor");
    _endColorVar = color(dictionary, "finishColorVariance");
    _startSize = number(dictionary, "startParticleSize");
    _startSizeVar = number(dictionary, "startParticleSizeVariance");
    _endSize = number(dictionary, "finishParticleSize");
    _endSizeVar = number(dictionary, "finishParticleSizeVariance");
    _sourcePosition = vec2(dictionary, "sourcePosition");
    _posVar = vec2(dictionary, "sourcePositionVariance");
    _startSpin = number(dictionary, "rotationStart");
    _startSpinVar = number(dictionary, "rotationStartVariance");
    _endSpin = number(dictionary, "rotationEnd");
    _endSpinVar = number(dictionary, "rotationEndVariance");
    // Only 1 selects radius mode; any other value, or none, means gravity. The settings of both
    // modes are read either way.
    _emitterMode = integer(dictionary, "emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
    _gravity = vec2(dictionary, "gravity");
    _speed = number(dictionary, "speed");
    _speedVar = number(dictionary, "speedVariance");
    _radialAccel = number(dictionary, "radialAcceleration");
    _radialAccelVar = number(dictionary, "radialAccelVariance");
    _tangentialAccel = number(dictionary, "tangentialAcceleration");
    _tangentialAccelVar = number(dictionary, "tangentialAccelVariance");
    _rotationIsDir = number(dictionary, "rotationIsDir") != 0;
    // The start radius comes from the "max" keys and the end radius from the "min" keys.
    _startRadius = number(dictionary, "maxRadius");
    _startRadiusVar = number(dictionary, "maxRadiusVariance");
    _endRadius = number(dictionary, "minRadius");
    _endRadiusVar = number(dictionary, "minRadiusVariance");
    _rotatePerSecond = number(dictionary, "rotatePerSecond");
    _rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
    // Also sets the emission rate below: 200 particles with a life of 4 give a rate of 50. A life
    // of zero or less gives 0, which avoids the division. The variance plays no part.
    _life = number(dictionary, "particleLifespan");
    _lifeVar = number(dictionary, "particleLifespanVariance");
    // Emits the whole budget over one life.
    _emissionRate = _life > 0 ? static_cast<float>(_totalParticles) / _life : 0.0f;
    // With no name, or an empty one, the current texture stays. "/a/b.png" is used as it is, while
    // "b.png" with dirname "fx/" becomes "fx/b.png". The outcome of the image load does not change
    // the result of this method.
    auto texture = dictionary.find("textureFileName");
    if (texture != dictionary.end() && !texture->second.asString().empty()) {
        const std::string name = texture->second.asString();
        const bool absolute = name[0] == '/';
        setTexture(Director::getInstance()->getTextureCache()->addImage(absolute ? name : dirname + name));
    }
    return true;
}

bool ParticleSystem::addParticle() {
    // A full system is left unchanged; the count is the only thing an added particle alters.
    if (isFull()) return false;
    ++_particleCount;
    return true;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _particleCount = 0;
}

// Leaves the particle count alone, unlike resetSystem, which zeroes it.
void ParticleSystem::stopSystem() { _isActive = false; }

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    // Without this return, setting the same node again would forget and relist the system for
    // nothing.
    if (batchNode == _batchNode) return;
    // The old node must drop this system before the field changes, or its list would keep a
    // pointer to a system that no longer names it. Neither side retains the other.
    if (_batchNode) _batchNode->forget(this);
    _batchNode = batchNode;
    if (batchNode) batchNode->remember(this);
}

void ParticleSystem::setParent(Node* parent) {
    // Read before the base call replaces it; the last branch needs to know which parent was left.
    Node* before = getParent();
    Node::setParent(parent);
    // Refused, or placed by a handler meanwhile (whose own call followed
    // it); a parent that its handlers put below it leaves it with none.
    if (getParent() != parent && getParent()) return;
    // A null parent fails the cast and falls to the second test. That test clears the link only
    // when the batch node was the parent just left, so one set by hand through setBatchNode
    // survives a move between ordinary parents.
    if (auto* batch = dynamic_cast<ParticleBatchNode*>(getParent()))
        setBatchNode(batch);
    else if (_batchNode && _batchNode == before)
        setBatchNode(nullptr);  // left its batch node
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createInitialized<ParticleSystemQuad>([](ParticleSystemQuad* s) { return s->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    return createInitialized<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithFile(filename); });
}

ParticleSystemQuad* ParticleSystemQuad::create(ValueMap& dictionary) {
    // No directory is given, so a relative texture name reaches the texture cache unchanged.
    return createInitialized<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    return createInitialized<ParticleSystemQuad>(
        [&](ParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame) {
    // Takes the frame's texture and nothing else from it. A null frame keeps the current texture.
    if (spriteFrame) setTexture(spriteFrame->getTexture());
}

}  // namespace veng
