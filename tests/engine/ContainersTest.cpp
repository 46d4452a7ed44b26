#include "EngineTestSupport.h"

using namespace veng;
using veng_test::EngineTest;

namespace {
class Item : public Ref {};
}  // namespace

using ContainersTest = EngineTest;

TEST_F(ContainersTest, VectorRetainsWhatItHoldsAndGuardsBadInput) {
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
