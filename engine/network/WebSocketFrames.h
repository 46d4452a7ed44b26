// The WebSocket protocol's frames as the client sees them on every
// connection, whose bytes the service loop reads itself (a wss://
// connection's once its TLS has decrypted them): the opening
// handshake, the frames the server sends (every rule a server must keep is
// checked, so a masked frame, reserved bits, an unknown opcode, a misplaced
// continuation, a control frame that is fragmented or too long, or a close
// frame whose code no endpoint may send fails the connection with 1002), and
// the masked frames the client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/network/WebSocketMemory.h"

namespace veng::network {

// The Sec-WebSocket-Accept value that answers a request's key.
std::string webSocketAccept(const std::string& key);

// The client's opening request and the check of the server's answer.
class WebSocketHandshake {
public:
    // The request for `path` on `host`, offering `offered` (comma-separated
    // protocol names; none when empty).
    std::string request(const std::string& host, const std::string& path, const std::string& offered);

    enum class Answer { Incomplete, Accepted, Refused };
    // Takes the server's bytes; once its answer is complete, whether it
    // accepts the request. `rest` then gets the bytes after the answer.
    Answer take(const char* bytes, size_t length, std::string& rest);

private:
    std::string _expectedAccept;
    std::string _offered;
    std::string _answer;
};

// Reads the server's frames.
class WebSocketFrameReader {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // A piece of a data frame: `rest` bytes of the frame are still to
        // come; the message is complete with the last piece of a final frame.
        // False when the message is not taken (the reading stops).
        virtual bool payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame,
                             bool binary) = 0;
        // A whole control frame (ping, pong or close) and its payload; false
        // when nothing after it is to be read (the reading stops).
        virtual bool control(int opcode, const char* bytes, size_t length) = 0;
        // Whether reading is to pause: asked before each piece.
        virtual bool paused() const { return false; }
        // A text or binary message's first frame begins, of `frameLength`
        // bytes (the whole message when `finalFrame`): told before its first
        // piece, so the sink may pause before it.
        virtual void messageBegins(uint64_t /*frameLength*/, bool /*finalFrame*/) {}
    };

    // Reads `length` bytes after those it kept; false on a frame the
    // protocol forbids a server to send, or when the sink refuses a message
    // or stops after a control frame, with the bytes after it left unread. When the sink pauses, the reader
    // stops where it is and keeps the bytes it has not read, in the memory
    // of the received messages; a read with no bytes goes on with them.
    // Throws std::bad_alloc when they cannot be kept.
    bool read(const char* bytes, size_t length, Sink& sink);
    // The bytes it keeps.
    size_t kept() const { return _kept.size(); }

private:
    bool readGiven(const char* bytes, size_t length, Sink& sink);
    bool startFrame(Sink& sink);

    WebSocketBytes _kept;

    unsigned char _header[14] = {};
    size_t _have = 0;
    size_t _need = 2;
    bool _inFrame = false;
    bool _inMessage = false;  // between a fragmented message's first and last frames
    bool _binary = false;
    bool _final = false;
    int _opcode = 0;
    uint64_t _rest = 0;  // the payload bytes the frame begun still waits for
    char _control[125] = {};
    size_t _controlHave = 0;
};

// Writes the client's frames, masked as the protocol requires, a slice at a
// time: a frame begins with its header, which tells its whole length, and
// its payload follows in slices masked with the frame's one key, each going
// on where the last ended, so a message written in slices is still one
// frame. `opcode` 1 text, 2 binary, 8 close, 9 ping, 10 pong.
class WebSocketFrameWriter {
public:
    // The header of a frame of `length` payload bytes: its length's bytes
    // and the mask key.
    static size_t headerSize(uint64_t length) { return length < 126 ? 6 : length <= 0xFFFF ? 8 : 14; }
    // Begins a frame of `length` payload bytes with a fresh key: appends its
    // header to `into`.
    void begin(int opcode, uint64_t length, std::vector<unsigned char>& into);
    // Appends the frame's next `length` payload bytes to `into`, masked; at
    // most what the frame still waits for.
    void mask(const char* payload, size_t length, std::vector<unsigned char>& into);

private:
    unsigned char _key[4] = {};
    uint64_t _rest = 0;  // the payload bytes the frame begun still waits for
    size_t _keyAt = 0;   // the key's byte that masks the next payload byte
};

// A whole frame from the client, masked (a control frame's, which is short).
std::vector<unsigned char> clientFrame(int opcode, const char* payload, size_t length);

}  // namespace veng::network
