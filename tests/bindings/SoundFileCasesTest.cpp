// Sound files whose headers lie, whose length is unknown, whose rate is
// absurd, or that are no files at all, through every entry that decodes one
// (ccexp.AudioEngine:play2d, cc.SimpleAudioEngine's playEffect, preloadEffect,
// playMusic, preloadMusic) on OpenAL Soft's null output. Each file gives the
// result what it holds calls for, memory is sized by that and not by the
// header, and no call leaves a descriptor open.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/SoundFile.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using veng::experimental::AudioEngine;

using Bytes = std::vector<unsigned char>;

Bytes readBytes(const std::string& path) {
    const std::string bytes = test_support::readFile(path);
    return Bytes(bytes.begin(), bytes.end());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    test_support::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A sound written by libsndfile: a 440 Hz sine, or noise (which compresses
// badly, so the file is as long as a real recording would be).
void writeSound(const std::string& path, int format, int rate, int channels, double seconds, bool noise) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    uint32_t seed = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        samples[i] = noise ? static_cast<float>((seed >> 16) & 0x7fff) / 65536.0f - 0.25f
                           : 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (i / channels) / rate));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

void putLittleEndian(Bytes& bytes, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// FLAC's STREAMINFO (the first block, after "fLaC" and its 4-byte header)
// ends its 64 bits of rate, channels and depth with 36 bits of total frames.
void setFlacTotalFrames(Bytes& flac, uint64_t frames) {
    const size_t at = 8 + 13;
    flac[at] = static_cast<unsigned char>((flac[at] & 0xf0) | ((frames >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i) flac[at + 1 + i] = static_cast<unsigned char>(frames >> (24 - 8 * i));
}

// The offsets of the Ogg pages in the file.
std::vector<size_t> oggPages(const Bytes& ogg) {
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) pages.push_back(i);
    return pages;
}

// Sets the page's granule position (its last frame) and its checksum to
// match.
void setOggGranule(Bytes& ogg, size_t page, uint64_t granule) {
    putLittleEndian(ogg, page + 6, granule, 8);
    size_t length = 27 + ogg[page + 26];
    for (size_t i = 0; i < ogg[page + 26]; ++i) length += ogg[page + 27 + i];
    putLittleEndian(ogg, page + 22, 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(ogg[page + i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    putLittleEndian(ogg, page + 22, crc, 4);
}

// A FLAC file of `seconds` of a sine whose header claims `frames` (0: an
// unknown length).
void writeFlacClaiming(const std::string& path, int channels, double seconds, uint64_t frames) {
    writeSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, channels, seconds, false);
    Bytes flac = readBytes(path);
    setFlacTotalFrames(flac, frames);
    writeBytes(path, flac);
}

// An Ogg Vorbis file whose headers are followed by garbage: the decoder
// gives its length as unknown, and nothing in it decodes.
void writeGarbageOgg(const std::string& path) {
    writeSound(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 0.5, false);
    const Bytes vorbis = readBytes(path);
    Bytes garbage(vorbis.begin(), vorbis.begin() + static_cast<std::ptrdiff_t>(oggPages(vorbis).at(2)));
    for (uint32_t seed = 7, i = 0; i < 4000; ++i)
        garbage.push_back((seed = seed * 1103515245u + 12345u) >> 16);
    writeBytes(path, garbage);
}

// A canonical 44-byte PCM WAV header for 16-bit stereo.
Bytes wavHeader(uint32_t rate, uint32_t dataBytes) {
    Bytes header(44, 0);
    std::memcpy(&header[0], "RIFF", 4);
    putLittleEndian(header, 4, 36 + uint64_t{dataBytes}, 4);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    putLittleEndian(header, 16, 16, 4);
    putLittleEndian(header, 20, 1, 2);  // PCM
    putLittleEndian(header, 22, 2, 2);
    putLittleEndian(header, 24, rate, 4);
    putLittleEndian(header, 28, uint64_t{rate} * 4, 4);
    putLittleEndian(header, 32, 4, 2);
    putLittleEndian(header, 34, 16, 2);
    std::memcpy(&header[36], "data", 4);
    putLittleEndian(header, 40, dataBytes, 4);
    return header;
}

// The process's resident memory: the peak since resetPeak and now, in bytes.
long residentBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size())) * 1024;
    return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    int count = 0;
    while (::readdir(dir)) ++count;
    ::closedir(dir);
    return count;
}

constexpr long kMiB = 1 << 20;

// Each entry that decodes a file, as one Lua call on the file `p` that lets
// what it made go, answering play2d's id ("plays" for any valid one) and the
// sound's duration in hundredths, playEffect's id ("plays" for any valid
// one), and whether the music plays after playMusic and is held after
// preloadMusic.
const char* const kEntries[] = {
    "local id = A:play2d(p) local seconds = math.floor(A:getDuration(id) * 100 + 0.5) / 100\n"
    "A:uncache(p) return id >= 0 and 'plays' or id, seconds",
    "local id = S:playEffect(p) S:unloadEffect(p) return id > 0 and 'plays' or id",
    "S:preloadEffect(p) S:unloadEffect(p)",
    "S:playMusic(p) local playing = S:isMusicPlaying() S:stopMusic(true) return playing",
    "S:preloadMusic(p) local held = S:willPlayMusic() S:stopMusic(true) return held",
};

class SoundFileCasesTest : public bindings_test::LuaCallTest {
protected:
    SoundFileCasesTest() : LuaCallTest("") {}

    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 0);  // never a real output
        LuaCallTest::SetUp();
        lua_veng_audioengine_open(L);
        lua_veng_simpleaudio_open(L);
    }

    void TearDown() override {
        AudioEngine::end();
        veng::SimpleAudioEngine::end();
        LuaCallTest::TearDown();
    }

    // What the entries answered for the file, joined with ", ". Each leaves
    // the peak of resident memory less than 100 MiB above where it was.
    std::string each(const std::string& path) {
        std::string answers;
        for (const char* entry : kEntries) {
            SCOPED_TRACE(entry);
            const long resident = residentBytes("VmRSS");
            resetPeak();
            const std::string answer =
                run("local A, S = ccexp.AudioEngine, cc.SimpleAudioEngine:getInstance()\n"
                    "local p = '" +
                    path + "'\n" + entry);
            EXPECT_LT(residentBytes("VmHWM") - resident, 100 * kMiB);
            if (!answer.empty()) answers += (answers.empty() ? "" : ", ") + answer;
        }
        return answers;
    }

    static void frame() { veng::Director::getInstance()->mainLoop(); }

    std::string file(const char* name) const { return _dir.path() + name; }

    test_support::TempDir _dir;
};

TEST_F(SoundFileCasesTest, EachFileIsDecodedForWhatItHoldsNotWhatItsHeaderClaims) {
    // A stereo FLAC of 0.6 s that claims 2^29 frames, and one that claims
    // none (its length unknown).
    writeFlacClaiming(file("lying.flac"), 2, 0.6, uint64_t{1} << 29);
    writeFlacClaiming(file("unknown-length.flac"), 2, 0.6, 0);
    // An Opus file of 2 s whose last page says it ends at frame 2^32.
    writeSound(file("noise.opus"), SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 2.0, true);
    Bytes opus = readBytes(file("noise.opus"));
    setOggGranule(opus, oggPages(opus).back(), uint64_t{1} << 32);
    writeBytes(file("lying.opus"), opus);
    writeGarbageOgg(file("garbage.ogg"));
    // Stereo WAVs of 8 KB: one at 2^31-1 Hz, one whose data claims 4 GiB.
    Bytes wav = wavHeader(44100, 8000);
    wav.resize(wav.size() + 8000, 0x11);
    writeBytes(file("short.wav"), wav);
    Bytes absurd = wav;
    putLittleEndian(absurd, 24, 0x7fffffff, 4);
    writeBytes(file("absurd-rate.wav"), absurd);
    putLittleEndian(wav, 40, 0xffffffffu, 4);
    writeBytes(file("lying-size.wav"), wav);
    // A valid WAV of 2 GiB (sparse on disk): too long for an effect, a
    // music like any other.
    const uint32_t twoGiB = 0x7fffffc0u;
    writeBytes(file("long.wav"), wavHeader(44100, twoGiB));
    ASSERT_EQ(::truncate(file("long.wav").c_str(), 44 + off_t{twoGiB}), 0);

    struct Case {
        const char* name;
        const char* expected;  // play2d, seconds, playEffect, music plays, music held
    } cases[] = {
        {"lying.flac", "plays, 0.6, plays, true, true"},
        {"unknown-length.flac", "plays, 0.6, plays, true, true"},
        {"lying.opus", "plays, 2, plays, true, true"},
        {"garbage.ogg", "-1, -1, 0, false, false"},
        {"absurd-rate.wav", "-1, -1, 0, false, false"},
        {"lying-size.wav", "plays, 0.05, plays, true, true"},
        {"long.wav", "-1, -1, 0, true, true"},
        {"no-such-file.wav", "-1, -1, 0, false, false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int descriptors = openDescriptors();
        EXPECT_EQ(c.expected, each(file(c.name)));
        frame();
        EXPECT_EQ(descriptors, openDescriptors());
    }
}

// Files of unknown length, one that plays and one that is refused, each
// decoded anew on every call.
TEST_F(SoundFileCasesTest, ManyCallsLeaveTheDescriptorsAsTheyWere) {
    writeFlacClaiming(file("unknown-length.flac"), 2, 0.1, 0);
    writeGarbageOgg(file("garbage.ogg"));
    const int descriptors = openDescriptors();
    EXPECT_EQ("2000, 0", run("local A, S = ccexp.AudioEngine, cc.SimpleAudioEngine:getInstance()\n"
                             "local flac, ogg = '" +
                             file("unknown-length.flac") + "', '" + file("garbage.ogg") +
                             "'\n"
                             "local played, accepted = 0, 0\n"
                             "for i = 1, 2000 do\n"
                             "  if A:play2d(flac) >= 0 then played = played + 1 end\n"
                             "  A:uncache(flac)\n"
                             "  if A:play2d(ogg) ~= -1 then accepted = accepted + 1 end\n"
                             "  if S:playEffect(ogg) ~= 0 then accepted = accepted + 1 end\n"
                             "  S:preloadMusic(ogg)\n"
                             "end\n"
                             "return played, accepted"));
    frame();
    EXPECT_EQ(descriptors, openDescriptors());
}

// The descriptor of a file that does not read as sound is closed once, by
// the sound file that opened it, and never a second time under a number
// that something else has opened since.
TEST_F(SoundFileCasesTest, ARefusedFileClosesItsDescriptorOnce) {
    writeBytes(file("text.wav"), Bytes(2000, 'x'));
    Bytes manyChannels = wavHeader(44100, 8000);
    putLittleEndian(manyChannels, 22, 4000, 2);
    manyChannels.resize(manyChannels.size() + 8000);
    writeBytes(file("channels.wav"), manyChannels);
    for (const char* name : {"text.wav", "channels.wav"}) {
        SCOPED_TRACE(name);
        auto refused = std::make_unique<veng::audio::SoundFile>(file(name));
        EXPECT_FALSE(refused->isOpen());
        const int other = ::open(file(name).c_str(), O_RDONLY | O_CLOEXEC);
        refused.reset();
        EXPECT_NE(::fcntl(other, F_GETFD), -1);
        ::close(other);
    }
}

// With no writer, or with one that holds the pipe open, a FIFO is refused at
// once by every entry, and the frame after it ends.
TEST_F(SoundFileCasesTest, AFifoIsRefusedByEveryEntryAtOnce) {
    ASSERT_EQ(::mkfifo(file("lonely.wav").c_str(), 0600), 0);
    const Bytes header = wavHeader(44100, 8000);
    const test_support::HeldFifo held(file("held.wav"), std::string(header.begin(), header.end()));
    for (const char* name : {"lonely.wav", "held.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("-1, -1, 0, false, false", each(file(name)));
        frame();
    }
    for (const char* device : {"/dev/zero", "/dev/null"}) EXPECT_EQ("-1, -1, 0, false, false", each(device));
}

// The bound is on the decoded samples: an effect that would pass it is
// refused; the same file streams as music.
TEST_F(SoundFileCasesTest, AnEffectPastTheBoundIsRefused) {
    Bytes wav = wavHeader(44100, 40000);  // 40,000 bytes of samples
    wav.resize(wav.size() + 40000, 0x22);
    writeBytes(file("ten.wav"), wav);
    const size_t bound = veng::audio::effectByteBound();
    EXPECT_EQ(size_t{32} * kMiB, bound);
    veng::audio::setEffectByteBound(39999);
    EXPECT_EQ("-1, -1, 0, true, true", each(file("ten.wav")));
    veng::audio::setEffectByteBound(40000);
    EXPECT_EQ("plays, 0.23, plays, true, true", each(file("ten.wav")));
    veng::audio::setEffectByteBound(bound);
}

}  // namespace
