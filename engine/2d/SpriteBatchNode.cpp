#include "engine/2d/SpriteBatchNode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/2d/Sprite.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

SpriteBatchNode* SpriteBatchNode::create() {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteBatchNode(),
                                     [](SpriteBatchNode* n) { return n->init(); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteBatchNode(), [&](SpriteBatchNode* n) {
        return n->initWithFile(fileImage, capacity);
    });
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    return autoreleasedIfInitialised(new (std::nothrow) SpriteBatchNode(), [&](SpriteBatchNode* n) {
        return n->initWithTexture(texture, capacity);
    });
}

SpriteBatchNode::~SpriteBatchNode() {
    unbatchAll();
    safeRelease(_textureAtlas);
}

bool SpriteBatchNode::init() { return initWithTexture(nullptr, DEFAULT_CAPACITY); }

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, capacity);
    if (!atlas) return false;
    setTextureAtlas(atlas);
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    Texture2D* texture =
        fileImage.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(fileImage);
    return texture && initWithTexture(texture, capacity);
}

std::string SpriteBatchNode::getDescription() const {
    return "<SpriteBatchNode | tag = " + std::to_string(_tag) + ">";
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    setRetained(_textureAtlas, textureAtlas);
}

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (_textureAtlas) _textureAtlas->setTexture(texture);
}

void SpriteBatchNode::reserve(ssize_t count) {
    while (_textureAtlas && _textureAtlas->getCapacity() < count) increaseAtlasCapacity();
}

void SpriteBatchNode::keep(Sprite* sprite) {
    if (_descendants.contains(sprite)) return;
    reserve(_descendants.size() + 1);
    _descendants.pushBack(sprite);
}

void SpriteBatchNode::forget(Sprite* sprite) {
    const ssize_t index = _descendants.getIndex(sprite);
    if (index < 0) return;
    _descendants.erase(index);
    // The sprites after it move down one place.
    for (ssize_t i = index; i < _descendants.size(); ++i)
        _descendants.at(i)->setAtlasIndex(_descendants.at(i)->getAtlasIndex() - 1);
}

void SpriteBatchNode::unbatchAll() {
    while (!_descendants.empty()) _descendants.back()->setBatchNode(nullptr);
}

void SpriteBatchNode::unbatchFrom(Node* top) {
    if (_descendants.empty()) return;
    // Each node is held by its parent's list (the top by the one who tells
    // of its leaving) while the batch lets go of it.
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (sprite && sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
        for (Node* child : node->getChildren()) pending.push_back(child);
    }
}

bool SpriteBatchNode::isUnder(const Node* node) const {
    for (const Node* above = node ? node->getParent() : nullptr; above; above = above->getParent())
        if (above == this) return true;
    return false;
}

void SpriteBatchNode::childLeft(Node* child) {
    Node::childLeft(child);
    unbatchFrom(child);
}

void SpriteBatchNode::spriteChildLeft(Sprite* sprite, Node* child) {
    if (isUnder(sprite)) unbatchFrom(child);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!sprite || _descendants.contains(sprite)) return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(_descendants.size() - 1);
    sprite->setDirty(true);
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (sprite && sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
    if (index < 0 || index >= getChildrenCount()) return;
    // Out of the batch as it leaves (childLeft).
    removeChild(getChildren().at(static_cast<size_t>(index)), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // The children leave the batch as they go (childLeft).
    const RefPtr<SpriteBatchNode> hold(this);
    Node::removeAllChildrenWithCleanup(cleanup);
    const Vector<Sprite*> batched = _descendants;
    for (Sprite* sprite : batched)
        if (sprite->getBatchNode() == this && !isUnder(sprite)) sprite->setBatchNode(nullptr);
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag) {
    if (!child || _descendants.contains(child)) return this;
    ssize_t place = 0;
    while (place < _descendants.size() && _descendants.at(place)->getAtlasIndex() < z) ++place;
    _descendants.insert(place, child);
    child->setBatchNode(this);  // already kept, so it stays where it was put
    child->setAtlasIndex(z);
    Node::addChild(child, z, aTag);
    return this;
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    if (!sprite || index < 0) return;
    reserve(index + 1);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
}

ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int) {
    const ssize_t index = sprite ? _descendants.getIndex(sprite) : -1;
    return index < 0 ? _descendants.size() : index;
}

ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    return sprite ? sprite->getAtlasIndex() : Sprite::INDEX_NOT_INITIALIZED;
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    return sprite ? sprite->getAtlasIndex() : Sprite::INDEX_NOT_INITIALIZED;
}

ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index) {
    if (!parent) return index;
    parent->setAtlasIndex(index);
    return index + 1;
}

void SpriteBatchNode::increaseAtlasCapacity() {
    if (!_textureAtlas) return;
    // Grows by a third, as the engine does, so appending stays cheap.
    const ssize_t capacity = _textureAtlas->getCapacity();
    _textureAtlas->resizeCapacity((capacity + 1) * 4 / 3);
}

}  // namespace veng
