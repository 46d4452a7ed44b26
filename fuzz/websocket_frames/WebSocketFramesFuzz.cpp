// A WebSocket server's bytes as a connection meets them: the answer to the
// opening request (WebSocketHandshake::take), then the frames
// (WebSocketFrameReader), cut into reads at points the input chooses, the
// reader pausing before any piece or as a message begins and resuming later,
// given more bytes while paused or not, as the inbox stops and wakes a
// connection. Whatever the cuts and pauses, what the reader hands on (each
// message whole, each control frame, where it refuses) is what it hands on
// when the same bytes come in one read that never pauses; and each piece of a
// frame says consistently how much of it is still to come.
//
// Input: one byte of flags (bit 0: the request offers protocol names); one
// byte, the number of cut points (mod 16); two bytes per cut point (the
// length of that read, little-endian); eight bytes of pause bits, one taken
// as each piece is asked about; one byte of bits, one taken at each pause,
// set to give the next read while still paused; the rest is the server's
// bytes, where "{accept}" in the answer stands for the Sec-WebSocket-Accept
// value that answers the request.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/network/WebSocketFrames.h"
#include "engine/network/WebSocketLibrary.h"

namespace {

using veng::network::WebSocketFrameReader;
using veng::network::WebSocketHandshake;

// The longest message the connection takes; past it the sink refuses, as
// the connection does.
constexpr uint64_t kLongestMessage = 16u << 20;

// The accept value a server gives the request's key.
std::string acceptFor(const std::string& request) {
    const std::string field = "Sec-WebSocket-Key: ";
    const size_t start = request.find(field) + field.size();
    return veng::network::webSocketAccept(request.substr(start, request.find("\r\n", start) - start));
}

// Notes what the reader hands on, and pauses as the bits say.
class Sink : public WebSocketFrameReader::Sink {
public:
    explicit Sink(uint64_t pauseBits) : _pauseBits(pauseBits) {}

    bool payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary) override {
        if (_paused) __builtin_trap();  // asked first, and told to wait
        // A frame's pieces count down to its end.
        if (_frameRest && length + rest != _frameRest) __builtin_trap();
        _frameRest = rest;
        if (length > kLongestMessage - _message.size() || rest > kLongestMessage - _message.size() - length) {
            _log += "refused;";
            return false;
        }
        if (length) _message.append(bytes, length);
        if (finalFrame && rest == 0) {
            _log += (binary ? "binary " : "text ") + std::to_string(_message.size()) + ":" + _message + ";";
            _message.clear();
        }
        _tookPiece = true;
        return true;
    }
    bool control(int opcode, const char* bytes, size_t length) override {
        if (_paused) __builtin_trap();
        if ((opcode != 8 && opcode != 9 && opcode != 10) || length > 125) __builtin_trap();
        _log += "control " + std::to_string(opcode) + ":" + std::string(bytes, length) + ";";
        _tookPiece = true;
        // Nothing after the server's close is read.
        return opcode != 8;
    }
    void messageBegins(uint64_t frameLength, bool finalFrame) override {
        _log += "begins " + std::to_string(frameLength) + (finalFrame ? " whole;" : ";");
        // As a connection may, it stops before a message whose size is told.
        if (_tookPiece && finalFrame && ((_pauseBits >> (_asked++ % 64)) & 1)) _paused = true;
    }
    bool paused() const override {
        // Once paused, it waits to be woken; a woken reader takes a piece
        // before it may pause again.
        if (_paused || !_tookPiece) return _paused;
        _paused = (_pauseBits >> (_asked++ % 64)) & 1;
        return _paused;
    }

    void wake() {
        _paused = false;
        _tookPiece = false;
    }
    bool isPaused() const { return _paused; }
    std::string& log() { return _log; }

private:
    const uint64_t _pauseBits;
    mutable size_t _asked = 0;
    mutable bool _paused = false;
    bool _tookPiece = false;
    uint64_t _frameRest = 0;
    std::string _message;
    std::string _log;
};

// What a connection hands on of `stream`, cut after each of `cuts` bytes
// (the rest in one read), pausing as `pauseBits` say and reading on while
// paused as `feedBits` say.
std::string connectionSees(const std::string& stream, bool offer, const std::vector<size_t>& cuts,
                           uint64_t pauseBits, uint8_t feedBits) {
    WebSocketHandshake handshake;
    const std::string request = handshake.request("example.test", "/", offer ? "chat, superchat" : "");
    // Only in the answer: the value differs from request to request, and the
    // frames after it are to be the same bytes in every run.
    std::string server = stream;
    const std::string accept = acceptFor(request);
    for (size_t at = server.find("{accept}"); at != std::string::npos && at < server.find("\r\n\r\n");
         at = server.find("{accept}", at))
        server.replace(at, 8, accept);

    WebSocketFrameReader reader;
    Sink sink(pauseBits);
    bool answered = false;
    size_t pauses = 0;
    // Reads one piece as the connection would; false once nothing more is
    // read.
    const auto read = [&](const char* bytes, size_t length) {
        if (!answered) {
            std::string rest;
            switch (handshake.take(bytes, length, rest)) {
                case WebSocketHandshake::Answer::Incomplete:
                    return true;
                case WebSocketHandshake::Answer::Refused:
                    sink.log() += "refused answer";
                    return false;
                case WebSocketHandshake::Answer::Accepted:
                    sink.log() += "accepted;";
                    answered = true;
                    if (rest.empty()) return true;
                    if (!reader.read(rest.data(), rest.size(), sink)) {
                        sink.log() += "stopped";
                        return false;
                    }
                    return true;
            }
        }
        if (!reader.read(bytes, length, sink)) {
            sink.log() += "stopped";
            return false;
        }
        return true;
    };
    // Wakes a paused reader until it has read what it kept.
    const auto drain = [&] {
        while (sink.isPaused()) {
            sink.wake();
            if (!read(nullptr, 0)) return false;
        }
        return true;
    };

    size_t at = 0;
    for (size_t piece = 0; at < server.size(); ++piece) {
        size_t length = piece < cuts.size() ? cuts[piece] : server.size() - at;
        if (length > server.size() - at) length = server.size() - at;
        if (!read(server.data() + at, length)) return sink.log();
        at += length;
        // A paused reader is woken at once, or first given more.
        if (sink.isPaused() && !((feedBits >> (pauses++ % 8)) & 1) && !drain()) return sink.log();
    }
    if (!drain()) return sink.log();
    if (reader.kept() != 0) __builtin_trap();
    return sink.log();
}

// Prints where the two logs part, their bytes escaped.
void reportDifference(const std::string& whole, const std::string& cut) {
    size_t at = 0;
    while (at < whole.size() && at < cut.size() && whole[at] == cut[at]) ++at;
    const auto escaped = [&](const std::string& log) {
        std::string text;
        for (size_t i = at > 40 ? at - 40 : 0; i < log.size() && i < at + 200; ++i) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(log[i]));
            text += log[i] >= 32 && log[i] < 127 ? std::string(1, log[i]) : hex;
        }
        return text;
    };
    std::fprintf(stderr, "read whole and in pieces, the logs part at %zu:\nwhole: %s\npieces: %s\n", at,
                 escaped(whole).c_str(), escaped(cut).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = veng::network::loadWebSocketLibrary();
    if (!loaded) __builtin_trap();
    std::vector<uint8_t> header(data, data + std::min<size_t>(size, 2));
    header.resize(2);
    const bool offer = header[0] & 1;
    const size_t count = header[1] % 16;
    size_t at = 2;
    const auto take = [&](size_t bytes) {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i, ++at)
            if (at < size) value |= uint64_t{data[at]} << (8 * i);
        return value;
    };
    std::vector<size_t> cuts(count);
    for (size_t& cut : cuts) cut = static_cast<size_t>(take(2));
    const uint64_t pauseBits = take(8);
    const auto feedBits = static_cast<uint8_t>(take(1));
    const std::string stream =
        at < size ? std::string(reinterpret_cast<const char*>(data) + at, size - at) : "";

    const std::string whole = connectionSees(stream, offer, {}, 0, 0);
    const std::string cut = connectionSees(stream, offer, cuts, pauseBits, feedBits);
    if (cut != whole) {
        reportDifference(whole, cut);
        __builtin_trap();
    }
    return 0;
}
