/*
 * Keeps one OpenAL device and its context behind a count of uses, and turns a sound file into a
 * buffer of that context. The first acquireDevice opens the device and the last releaseDevice
 * closes it; openLoopbackDevice puts one in its place whose mix renderLoopback draws. These
 * functions share the pointers below, and a non-null s_context is what tells them that a device is
 * open, so decodeToBuffer needs one of the two opening calls first.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/alext.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/audio/AudioLibraries.h"
#include "engine/audio/SoundFile.h"
#include "engine/platform/FileUtils.h"

namespace veng::audio {

namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
LPALCRENDERSAMPLESSOFT s_render = nullptr;  // set while the device is a loopback device
// Opening a loopback device leaves this count as it is. A later acquireDevice finds the context
// and counts a use, so the last release closes the loopback device too.
int s_uses = 0;
// 32 << 20 is 33,554,432 bytes, or 16,777,216 samples of two bytes: about 190 seconds of stereo at
// 44,100 Hz.
size_t s_effectByteBound = size_t{32} << 20;

// The order matters: OpenAL wants a context no longer current before it is destroyed, and its
// contexts gone before the device closes.
void closeDevice() {
    openAl().alcMakeContextCurrent(nullptr);
    if (s_context) openAl().alcDestroyContext(s_context);
    if (s_device) openAl().alcCloseDevice(s_device);
    s_context = nullptr;
    s_device = nullptr;
    s_render = nullptr;
}

// Needs s_device open. A failure closes that device as well, so the pointers are either all set up
// or all null.
bool makeContext(const ALCint* attributes) {
    s_context = openAl().alcCreateContext(s_device, attributes);
    if (s_context && openAl().alcMakeContextCurrent(s_context)) return true;
    closeDevice();
    return false;
}

}  // namespace

bool acquireDevice() {
    if (!s_context) {
        if (!loadAudioLibraries()) return false;
        s_device = openAl().alcOpenDevice(nullptr);
        if (!s_device || !makeContext(nullptr)) return false;
    }
    ++s_uses;
    return true;
}

void releaseDevice() {
    if (s_uses > 0 && --s_uses == 0) closeDevice();
}

bool openLoopbackDevice(int frequency) {
    if (!loadAudioLibraries()) return false;
    // Closed before the extension is looked for, so a false from here on leaves no device open.
    closeDevice();
    if (!openAl().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        openAl().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(openAl().alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return false;
    s_device = open(nullptr);
    if (!s_device) return false;
    // Pairs of name and value, ended by the 0. Float stereo is what gives renderLoopback its two
    // floats a frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 0};
    if (!makeContext(attributes)) return false;
    s_render = render;
    return true;
}

void renderLoopback(float* samples, int frames) {
    if (!samples || frames <= 0) return;
    if (s_render && s_device)
        s_render(s_device, samples, frames);
    else
        std::fill(samples, samples + 2 * static_cast<size_t>(frames), 0.0f);
}

std::string soundFilePath(const std::string& name) {
    const std::string found = FileUtils::getInstance()->fullPathForFilename(name);
    return found.empty() ? name : found;
}

DecodedBuffer decodeToBuffer(const std::string& path) {
    DecodedBuffer decoded;
    if (!s_context) return decoded;
    std::vector<short> samples;
    int channels = 0;
    int rate = 0;
    {  // the file closes before its samples go to OpenAL
        SoundFile file(path);
        if (!file.readAll(s_effectByteBound, samples)) return decoded;
        channels = file.channels();
        rate = file.sampleRate();
    }
    ALuint buffer = 0;
    // Clears an error left by an earlier call, so that the check below speaks for these two calls
    // alone.
    openAl().alGetError();
    openAl().alGenBuffers(1, &buffer);
    openAl().alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                          static_cast<ALsizei>(samples.size() * sizeof(short)), rate);
    if (openAl().alGetError() != AL_NO_ERROR) {
        if (buffer) openAl().alDeleteBuffers(1, &buffer);
        return decoded;
    }
    decoded.buffer = buffer;
    // Samples are interleaved: 88,200 of them on 2 channels make 44,100 frames, which at 44,100 Hz
    // last 1 second.
    decoded.duration =
        static_cast<float>(samples.size() / static_cast<size_t>(channels)) / static_cast<float>(rate);
    return decoded;
}

size_t effectByteBound() { return s_effectByteBound; }

void setEffectByteBound(size_t bytes) {
    s_effectByteBound = std::min(bytes, static_cast<size_t>(std::numeric_limits<ALsizei>::max()));
}

}  // namespace veng::audio
