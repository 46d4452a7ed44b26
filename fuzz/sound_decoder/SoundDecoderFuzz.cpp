// A sound file of the work directory as the audio engines decode it: whole,
// as an effect is, under the engines' bound, then streamed as music is (a
// buffer at a time, rewound to loop). Whatever the file holds, the samples
// never pass the bound, come in whole frames, and the file's descriptor is
// closed when the decoder goes.
//
// Input: the file.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundFile.h"
#include "fuzz/FuzzWorkDirectory.h"

namespace {

// The lowest free descriptor: the same after an input as before it unless
// the input leaked one. Taken afresh for each input, since the fuzzer itself
// keeps descriptors open between inputs (its symbolizer's pipes, once it
// reports a new function).
int lowestFreeDescriptor() {
    const int probe = ::dup(2);
    ::close(probe);
    return probe;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useTemporaryWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::useTemporaryWorkDirectory() + "fuzz.sound";
    fuzz::writeFile(path, std::vector<uint8_t>(data, data + size));
    const int freeDescriptor = lowestFreeDescriptor();
    {
        veng::audio::SoundFile effect(path);
        std::vector<short> samples;
        const size_t bound = veng::audio::effectByteBound();
        if (effect.readAll(bound, samples)) {
            if (samples.size() * sizeof(short) > bound) __builtin_trap();
            if (samples.size() % static_cast<size_t>(effect.channels()) != 0) __builtin_trap();
        } else if (!samples.empty()) {
            __builtin_trap();
        }
    }
    {
        veng::audio::SoundFile music(path);
        if (music.isOpen()) {
            std::vector<short> buffer(4096 * static_cast<size_t>(music.channels()));
            for (int pass = 0; pass < 2 && music.rewind(); ++pass)
                for (int i = 0; i < 8; ++i)
                    if (music.read(buffer.data(), 4096) == 0) break;
        }
    }
    if (lowestFreeDescriptor() != freeDescriptor) __builtin_trap();
    return 0;
}
