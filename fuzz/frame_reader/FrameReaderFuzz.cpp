// The game server's byte stream as the connection's receive walk meets it:
// the input is cut into reads at points it chooses, each read lands in the
// decoder's read space (or is fed as a copy), and every whole frame is
// decoded (plain, or compressed and inflated) and lent to a message stream,
// whose fields are read as a message handler would.
//
// Input: one byte, the number of cut points (mod 16); two bytes per cut
// point (the length of that read); one byte choosing, per read, the read
// space or a copy; the rest is the stream.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/CNetStream.h"
#include "net/FrameDecoder.h"

namespace {

// What the connection does with one message: lends it to its stream, which
// the handler reads.
void readMessage(CNetStream& stream, const FrameDecoder::Frame& frame) {
    if (frame.length > frame.capacity) __builtin_trap();
    stream.attachData(frame.message, frame.capacity, frame.length);
    stream.readInt();
    stream.readShort();
    stream.readString();
    stream.readLong();
    stream.readDouble();
    if (stream.detachData() != frame.message) __builtin_trap();
}

// Decodes until the decoder needs more; false once the stream cannot be
// followed (the connection closes).
bool deliverFrames(FrameDecoder& decoder, CNetStream& stream) {
    FrameDecoder::Frame frame;
    for (;;) {
        switch (decoder.next(frame)) {
            case FrameDecoder::Result::NeedMore:
                return true;
            case FrameDecoder::Result::Oversize:
                if (frame.size - 4 <= FrameDecoder::MaxFrameSize) __builtin_trap();
                decoder.discard();
                return false;
            case FrameDecoder::Result::OutOfMemory:
                return false;
            case FrameDecoder::Result::NoInflateBlock:
            case FrameDecoder::Result::InflateFailed:
                break;
            case FrameDecoder::Result::Message:
                readMessage(stream, frame);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<size_t> cuts(input.ConsumeIntegral<uint8_t>() % 16);
    for (size_t& cut : cuts) cut = input.ConsumeIntegral<uint16_t>();
    const uint8_t copyMask = input.ConsumeIntegral<uint8_t>();
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();

    FrameDecoder decoder;
    CNetStream stream;
    size_t at = 0;
    for (size_t read = 0; at < bytes.size(); ++read) {
        size_t length = read < cuts.size() ? cuts[read] : bytes.size() - at;
        if (length > bytes.size() - at) length = bytes.size() - at;
        if (length == 0) length = 1;
        if (copyMask & (1u << (read % 8))) {
            // A copy: feed takes at most one read's worth at a time.
            size_t done = 0;
            while (done < length) {
                const size_t took = decoder.feed(bytes.data() + at + done, length - done);
                if (took == 0) return 0;
                done += took;
                if (!deliverFrames(decoder, stream)) return 0;
            }
        } else {
            // recv into the read space: at most its room.
            uint32_t room = 0;
            unsigned char* space = decoder.readSpace(room);
            if (!space || room == 0) return 0;
            if (length > room) length = room;
            std::memcpy(space, bytes.data() + at, length);
            decoder.commit(static_cast<uint32_t>(length));
            if (!deliverFrames(decoder, stream)) return 0;
        }
        at += length;
    }
    return 0;
}
