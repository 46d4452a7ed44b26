/*
 * Checks the engine's containers in two ways. The ones that hold reference counted objects, new
 * and old style, are given null, out of range or repeated input, and for the vector and the map
 * the counts are read both while they live and after their scope closes. The flat hash map runs a
 * long pseudo-random mix of inserts and erases beside a std::map, and the two must agree on size,
 * keys and values.
 */
#include <map>

#include "EngineTestSupport.h"
#include "engine/base/FlatHashMap.h"

using namespace veng;
using veng_test::EngineTest;

namespace {
class Item : public Ref {};
}  // namespace

using ContainersTest = EngineTest;

TEST_F(ContainersTest, VectorRetainsWhatItHoldsAndGuardsBadInput) {
    // A new item has one reference, the test's own, so an expected count is one plus the
    // containers holding it.
    auto* a = new Item();
    auto* b = new Item();
    {
        Vector<Item*> v;
        v.pushBack(a);
        v.pushBack(b);
        v.pushBack(nullptr);
        EXPECT_EQ(v.size(), 2);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(v.at(5), nullptr);
        EXPECT_EQ(v.at(-1), nullptr);
        // A vector of two has none of these indexes, so the four calls must change nothing. The 3
        // expected below is the test, v and copy; a reference kept by the refused insert would
        // push it higher.
        v.erase(9);
        v.insert(9, a);
        v.replace(7, b);
        v.swap(0, 3);
        Vector<Item*> copy = v;
        EXPECT_EQ(a->getReferenceCount(), 3u);
        v.eraseObject(a);
        EXPECT_EQ(v.getIndex(a), -1);
        EXPECT_EQ(copy.getIndex(a), 0);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(ContainersTest, MapRetainsValuesAndReplacesCleanly) {
    auto* a = new Item();
    auto* b = new Item();
    {
        Map<std::string, Item*> m;
        m.insert("k", a);
        m.insert("k", b);
        // Replacing the value under k gave back the map's reference to a.
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        EXPECT_EQ(m.at("k"), b);
        EXPECT_EQ(m.at("missing"), nullptr);
        m.insert("k", nullptr);  // removes
        EXPECT_TRUE(m.empty());
        m.insert("x", a);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(ContainersTest, OldStyleArrayDictionaryAndString) {
    __Array* array = __Array::create(__String::create("a"), __String::create("b"), nullptr);
    EXPECT_EQ(array->count(), 2);
    array->removeObjectAtIndex(7);
    array->insertObject(__Integer::create(1), 0);
    EXPECT_EQ(array->count(), 3);
    EXPECT_EQ(array->getObjectAtIndex(10), nullptr);
    // The source is the array being grown: its 3 elements must be added once, making 6, where a
    // loop that reads the count afresh would not end.
    array->addObjectsFromArray(array);
    EXPECT_EQ(array->count(), 6);
    array->removeObjectsInArray(array);
    EXPECT_EQ(array->count(), 0);

    __Dictionary* dict = __Dictionary::create();
    dict->setObject(__String::create("12"), "n");
    dict->setObject(__String::create("x"), static_cast<intptr_t>(3));  // other key kind: refused
    EXPECT_EQ(dict->count(), 1u);
    EXPECT_EQ(dict->valueForKey("n")->intValue(), 12);
    EXPECT_STREQ(dict->valueForKey("missing")->getCString(), "");
    EXPECT_EQ(dict->allKeys()->count(), 1);

    __String* s = __String::createWithFormat("%d-%s", 7, "x");
    EXPECT_EQ(s->compare("7-x"), 0);
    EXPECT_GT(s->compare(nullptr), 0);
    EXPECT_EQ(__String::createWithData(nullptr, 4)->length(), 0);
    EXPECT_FALSE(__String::create("0")->boolValue());
    EXPECT_TRUE(__Bool::create(true)->getValue());
    EXPECT_DOUBLE_EQ(__Double::create(0.25)->getValue(), 0.25);
}

namespace {
struct GroupKey {
    int group = 0;  // none: an empty slot
    int index = 0;
    bool operator==(const GroupKey& other) const { return group == other.group && index == other.index; }
};
// Keeps the indexes of a group side by side, as the action index does with
// neighbouring tags, so runs of neighbours and their probes meet.
struct GroupKeyHash {
    uint64_t operator()(const GroupKey& key) const {
        const uint64_t h = static_cast<uint64_t>(key.group) * 0x9e3779b97f4a7c15ull;
        // Only index % 32 enters the hash, so indexes 3 and 35 of a group collide and need
        // operator== to tell them apart, while 3 and 4 get adjacent hashes.
        return (h ^ (h >> 29)) + static_cast<uint64_t>(key.index % 32);
    }
};

// Random inserts and erases, checked against std::map after each:
// erasing moves later slots of a probe run back, which must leave every
// key findable.
template <size_t Stride>
void expectSameAsReference() {
    FlatHashMap<GroupKey, int, GroupKeyHash, Stride> flat;
    std::map<std::pair<int, int>, int> reference;
    uint32_t seed = 12345;
    const auto random = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int step = 0; step < 20000; ++step) {
        // Groups start at 1 because group 0 marks an empty slot. 40 groups of 64 indexes make 2560
        // keys for 20000 steps, so keys recur and overwrites and erases of present keys occur.
        const GroupKey key{1 + static_cast<int>(random(40)), static_cast<int>(random(64))};
        if (random(3) == 0) {
            flat.erase(key);
            reference.erase({key.group, key.index});
        } else {
            flat[key] = step;
            reference[{key.group, key.index}] = step;
        }
        ASSERT_EQ(reference.size(), flat.size()) << "after step " << step;
        // The sweep over the 2560 keys runs at every 97th step. It looks up absent keys too, so an
        // erased key that is still found fails.
        if (step % 97 != 0) continue;
        for (int group = 1; group <= 40; ++group) {
            for (int index = 0; index < 64; ++index) {
                const auto found = reference.find({group, index});
                const int* value = flat.find({group, index});
                ASSERT_EQ(found != reference.end(), value != nullptr) << group << ":" << index;
                if (value) {
                    ASSERT_EQ(found->second, *value);
                }
            }
        }
    }
}
}  // namespace

TEST_F(ContainersTest, FlatHashMapFindsWhatWasPutAndNotWhatWasErased) {
    expectSameAsReference<1>();
    expectSameAsReference<33>();
}
