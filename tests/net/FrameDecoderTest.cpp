// The frame decoder driven from byte buffers, with no socket: frames split
// at every position, large frames growing the blocks, bad length words, the
// size bound, and the client's own frames with their check words.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "net/ClientFrame.h"
#include "net/FrameDecoder.h"
#include "net/NetTestSupport.h"

namespace {

using net_test::bigWord;
using net_test::compressedFrame;
using net_test::hex;
using net_test::plainFrame;
using Result = FrameDecoder::Result;

// What a decoder yields, one line per result: the message bytes, or the
// result's name and the frame size.
class Recorder {
public:
    // Decodes until the decoder needs more bytes (or cannot go on).
    void drain(FrameDecoder& decoder) {
        // One frame object serves all calls. The result says which fields count: message, length
        // and capacity for a message, size for a failed or oversize frame.
        FrameDecoder::Frame frame;
        for (;;) {
            const Result result = decoder.next(frame);
            switch (result) {
                case Result::NeedMore:
                    return;
                case Result::Message:
                    EXPECT_GE(frame.capacity, frame.length);
                    // The text is built from the length because messages may hold zero bytes, and
                    // it is a copy because the decoder reuses its blocks for later frames.
                    lines.push_back(std::string(reinterpret_cast<const char*>(frame.message), frame.length));
                    break;
                case Result::InflateFailed:
                    // A frame that fails to inflate is passed over and the loop goes on with the
                    // next one. Its size includes the 4-byte length word, so a length of 2 is
                    // recorded as 6.
                    lines.push_back("inflate failed " + std::to_string(frame.size));
                    break;
                case Result::NoInflateBlock:
                    lines.push_back("no inflate block");
                    break;
                case Result::Oversize:
                    lines.push_back("oversize " + std::to_string(frame.size));
                    // Past an oversize length there is no way to tell where the next frame begins,
                    // so decoding stops here instead of moving on as it does after a bad body.
                    return;
                case Result::OutOfMemory:
                    lines.push_back("out of memory");
                    return;
            }
        }
    }
    // Feeds all of `bytes` as reads would: as much as the decoder takes,
    // then decoding, until every byte went in.
    void feed(FrameDecoder& decoder, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // The decoder may take less than it is offered. Decoding after every feed uses up
            // whole frames and makes room for the rest; taking nothing would make this loop
            // endless, hence the assertion below it.
            const size_t taken = decoder.feed(bytes.data() + done, bytes.size() - done);
            ASSERT_GT(taken, 0u) << "the decoder took nothing at " << done;
            done += taken;
            drain(decoder);
            // drain() returns nothing, so the last recorded line is what tells that the decoder
            // cannot go on.
            if (!lines.empty() && (lines.back().rfind("oversize", 0) == 0 || lines.back() == "out of memory"))
                return;
        }
    }
    // Results pile up in order over several feed() calls, so a message split between two calls
    // still appears as one line.
    std::vector<std::string> lines;
};

std::string zlibBytes(const std::string& data) {
    // compressBound() gives the worst-case size for the buffer. compress2() then writes the real
    // size back into `size`, and the resize cuts off the unused tail.
    uLongf size = compressBound(data.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              data.size(), Z_BEST_COMPRESSION);
    packed.resize(size);
    return packed;
}

// A compressed frame around a zlib body given as it stands.
std::string compressedFrameWithBody(const std::string& leadingWord, const std::string& body) {
    // The length counts the leading word and the body but not itself: an 8-byte body gives
    // 0x8000000C and a frame of 16 bytes in all.
    return bigWord(0x80000000u | uint32_t(4 + body.size())) + leadingWord + body;
}

TEST(FrameDecoder, FramesSplitAtEveryPairOfPositionsDecodeTheSame) {
    // A run of one letter packs into a few bytes. That keeps the stream short, which matters
    // because the number of split pairs grows with the square of its length.
    const std::string packed = "HEAD" + std::string(300, 'q');
    const std::string stream = plainFrame("\x01\x02\x03\x04") + plainFrame("") + compressedFrame(packed) +
                               plainFrame("tail") +
                               compressedFrame(std::string("\xCA\xFE\x00\x01", 4) + "xyz");
    const std::vector<std::string> expected = {"\x01\x02\x03\x04", "", packed, "tail",
                                               std::string("\xCA\xFE\x00\x01", 4) + "xyz"};
    // Three reads: [0, i), [i, j), [j, end); every i <= j.
    for (size_t i = 0; i <= stream.size(); ++i) {
        for (size_t j = i; j <= stream.size(); ++j) {
            // A fresh decoder for each pair keeps one split from hiding what an earlier one left
            // behind. When i equals j the middle read is empty and feeds nothing.
            FrameDecoder decoder;
            Recorder recorder;
            recorder.feed(decoder, stream.substr(0, i));
            recorder.feed(decoder, stream.substr(i, j - i));
            recorder.feed(decoder, stream.substr(j));
            ASSERT_EQ(recorder.lines, expected) << "split at " << i << " and " << j;
            // The stream ends exactly at the end of a frame, so a byte still held would mean that
            // a frame's size was counted wrongly.
            ASSERT_EQ(decoder.bufferedBytes(), 0u);
        }
    }
}

TEST(FrameDecoder, ByteByByteAndWholeGiveTheSameMessages) {
    const std::string stream = compressedFrame("LEAD" + std::string(5000, 'w')) + plainFrame("after");
    Recorder whole, byByte;
    FrameDecoder first, second;
    whole.feed(first, stream);
    // One decoder is kept for all the bytes, so it has to carry partial length words and bodies
    // from call to call.
    for (char byte : stream) byByte.feed(second, std::string(1, byte));
    EXPECT_EQ(whole.lines, (std::vector<std::string>{"LEAD" + std::string(5000, 'w'), "after"}));
    EXPECT_EQ(byByte.lines, whole.lines);
}

TEST(FrameDecoder, LargeFramesGrowTheBlocksAcrossReads) {
    std::string big;
    for (int i = 0; i < 300000; ++i) big += char(i * 7 + 3);
    const std::string inflated = "BIG!" + std::string(1 << 20, 'i');
    FrameDecoder decoder;
    Recorder recorder;
    // The small frame at the end shows that the decoder still finds the next frame after both
    // blocks have grown.
    recorder.feed(decoder, plainFrame(big) + compressedFrame(inflated) + plainFrame("small"));
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_TRUE(recorder.lines[0] == big);
    EXPECT_TRUE(recorder.lines[1] == inflated);
    EXPECT_EQ(recorder.lines[2], "small");
    // The block holds the leading word as well as the inflated bytes: 1048576 + 4.
    EXPECT_GE(decoder.inflateCapacity(), (1u << 20) + 4);
    // The inflate block is kept (never shrunk) for the next message.
    const uint32_t capacity = decoder.inflateCapacity();
    recorder.feed(decoder, compressedFrame("tiny" + std::string(10, 't')));
    EXPECT_EQ(decoder.inflateCapacity(), capacity);
    EXPECT_EQ(recorder.lines.back(), "tiny" + std::string(10, 't'));
}

TEST(FrameDecoder, BadLengthWordsAndBodies) {
    // A zlib stream ends with a 4-byte checksum of its data. Cutting three bytes leaves that
    // checksum incomplete, and flipping the last bit makes it wrong, so both fail although all
    // eight letters can be unpacked.
    const std::string good = zlibBytes("abcdefgh");
    // The sizes in the expected lines are the length plus 4 for the length word. 0x7FFFFFFF gives
    // 2147483647 + 4 = 2147483651, which needs an unsigned value. 0xFFFFFFFF gives the same once
    // its top bit is taken as the compressed mark. The "ok" frames show where decoding goes on,
    // and "never" must not appear.
    const struct {
        const char* label;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"compressed frame without its leading word",
         bigWord(0x80000000u | 2) + "ab" + plainFrame("ok"),
         {"inflate failed 6", "ok"}},
        {"compressed frame with no zlib data",
         bigWord(0x80000000u | 4) + "LEAD" + plainFrame("ok"),
         {"inflate failed 8", "ok"}},
        {"body that is not zlib",
         compressedFrameWithBody("LEAD", "notzlib!") + plainFrame("ok"),
         {"inflate failed 16", "ok"}},
        {"zlib body cut short",
         compressedFrameWithBody("LEAD", good.substr(0, good.size() - 3)) + plainFrame("ok"),
         {"inflate failed " + std::to_string(8 + good.size() - 3), "ok"}},
        {"zlib body with a bad check",
         compressedFrameWithBody("LEAD", good.substr(0, good.size() - 1) + char(good.back() ^ 1)) +
             plainFrame("ok"),
         {"inflate failed " + std::to_string(8 + good.size()), "ok"}},
        {"plain length past the bound",
         plainFrame("ok") + bigWord(FrameDecoder::MaxFrameSize + 1) + "xxxx",
         {"ok", "oversize " + std::to_string(FrameDecoder::MaxFrameSize + 5)}},
        {"largest length word", bigWord(0x7FFFFFFF), {"oversize 2147483651"}},
        {"compressed length past the bound",
         bigWord(0xFFFFFFFF) + plainFrame("never"),
         {"oversize 2147483651"}},
    };
    for (const auto& c : cases) {
        FrameDecoder decoder;
        Recorder recorder;
        recorder.feed(decoder, c.bytes);
        EXPECT_EQ(recorder.lines, c.lines) << c.label;
    }
}

TEST(FrameDecoder, SixteenMebibytesIsTheBound) {
    const uint32_t bound = FrameDecoder::MaxFrameSize;
    {
        // A plain frame of exactly the bound is whole; the block grows to it.
        FrameDecoder decoder;
        Recorder recorder;
        // The bound applies to the length in the word, not to the frame with its word: a payload
        // of 16777216 bytes passes though the frame is 4 bytes longer.
        recorder.feed(decoder, plainFrame(std::string(bound, 'p')) + plainFrame("next"));
        ASSERT_EQ(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[0].size(), bound);
        EXPECT_EQ(recorder.lines[1], "next");
    }
    {
        // Inflated messages may fill the bound, and not a byte more.
        FrameDecoder decoder;
        Recorder recorder;
        // The packed frames are tiny, so their length words pass easily and only the inflated size
        // can reach the bound. The leading word is not counted in it, so the largest message is
        // 16777216 + 4 bytes.
        const std::string fits = compressedFrameWithBody("LEAD", zlibBytes(std::string(bound, 'z')));
        const std::string over = compressedFrameWithBody("LEAD", zlibBytes(std::string(bound + 1, 'z')));
        recorder.feed(decoder, fits + over + plainFrame("next"));
        ASSERT_EQ(recorder.lines.size(), 3u);
        EXPECT_EQ(recorder.lines[0].size(), bound + 4);
        // One byte too many counts as a failed inflate, not as an oversize frame, so the decoder
        // skips it and still delivers "next".
        EXPECT_EQ(recorder.lines[1], "inflate failed " + std::to_string(over.size()));
        EXPECT_EQ(recorder.lines[2], "next");
        // The message that was too large must not have grown the block past the largest one
        // allowed.
        EXPECT_EQ(decoder.inflateCapacity(), bound + 4);
    }
}

TEST(FrameDecoder, DiscardDropsAnIncompleteFrame) {
    FrameDecoder decoder;
    Recorder recorder;
    // Seven bytes are the length word, which promises 10, and "los".
    recorder.feed(decoder, plainFrame("lost frame").substr(0, 7));
    EXPECT_EQ(decoder.bufferedBytes(), 7u);
    // Without this the decoder would still wait for seven more bytes and take the length word and
    // "fre" of the next frame as the rest of the lost one.
    decoder.discard();
    recorder.feed(decoder, plainFrame("fresh"));
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"fresh"});
}

TEST(ClientFrame, LengthAndCheckWords) {
    // Each check word is sequence ^ length ^ key, where the length is the payload plus 4. In the
    // third case 7 ^ 6 = 1, and 1 ^ 0x12345678 = 0x12345679. The last case takes the highest
    // sequence number: 0xFFFFFFFF ^ 5 = 0xFFFFFFFA, and with the key that is 0x5A5A5A5F.
    const struct {
        uint32_t sequence, key;
        std::string payload;
        const char* frame;
    } cases[] = {
        {0, 0, "\x01\x02\x03\x04",
         "00000008"
         "00000008"
         "01020304"},
        {1, 0, "\xAB",
         "00000005"
         "00000004"
         "ab"},
        {7, 0x12345678, "xy",
         "00000006"
         "12345679"
         "7879"},
        {0xFFFFFFFF, 0xA5A5A5A5, "z",
         "00000005"
         "5a5a5a5f"
         "7a"},
    };
    for (const auto& c : cases) {
        const ClientFrame frame =
            ClientFrame::encode(c.sequence, c.key, c.payload.data(), uint32_t(c.payload.size()));
        ASSERT_TRUE(frame.data);
        EXPECT_EQ(hex(frame.data.get(), frame.length), c.frame) << c.sequence;
    }
    // An empty payload and a null one both give a frame without data, so callers have to test
    // `data` before they use the frame.
    EXPECT_FALSE(ClientFrame::encode(0, 0, "x", 0).data);
    EXPECT_FALSE(ClientFrame::encode(0, 0, nullptr, 1).data);
}

}  // namespace
