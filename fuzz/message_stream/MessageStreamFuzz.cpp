// A message stream over the input, read (and written) by a field sequence
// the input chooses: the reads a handler makes of a server's message, and
// the writes a script makes, decimal texts included.
//
// Input: one byte, the number of operations; one byte per operation (its
// kind; a write also takes its value from the input); the rest is the
// message the stream reads.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/CNetStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t count = input.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> operations = input.ConsumeBytes<uint8_t>(count);
    std::vector<std::string> texts;
    for (uint8_t op : operations)
        if (op % 20 >= 17) texts.push_back(input.ConsumeRandomLengthString(64));
    const std::vector<uint8_t> message = input.ConsumeRemainingBytes<uint8_t>();

    CNetStream stream;
    // Lent as the connection lends a message: read in place until a write
    // moves the stream into a copy of its own.
    stream.attachData(message.data(), static_cast<uint32_t>(message.size()),
                      static_cast<uint32_t>(message.size()));
    size_t nextText = 0;
    for (uint8_t op : operations) {
        switch (op % 20) {
            case 0:
                stream.readByte();
                break;
            case 1:
                stream.readShort();
                break;
            case 2:
                stream.readInt();
                break;
            case 3:
                stream.readFloat();
                break;
            case 4:
                stream.readDouble();
                break;
            case 5:
                stream.readLongT();
                break;
            case 6:
                stream.readLong();
                break;
            case 7:
                stream.readString();
                break;
            case 8:
                stream.getLenth();
                break;
            case 9:
                stream.writeByte(op);
                break;
            case 10:
                stream.writeShort(op);
                break;
            case 11:
                stream.writeInt(-op);
                break;
            case 12:
                stream.writeFloat(static_cast<float>(op) / 3);
                break;
            case 13:
                stream.writeDouble(-static_cast<double>(op));
                break;
            case 14:
                stream.writeLongT(static_cast<int64_t>(op) << 56);
                break;
            case 15:
                stream.readString();
                stream.readString();
                break;
            case 16:
                stream.readLong();
                stream.readLongT();
                break;
            case 17:
                stream.writeLong(texts[nextText++].c_str());
                break;
            case 18:
                stream.writeString(texts[nextText++].c_str());
                break;
            default:
                stream.writeLong(texts[nextText++].c_str());
                stream.readLong();
                break;
        }
    }
    stream.detachData();
    return 0;
}
