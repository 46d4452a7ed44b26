// The one OpenAL device and context that the audio engines play through, and
// decoding a sound file (libsndfile) into an OpenAL buffer.
//
// The device opens on first use: the system's default output, or, once a
// test has asked for it, a loopback device whose mix the caller renders
// itself (ALC_SOFT_loopback), so playback can be checked without a sound
// card. Opening it first loads the audio libraries (AudioLibraries.h); without
// them no device opens. Main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace veng::audio {

// Each engine that plays holds one use of the device. acquireDevice opens the
// device and makes its context current when no device is open, and counts a
// use; false (no use counted) when no device opens or the libraries are missing. releaseDevice ends one
// use; the last one closes the device, so an engine that ends never silences
// the other.
bool acquireDevice();
void releaseDevice();

// Replaces the device by a loopback device that mixes 32-bit float stereo at
// `frequency` Hz; false when the library offers no loopback. Called while no
// engine plays (the sounds of the device it replaces are gone).
bool openLoopbackDevice(int frequency);
// Renders `frames` stereo frames of the loopback mix into `samples`
// (2 * frames floats); fills silence without a loopback device.
void renderLoopback(float* samples, int frames);

// A volume as both engines keep it: within 0 to 1, and 0 for what no
// number orders (NaN).
inline float clampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

// A decoded sound in an OpenAL buffer.
struct DecodedBuffer {
    unsigned int buffer = 0;  // 0: the file could not be decoded
    float duration = 0.0f;    // seconds
};
// The file a script names, found through the file utilities' search paths;
// the name itself when nothing is found there.
std::string soundFilePath(const std::string& name);

// Decodes the whole file (SoundFile) to 16-bit samples in a new buffer.
// Needs an open device; `path` is a full path (soundFilePath). A file whose
// samples would take more than effectByteBound() is refused as one that does
// not decode.
DecodedBuffer decodeToBuffer(const std::string& path);

// The most bytes of samples one effect of either audio engine decodes to
// (32 MiB unless set; at most 2 GiB - 1, what OpenAL takes in one buffer).
size_t effectByteBound();
void setEffectByteBound(size_t bytes);

}  // namespace veng::audio
