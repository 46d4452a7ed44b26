/*
 * Checks how Value converts, copies and moves, and who owns the bytes held by a Data. The Value
 * tests go from type numbers through scalar readings to nested containers, where a changed copy is
 * compared with its source to show that they share nothing. The Data test follows one block from
 * copying to handing it over.
 */
#include "EngineTestSupport.h"

using namespace veng;

TEST(ValueTest, TagsFollowTheConversionsNumbering) {
    struct Case {
        Value value;
        int tag;
    } cases[] = {
        {Value(), 0},
        {Value(static_cast<unsigned char>(7)), 1},
        {Value(3), 2},
        {Value(1.5f), 3},
        {Value(2.5), 4},
        {Value(true), 5},
        {Value("text"), 6},
        {Value(ValueVector{Value(1)}), 7},
        {Value(ValueMap{{"a", Value(1)}}), 8},
        {Value(ValueMapIntKey{{4, Value(1)}}), 9},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.value.getType()), c.tag);
}

TEST(ValueTest, ScalarReadingsConvert) {
    EXPECT_EQ(Value("12abc").asInt(), 12);
    EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value(1e300).asInt(), 2147483647);  // clamped, never undefined
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(Value(-1e300).asInt(), -2147483647 - 1);
    EXPECT_TRUE(Value(1).asBool());
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(42).asString(), "42");
    EXPECT_EQ(Value().asInt(), 0);
    EXPECT_EQ(Value(ValueVector{}).asString(), "");
}

TEST(ValueTest, ContainersCopyDeeplyAndMoveCheaply) {
    Value tree(ValueMap{{"list", Value(ValueVector{Value(1), Value("x")})}});
    Value copy = tree;
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(tree.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);
    EXPECT_NE(tree, copy);

    Value moved = std::move(copy);
    // Reading the source after the move is deliberate: a moved-from Value must be null, not merely
    // unspecified.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector().size(), 3u);
}

TEST(ValueTest, ContainerReadingOfAnotherTypeIsEmpty) {
    const Value number(5);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
    Value mutableNumber(5);
    // A mutable reading converts in place: the 5 is dropped and the Value becomes a map, so the
    // write has somewhere to land. The const readings above leave the number alone.
    mutableNumber.asValueMap()["k"] = Value(1);
    EXPECT_EQ(mutableNumber.getType(), Value::Type::MAP);
    mutableNumber.clear();
    EXPECT_TRUE(mutableNumber.isNull());
}

TEST(DataTest, CopyTakeAndNull) {
    Data data;
    EXPECT_TRUE(data.isNull());
    data.copy(nullptr, 5);
    EXPECT_TRUE(data.isNull());
    const unsigned char bytes[] = {1, 2, 3};
    data.copy(bytes, 3);
    ASSERT_FALSE(data.isNull());
    Data other = data;
    EXPECT_EQ(other.getSize(), 3);
    EXPECT_NE(other.getBytes(), data.getBytes());
    ssize_t size = 0;
    // The caller now owns the block and must release it with std::free; data is left null, and
    // other still has its own block.
    unsigned char* taken = data.takeBuffer(&size);
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(data.isNull());
    std::free(taken);
}
