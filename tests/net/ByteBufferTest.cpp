// CByteBuffer on its own: growth in whole kilobytes, bounded reads, texts in
// both byte orders, reset, handed-over and lent blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "net/CByteBuffer.h"
#include "net/NetTestSupport.h"

using net_test::hex;

// Capacity follows the total written, not the size of one write: the totals are 1, 1024, 1025 and
// 4025, and the last rounds up to 4096. Exactly 1024 bytes still fit the first block.
TEST(ByteBuffer, GrowsInWholeKilobytesKeepingTheData) {
    struct Step {
        uint32_t bytes;
        uint32_t capacity;
    };
    // Cumulative writes: 1 byte, up to 1024, one more, a big one.
    const Step steps[] = {{1, 1024}, {1023, 1024}, {1, 2048}, {3000, 4096}};
    CByteBuffer buffer(CByteBuffer::NetworkOrder);
    std::string written;
    for (const Step& step : steps) {
        // The letter depends on the bytes written so far: totals 0, 1, 1024 and 1025 give a, b, k
        // and l. Data lost or shifted by a growth step therefore shows in the final comparison.
        const std::string bytes(step.bytes, static_cast<char>('a' + written.size() % 26));
        EXPECT_EQ(buffer.write(bytes.data(), step.bytes), step.bytes);
        written += bytes;
        EXPECT_EQ(buffer.getCapacity(), step.capacity);
        EXPECT_EQ(buffer.getLength(), written.size());
        EXPECT_EQ(buffer.getWritePosition(), written.size());
    }
    std::string back(written.size(), '\0');
    // Reading starts at the first byte although the writes have moved on, because the read and
    // write positions are separate.
    EXPECT_EQ(buffer.read(back.data(), static_cast<uint32_t>(back.size())), back.size());
    EXPECT_EQ(back, written);
}

TEST(ByteBuffer, ShortReadCopiesNothingAndKeepsThePosition) {
    CByteBuffer buffer(CByteBuffer::NetworkOrder);
    char none[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(buffer.read(none, 1), 0u) << "no block yet";
    buffer.write("abc", 3);
    // Three bytes are there and four are asked for: the read is all or nothing, so the x marks
    // must survive.
    EXPECT_EQ(buffer.read(none, 4), 0u);
    EXPECT_EQ(std::string(none, 4), "xxxx");
    EXPECT_EQ(buffer.getReadPosition(), 0u);
    EXPECT_EQ(buffer.read(none, 3), 3u);
    EXPECT_EQ(std::string(none, 3), "abc");
    EXPECT_EQ(buffer.write("", 0), 0u);
    EXPECT_EQ(buffer.getLength(), 3u);
}

TEST(ByteBuffer, TextLengthWordFollowsTheByteOrder) {
    CByteBuffer network(CByteBuffer::NetworkOrder), host(CByteBuffer::HostOrder);
    EXPECT_EQ(network.writeString("abc", 3), 7u);
    EXPECT_EQ(host.writeString("abc", 3), 7u);
    EXPECT_EQ(hex(network.getData(), network.getLength()), "00000003616263");
    // The expected bytes put the low byte first, so this line holds on a little-endian machine.
    EXPECT_EQ(hex(host.getData(), host.getLength()), "03000000616263");
    // An empty text still writes its four-byte length word, taking the length from 7 to 11.
    EXPECT_EQ(network.writeString("", 0), 4u);
    EXPECT_EQ(network.getLength(), 11u);
}

TEST(ByteBuffer, ReadStringCases) {
    struct Case {
        const char* bytes;  // hex
        const char* text;
        uint32_t consumed;
        uint32_t positionAfter;
    };
    const Case cases[] = {
        {"00000004 61 62 00 63", "ab", 8, 8},  // cut at the zero, whole length consumed
        {"00000003 616263 ff", "abc", 7, 7},
        {"00000000 ff", "", 4, 4},
        {"0000000a 616263", "", 4, 4},  // promised more than is there
        {"000000", "", 0, 0},           // no room for the length word
    };
    for (const Case& c : cases) {
        const std::string bytes = net_test::unhex(c.bytes);
        CByteBuffer buffer(CByteBuffer::NetworkOrder);
        buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The old content shows that the text is replaced even when nothing can be read, as in the
        // last case.
        std::string text = "stale";
        EXPECT_EQ(buffer.readString(text), c.consumed) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_EQ(buffer.getReadPosition(), c.positionAfter) << c.bytes;
    }
}

TEST(ByteBuffer, ResetKeepsOrEnlargesTheBlock) {
    CByteBuffer buffer(CByteBuffer::NetworkOrder);
    buffer.write("abcdef", 6);
    // The block is already larger than 100 bytes, so it is kept, and all 1024 bytes are cleared,
    // not just the 100 asked for.
    EXPECT_EQ(buffer.reset(100), 1024u);
    EXPECT_EQ(buffer.getLength(), 0u);
    const auto* bytes = static_cast<const unsigned char*>(buffer.getData());
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // An enlarging reset takes the exact size, where growth by writing would round up to 5120. The
    // pointer bytes must not be used after this, since the block may have been replaced.
    EXPECT_EQ(buffer.reset(5000), 5000u);
    EXPECT_EQ(buffer.getCapacity(), 5000u);
}

TEST(ByteBuffer, AttachedBlockIsOwnedAndWrittenFromTheStart) {
    CByteBuffer buffer(CByteBuffer::NetworkOrder);
    auto* block = static_cast<char*>(std::calloc(16, 1));
    std::memcpy(block, "0123456789", 10);
    buffer.attach(block, 16, 10);
    // An empty write leaves the attached content alone, while the next real write starts at offset
    // 0 and cuts the length from 10 to 4. The six bytes after it stay in the block, merely outside
    // the length.
    EXPECT_EQ(buffer.write("", 0), 0u);
    EXPECT_EQ(buffer.getLength(), 10u);
    EXPECT_EQ(buffer.write("abcd", 4), 4u);
    EXPECT_EQ(buffer.getData(), block) << "fits: written in place";
    EXPECT_EQ(buffer.getLength(), 4u);
    EXPECT_EQ(std::string(block, 10), "abcd456789");
    // Detaching passes ownership back to the caller, hence the std::free below, which matches the
    // calloc above.
    void* taken = buffer.detach();
    EXPECT_EQ(taken, block);
    EXPECT_EQ(buffer.getCapacity(), 0u);
    std::free(taken);
}

TEST(ByteBuffer, LentBlockIsNeverModified) {
    // Declared before the buffer so that it is destroyed after it: a lent block must outlive its
    // borrower.
    const std::string lender = "lent bytes stay";
    CByteBuffer buffer(CByteBuffer::NetworkOrder);
    buffer.lend(lender.data(), static_cast<uint32_t>(lender.size()), 4);
    char word[4];
    EXPECT_EQ(buffer.read(word, 4), 4u);
    EXPECT_EQ(std::string(word, 4), "lent");
    // A write moves the buffer into its own block instead of overwriting.
    EXPECT_EQ(buffer.write("XY", 2), 2u);
    EXPECT_FALSE(buffer.isLent());
    EXPECT_NE(buffer.getData(), static_cast<const void*>(lender.data()));
    EXPECT_EQ(buffer.getLength(), 2u);
    EXPECT_EQ(lender, "lent bytes stay");

    // Reset and destruction leave a lent block alone too.
    buffer.lend(lender.data(), static_cast<uint32_t>(lender.size()), 4);
    // The lent block has 15 bytes, enough for 8, yet the result is 8: a lent block is not kept as
    // storage the way an owned one is.
    EXPECT_EQ(buffer.reset(8), 8u);
    EXPECT_EQ(lender, "lent bytes stay");
    // Nothing is checked after this; the buffer is destroyed while still borrowing, and freeing
    // the string's memory there would be an error.
    buffer.lend(lender.data(), static_cast<uint32_t>(lender.size()), 4);
}
