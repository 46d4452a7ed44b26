#include "engine/audio/AudioDevice.h"

#include <AL/alext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/AudioLibraries.h"
#include "engine/platform/FileUtils.h"

namespace veng::audio {

namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
LPALCRENDERSAMPLESSOFT s_render = nullptr;  // set while the device is a loopback device
int s_uses = 0;

void closeDevice() {
    openAl().alcMakeContextCurrent(nullptr);
    if (s_context) openAl().alcDestroyContext(s_context);
    if (s_device) openAl().alcCloseDevice(s_device);
    s_context = nullptr;
    s_device = nullptr;
    s_render = nullptr;
}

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
    closeDevice();
    if (!openAl().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        openAl().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(openAl().alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return false;
    s_device = open(nullptr);
    if (!s_device) return false;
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
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sndfile().sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return decoded;
    if ((info.channels == 1 || info.channels == 2) && info.samplerate > 0 && info.frames > 0) {
        std::vector<short> samples(static_cast<size_t>(info.frames) * info.channels);
        const sf_count_t frames = sndfile().sf_readf_short(file, samples.data(), info.frames);
        if (frames > 0) {
            ALuint buffer = 0;
            openAl().alGetError();
            openAl().alGenBuffers(1, &buffer);
            openAl().alBufferData(
                buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                static_cast<ALsizei>(frames * info.channels * sizeof(short)), info.samplerate);
            if (openAl().alGetError() == AL_NO_ERROR) {
                decoded.buffer = buffer;
                decoded.duration = static_cast<float>(frames) / static_cast<float>(info.samplerate);
            } else if (buffer) {
                openAl().alDeleteBuffers(1, &buffer);
            }
        }
    }
    sndfile().sf_close(file);
    return decoded;
}

}  // namespace veng::audio
