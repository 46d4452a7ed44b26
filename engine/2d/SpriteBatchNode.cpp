/*
 * Stores the batch's sprites in a vector of places and works out atlas indices on request, so a
 * departure needs no renumbering. Sprites enter at the end (append) or by index (batchAt); a
 * departing one leaves a null, counted in _holeCounts, until sweep closes the gaps. Removing a
 * child, a subtree or the whole batch goes through Sprite::setBatchNode(nullptr). _places,
 * _holeCounts (one entry longer), _batched and each sprite's _batchPlace and _leftBeforeIndexSet
 * form one state and must change together.
 */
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

SpriteBatchNode::SpriteBatchNode() = default;

// Sprites point back here without retaining the node, so those pointers must be cleared while the
// members are still alive.
SpriteBatchNode::~SpriteBatchNode() { unbatchAll(); }

bool SpriteBatchNode::init() { return initWithTexture(nullptr, DEFAULT_CAPACITY); }

// A failed atlas leaves the current one in place. A null texture is passed on to the atlas, which
// is how init makes an empty batch.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, capacity);
    if (!atlas) return false;
    setTextureAtlas(atlas);
    return true;
}

// The null check belongs here because initWithTexture lets a null texture through. An empty name
// fails without asking the cache.
bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    Texture2D* texture =
        fileImage.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(fileImage);
    return texture && initWithTexture(texture, capacity);
}

std::string SpriteBatchNode::getDescription() const {
    return "<SpriteBatchNode | tag = " + std::to_string(_tag) + ">";
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (_textureAtlas) _textureAtlas->setTexture(texture);
}

void SpriteBatchNode::reserve(ssize_t count) {
    while (_textureAtlas && _textureAtlas->getCapacity() < count) increaseAtlasCapacity();
}

// Both tests matter: _batchPlace is not reset when a sprite leaves and is 0 for one never batched,
// so it may lie past the end or name another sprite's place.
bool SpriteBatchNode::holds(const Sprite* sprite) const {
    return sprite->_batchPlace < _places.size() && _places[sprite->_batchPlace] == sprite;
}

// Drops the lowest set bit of i, i & (~i + 1), at each step. For place 6 it adds entry 6 (places 4
// and 5) and entry 4 (places 0 to 3).
size_t SpriteBatchNode::leftBefore(size_t place) const {
    size_t holes = 0;
    for (size_t i = place; i > 0; i -= i & (~i + 1)) holes += _holeCounts[i];
    return holes;
}

// Only departures since the index was set count: an index of 7 set with 2 holes before it reads 7
// - (3 - 2) = 6 once a third opens. Holes before a held sprite only grow until a sweep resets both
// numbers, so the difference can't wrap.
ssize_t SpriteBatchNode::atlasIndexOf(const Sprite* sprite) const {
    const size_t moved = leftBefore(sprite->_batchPlace) - sprite->_leftBeforeIndexSet;
    return sprite->_atlasIndex - static_cast<ssize_t>(moved);
}

void SpriteBatchNode::indexSet(Sprite* sprite) {
    if (holds(sprite)) sprite->_leftBeforeIndexSet = leftBefore(sprite->_batchPlace);
}

void SpriteBatchNode::append(Sprite* sprite) {
    sprite->retain();
    sprite->_batchPlace = _places.size();
    _places.push_back(sprite);
    // The new place has no hole: its count covers those before it.
    const size_t i = _places.size();
    _holeCounts.push_back(leftBefore(i - 1) - leftBefore(i - (i & (~i + 1))));
    // Its atlas index is its place, the last, until one is set.
    sprite->_atlasIndex = static_cast<ssize_t>(_batched);
    sprite->_leftBeforeIndexSet = leftBefore(sprite->_batchPlace);
    ++_batched;
}

void SpriteBatchNode::keep(Sprite* sprite) {
    if (holds(sprite)) return;
    reserve(static_cast<ssize_t>(_batched) + 1);
    append(sprite);
}

void SpriteBatchNode::leave(Sprite* sprite) {
    if (!holds(sprite)) return;
    const size_t place = sprite->_batchPlace;
    _places[place] = nullptr;
    --_batched;
    // Raises each count whose span includes this place. With four places, emptying place 1 raises
    // entries 2 and 4, so leftBefore(3) gives 1 and leftBefore(1) still 0.
    for (size_t i = place + 1; i < _holeCounts.size(); i += i & (~i + 1)) ++_holeCounts[i];
    // Holes at the end go at once (the last place is never one): the counts
    // of the places before them cover none of them.
    while (!_places.empty() && !_places.back()) {
        _places.pop_back();
        _holeCounts.pop_back();
    }
}

void SpriteBatchNode::releaseLeft(Sprite* sprite) {
    sweep(false);
    sprite->release();
}

void SpriteBatchNode::sweep(bool always) {
    constexpr size_t kSlack = 32;  // holes kept however few sprites
    // With 10 sprites, 42 holes are tolerated and the 43rd starts a sweep, which spreads the cost
    // of a full pass over many departures.
    if (!always && _places.size() - _batched <= _batched + kSlack) return;
    size_t kept = 0;
    for (Sprite* sprite : _places) {
        if (!sprite) continue;
        // Must come before the place and the counts change, since atlasIndexOf reads the old ones.
        // kept never passes the place being read, so compacting in the same vector loses nothing.
        sprite->_atlasIndex = atlasIndexOf(sprite);
        sprite->_batchPlace = kept;
        sprite->_leftBeforeIndexSet = 0;
        _places[kept++] = sprite;
    }
    _places.resize(kept);
    _holeCounts.assign(kept + 1, 0);
}

Vector<Sprite*> SpriteBatchNode::getDescendants() const {
    Vector<Sprite*> batched;
    batched.reserve(static_cast<ssize_t>(_batched));
    for (Sprite* sprite : _places)
        if (sprite) batched.pushBack(sprite);
    return batched;
}

// Ends only because setBatchNode(nullptr) makes the sprite leave, which shortens _places. back()
// is never null, as leave drops the holes at the end.
void SpriteBatchNode::unbatchAll() {
    while (!_places.empty()) _places.back()->setBatchNode(nullptr);
}

// Children are visited even below a node that isn't batched, since a batched sprite can sit under
// a plain node.
void SpriteBatchNode::unbatchFrom(Node* top) {
    if (_batched == 0) return;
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

// A sprite can be batched without lying under this node, as appendChild sets no parent; its
// children leaving then changes nothing here.
void SpriteBatchNode::spriteChildLeft(Sprite* sprite, Node* child) {
    if (isUnder(sprite)) unbatchFrom(child);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!sprite || holds(sprite)) return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(static_cast<ssize_t>(_batched) - 1);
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
    // Works on a retained copy because setBatchNode changes _places during the loop.
    const Vector<Sprite*> batched = getDescendants();
    for (Sprite* sprite : batched)
        if (sprite->getBatchNode() == this && !isUnder(sprite)) sprite->setBatchNode(nullptr);
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag) {
    if (!child || holds(child)) return this;
    const RefPtr<Sprite> hold(child);
    // Batched as it becomes a child: one this node refuses is not.
    addRecorded(this, child, [&] { Node::addChild(child, z, aTag); }, [&] { batchAt(child, z); });
    return this;
}

void SpriteBatchNode::batchAt(Sprite* child, int z) {
    // Out of another batch first: its place there is its one place.
    if (child->getBatchNode()) child->setBatchNode(nullptr);
    // With the holes gone, _atlasIndex holds the current index and can be compared directly. The
    // sprite goes before the first index not below z: among 0, 2, 5 a z of 2 takes place 1.
    sweep(true);
    size_t place = 0;
    while (place < _places.size() && _places[place]->_atlasIndex < z) ++place;
    child->retain();
    _places.insert(_places.begin() + static_cast<std::ptrdiff_t>(place), child);
    for (size_t i = place; i < _places.size(); ++i) _places[i]->_batchPlace = i;
    _holeCounts.push_back(0);
    ++_batched;
    child->setBatchNode(this);  // already kept, so it stays where it was put
    child->setAtlasIndex(z);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    if (!sprite || index < 0) return;
    reserve(index + 1);
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
}

// Counts position among the sprites still held, not the index last set: with places A, hole, C,
// the last gives 2 - 1 = 1.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int) {
    if (!sprite || !holds(sprite)) return static_cast<ssize_t>(_batched);
    return static_cast<ssize_t>(sprite->_batchPlace - leftBefore(sprite->_batchPlace));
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
    // The + 1 lets a capacity of 0 grow (to 1, 2, then 4); without it reserve would loop forever.
    // From the default 29 it goes to 40, then 54.
    _textureAtlas->resizeCapacity((capacity + 1) * 4 / 3);
}

}  // namespace veng
