// A node that draws its sprite children from one texture through one texture
// atlas. The stand-in draws nothing: it keeps the atlas (its texture and
// capacity), the blend function, and the sprites it batches in atlas order,
// each told its batch node and atlas index. A sprite that stops being under
// the batch node, by whatever path, leaves the batch with its own batched
// descendants, and the sprites after it move down one atlas index.
//
// Each batched sprite knows its place here, so joining and leaving cost the
// same however many are batched: a sprite that leaves leaves a hole, swept
// once the holes outnumber the sprites, and the count of holes before each
// place (a Fenwick tree over the places) gives a sprite its atlas index,
// moved down for each sprite before it that left, in a few steps.
#pragma once

#include <sys/types.h>

#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Vector.h"

namespace veng {

class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node {
public:
    static const int DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* create();
    // Null when the file is missing or not a readable image, or the capacity
    // is negative.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);

    SpriteBatchNode();
    ~SpriteBatchNode() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    virtual bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    std::string getDescription() const override;

    // Retained; null when set so.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    // The batched sprites in atlas order, each retained while batched.
    Vector<Sprite*> getDescendants() const;
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void removeChildAtIndex(ssize_t index, bool doCleanup);
    // Sprites batched without being under this node leave the batch too;
    // those under a child that a handler keeps stay.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Adds the child at the atlas index `z` without a quad. A sprite this
    // node refuses as a child is not batched either.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int aTag);
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // The place of the sprite in atlas order, else the end.
    ssize_t atlasIndexForChild(Sprite* sprite, int z);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    // Gives the sprite the index and answers the next free one.
    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
    void increaseAtlasCapacity();
    void reorderBatch(bool) {}

protected:
    // A child that leaves takes itself and its batched descendants out of
    // the batch.
    void childLeft(Node* child) override;

private:
    // A sprite tells its batch node when it joins or leaves it, so the batch
    // node holds every sprite that names it and clears their pointers when
    // it goes.
    friend class Sprite;
    // Whether the sprite has a place here.
    bool holds(const Sprite* sprite) const;
    // Gives the sprite the last place, retained, and that atlas index.
    void keep(Sprite* sprite);
    // Takes the sprite out of its place, still retained: releaseLeft follows.
    void leave(Sprite* sprite);
    // Releases a sprite that has left its place (the reference the place
    // kept), after sweeping the holes if they are too many: it may go.
    void releaseLeft(Sprite* sprite);
    // The atlas index of a sprite held here, and the sprite's index set now.
    ssize_t atlasIndexOf(const Sprite* sprite) const;
    void indexSet(Sprite* sprite);
    // The holes before the place.
    size_t leftBefore(size_t place) const;
    void append(Sprite* sprite);
    // Puts the sprite in among the batched ones by its atlas index `z`.
    void batchAt(Sprite* child, int z);
    // Moves the sprites down over the holes, each keeping its atlas index,
    // once the holes outnumber them (always, when `always`).
    void sweep(bool always);
    void unbatchAll();
    // Takes `top` and the sprites under it out of this batch.
    void unbatchFrom(Node* top);
    // Whether `node` lies under this node.
    bool isUnder(const Node* node) const;
    // A child left `sprite`, one of this batch's sprites: when the sprite
    // lies under this node, the child no longer does.
    void spriteChildLeft(Sprite* sprite, Node* child);
    void reserve(ssize_t count);

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // The batched sprites in atlas order, each retained, and holes (null).
    std::vector<Sprite*> _places;
    // The holes in the places, a Fenwick tree: [i] counts those in places
    // [i - (i & -i), i).
    std::vector<size_t> _holeCounts{0};
    size_t _batched = 0;
};

}  // namespace veng
