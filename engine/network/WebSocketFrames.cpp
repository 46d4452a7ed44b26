/*
 * Speaks the client side of the WebSocket protocol: the HTTP upgrade, then frames in both
 * directions. A handshake's request must precede its take, which judges the server's answer by
 * values request stored and hands back bytes that followed the answer, which already belong to the
 * frame stream. The reader parses whatever pieces arrive and pushes payload and control frames
 * into a Sink, whose false return stops it and whose pause makes it keep the unread bytes. The
 * writer appends masked frames to a byte vector: begin writes the header and draws a key, then
 * mask takes the payload in one or more slices.
 */
#include "engine/network/WebSocketFrames.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/network/WebSocketLibrary.h"

namespace veng::network {

namespace {

// Bounds the answer's head in bytes, its closing blank line included; bytes behind the head do not
// count against it.
constexpr size_t kLongestAnswer = 16u << 10;

// getrandom may deliver fewer bytes than asked for, so the loop advances by what came until the
// buffer is full.
void randomBytes(unsigned char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t got = getrandom(bytes, length, 0);
        if (got <= 0) continue;  // interrupted
        bytes += got;
        length -= static_cast<size_t>(got);
    }
}

// Each group of three bytes becomes four digits, with '=' where the input ran out. The 16-byte
// nonce gives 24 characters ending in "==", the 20-byte digest 28 ending in one "=".
std::string base64(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) |
                               (i + 1 < length ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (i + 2 < length ? uint32_t{bytes[i + 2]} : 0);
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += i + 1 < length ? kDigits[(group >> 6) & 63] : '=';
        text += i + 2 < length ? kDigits[group & 63] : '=';
    }
    return text;
}

std::string lowered(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    // Blank text has to leave here, since substr throws when its start is npos.
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Whether the comma-separated `list` holds `item` (compared as given).
bool listHolds(const std::string& list, const std::string& item, bool anyCase) {
    size_t start = 0;
    while (start <= list.size()) {
        // For the last entry find gives npos, which min turns into the list's size; start then
        // becomes size + 1 and ends the loop.
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string entry = trimmed(list.substr(start, end - start));
        if (anyCase ? lowered(entry) == lowered(item) : entry == item) return true;
        start = end + 1;
    }
    return false;
}

// Whether a close frame's payload may come from an endpoint: none, or a code
// one may send (the protocol's own codes that mean something on the wire,
// and those kept for applications), then the reason.
bool closePayloadAllowed(const char* payload, size_t length) {
    if (length == 0) return true;
    if (length == 1) return false;
    // The code is big-endian, so bytes 0x03 0xE8 read as 1000. The casts keep bytes above 127 from
    // turning negative.
    const int code = (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]);
    return (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006) ||
           (code >= 3000 && code <= 4999);
}

}  // namespace

// The hash covers the key's base64 text as sent, not the 16 bytes behind it, joined to the
// protocol's fixed string.
std::string webSocketAccept(const std::string& key) {
    const std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20];
    websockets().SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
    return base64(digest, sizeof digest);
}

// Keeps the accept value this key must produce and the protocols offered, since take checks the
// answer against both. A later call replaces them, so an answer fits only the latest request.
std::string WebSocketHandshake::request(const std::string& host, const std::string& path,
                                        const std::string& offered) {
    unsigned char nonce[16];
    randomBytes(nonce, sizeof nonce);
    const std::string key = base64(nonce, sizeof nonce);
    _expectedAccept = webSocketAccept(key);
    _offered = offered;
    std::string text = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                       "\r\nSec-WebSocket-Version: 13\r\nOrigin: http://" + host + "\r\n";
    if (!offered.empty()) text += "Sec-WebSocket-Protocol: " + offered + "\r\n";
    return text + "\r\n";
}

WebSocketHandshake::Answer WebSocketHandshake::take(const char* bytes, size_t length, std::string& rest) {
    // The end is looked for only where it may have come.
    const size_t from = _answer.size() < 3 ? 0 : _answer.size() - 3;
    _answer.append(bytes, length);
    const size_t end = _answer.find("\r\n\r\n", from);
    // An answer longer than the bound is refused whether it came in one read
    // or in many: without its end, what has come tells it is.
    if (end == std::string::npos)
        return _answer.size() >= kLongestAnswer ? Answer::Refused : Answer::Incomplete;
    if (end + 4 > kLongestAnswer) return Answer::Refused;
    rest = _answer.substr(end + 4);
    // The last line keeps its line break, so each search for "\r\n" below finds one, even when the
    // head is a status line alone.
    const std::string head = _answer.substr(0, end + 2);
    _answer.clear();
    const size_t statusEnd = head.find("\r\n");
    const std::string status = head.substr(0, statusEnd);
    // The character after the code must be a space or nothing, so "HTTP/1.1 1010" is refused.
    if (status.compare(0, 12, "HTTP/1.1 101") != 0 || (status.size() > 12 && status[12] != ' '))
        return Answer::Refused;
    bool upgrade = false, connection = false, accepted = false, protocolFits = true;
    for (size_t at = statusEnd + 2; at < head.size();) {
        const size_t lineEnd = head.find("\r\n", at);
        const std::string line = head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return Answer::Refused;
        const std::string name = lowered(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "upgrade")
            upgrade = lowered(value) == "websocket";
        else if (name == "connection")
            connection = listHolds(value, "upgrade", true);
        else if (name == "sec-websocket-accept")
            accepted = value == _expectedAccept;
        else if (name == "sec-websocket-protocol")
            // The server's choice must be one offered.
            protocolFits = !_offered.empty() && value.find(',') == std::string::npos &&
                           listHolds(_offered, value, false);
        else if (name == "sec-websocket-extensions")
            protocolFits = false;  // none was offered
    }
    return upgrade && connection && accepted && protocolFits ? Answer::Accepted : Answer::Refused;
}

// Bytes kept during a pause are parsed only on the next call, ahead of the new ones. False means a
// broken rule or a refusing sink, and the bytes not yet parsed are dropped.
bool WebSocketFrameReader::read(const char* bytes, size_t length, Sink& sink) {
    if (_kept.empty()) return readGiven(bytes, length, sink);
    // What it kept goes first; what it keeps of it again is copied anew.
    _kept.append(bytes, length);
    // Parsing may append to _kept if the sink pauses again, so the bytes being read must live in
    // another buffer.
    WebSocketBytes kept = std::move(_kept);
    return readGiven(kept.data(), kept.size(), sink);
}

bool WebSocketFrameReader::readGiven(const char* bytes, size_t length, Sink& sink) {
    while (length > 0) {
        // Asked on every turn, so a pause made inside a sink call holds from the very next byte,
        // even in the middle of a header.
        if (sink.paused()) {
            _kept.append(bytes, length);
            return true;
        }
        if (!_inFrame) {
            _header[_have++] = static_cast<unsigned char>(*bytes++);
            --length;
            if (_have == 2) {
                // A server never masks; the rest of the header is not waited for.
                if (_header[1] & 0x80) return false;
                const unsigned lengthCode = _header[1] & 0x7F;
                // The header's full size is known from its second byte: 2 bytes for lengths up to
                // 125, 4 for code 126, 10 for code 127.
                _need = 2 + (lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0);
            }
            if (_have < _need) continue;
            if (!startFrame(sink)) return false;
            continue;
        }
        // Takes no more than this frame still lacks. With 10 bytes at hand and _rest at 4, four go
        // to this frame and six start the next.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(length, _rest));
        _rest -= take;
        if (_opcode & 0x08) {
            // Control payloads are gathered whole before the sink sees them, while data goes on as
            // it comes. startFrame's limit of 125 bounds this copy.
            std::memcpy(_control + _controlHave, bytes, take);
            _controlHave += take;
            if (_rest == 0) {
                _inFrame = false;
                if (_opcode == 8 && !closePayloadAllowed(_control, _controlHave)) return false;
                if (!sink.control(_opcode, _control, _controlHave)) return false;
            }
        } else {
            // _rest is already lowered here, so the sink sees 0 with the frame's last piece;
            // together with _final that ends the message.
            if (!sink.payload(bytes, take, _rest, _final, _binary)) return false;
            if (_rest == 0) _inFrame = false;
        }
        bytes += take;
        length -= take;
    }
    return true;
}

// Runs once the header is complete and resets the header count for the next one. It checks the
// frame against the message state, then leaves payload to readGiven or, for an empty frame, calls
// the sink at once.
bool WebSocketFrameReader::startFrame(Sink& sink) {
    const unsigned char first = _header[0];
    _have = 0;
    _need = 2;
    // No extension was agreed, so no reserved bit may be set.
    if (first & 0x70) return false;
    _opcode = first & 0x0F;
    _final = (first & 0x80) != 0;
    const unsigned lengthCode = _header[1] & 0x7F;
    uint64_t length = lengthCode;
    if (lengthCode == 126) length = (uint64_t{_header[2]} << 8) | _header[3];
    if (lengthCode == 127) {
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | _header[i];
        if (length >> 63) return false;
    }
    if (_opcode & 0x08) {
        // Close, ping and pong only, each whole and short.
        if ((_opcode != 8 && _opcode != 9 && _opcode != 10) || !_final || length > 125) return false;
        _controlHave = 0;
    } else if (_opcode == 0) {
        if (!_inMessage) return false;  // a continuation of nothing
    } else if (_opcode == 1 || _opcode == 2) {
        if (_inMessage) return false;  // a new message inside a fragmented one
        _binary = _opcode == 2;
    } else {
        return false;
    }
    // Control frames may come between fragments and leave this alone. An unfinished text frame
    // sets it, a ping keeps it, and the final continuation clears it; _binary likewise lasts for
    // the continuations.
    if (!(_opcode & 0x08)) _inMessage = !_final;
    _rest = length;
    _inFrame = true;
    if (length > 0) {
        // The length is this frame's alone, so it is the whole message's only when _final is set.
        // Continuations and empty frames are not announced.
        if (_opcode == 1 || _opcode == 2) sink.messageBegins(length, _final);
        return true;
    }
    // An empty frame has no bytes to wait for.
    _inFrame = false;
    if (_opcode & 0x08) return sink.control(_opcode, _control, 0);
    return sink.payload(nullptr, 0, 0, _final, _binary);
}

// Writes a single final frame's header. The shortest length form is chosen: 300 gives 0xFE 0x01
// 0x2C, where 0x80 is the mask bit. The new key and the zeroed _keyAt serve the mask calls that
// follow.
void WebSocketFrameWriter::begin(int opcode, uint64_t length, std::vector<unsigned char>& into) {
    into.push_back(static_cast<unsigned char>(0x80 | opcode));
    if (length < 126) {
        into.push_back(static_cast<unsigned char>(0x80 | length));
    } else if (length <= 0xFFFF) {
        into.push_back(0x80 | 126);
        into.push_back(static_cast<unsigned char>(length >> 8));
        into.push_back(static_cast<unsigned char>(length));
    } else {
        into.push_back(0x80 | 127);
        for (int i = 7; i >= 0; --i) into.push_back(static_cast<unsigned char>(length >> (8 * i)));
    }
    randomBytes(_key, sizeof _key);
    into.insert(into.end(), _key, _key + 4);
    _rest = length;
    _keyAt = 0;
}

void WebSocketFrameWriter::mask(const char* payload, size_t length, std::vector<unsigned char>& into) {
    // Bytes beyond the length given to begin are left out, so the payload cannot outgrow its
    // header.
    length = static_cast<size_t>(std::min<uint64_t>(length, _rest));
    const size_t start = into.size();
    into.resize(start + length);
    unsigned char* out = into.data() + start;
    // The key as it stands at this slice's first byte, eight bytes at a time.
    unsigned char turned[8];
    // After a first slice of 5 bytes _keyAt is 1, so the next slice starts with _key[1]. The
    // four-byte key fits twice into eight.
    for (size_t i = 0; i < sizeof turned; ++i) turned[i] = _key[(_keyAt + i) % 4];
    uint64_t key8 = 0;
    std::memcpy(&key8, turned, sizeof key8);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word = 0;
        // memcpy allows any alignment, and since payload and key are loaded alike, the machine's
        // byte order does not matter.
        std::memcpy(&word, payload + i, sizeof word);
        word ^= key8;
        std::memcpy(out + i, &word, sizeof word);
    }
    // i starts at a multiple of eight here, so i % 4 continues the key where the words left it.
    for (; i < length; ++i) out[i] = static_cast<unsigned char>(payload[i]) ^ turned[i % 4];
    _rest -= length;
    _keyAt = (_keyAt + length) % 4;
}

std::vector<unsigned char> clientFrame(int opcode, const char* payload, size_t length) {
    WebSocketFrameWriter writer;
    std::vector<unsigned char> frame;
    // 14 is the longest header: 2 bytes, 8 of length and 4 of key.
    frame.reserve(14 + length);
    writer.begin(opcode, length, frame);
    writer.mask(payload, length, frame);
    return frame;
}

}  // namespace veng::network
