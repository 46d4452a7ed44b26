// The wire framing of CClientSocket: the send queue (one frame per step,
// resumed when the socket takes only part of it) and the receive path (each
// read handed to the frame decoder, each message it yields lent to the
// message stream for one handler call).
#include "net/CClientSocket.h"

#include <sys/socket.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/CNetStream.h"
#include "script/LuaStack.h"

namespace {

// "<prefix><value>\n" on standard output. The receive path prints a line per
// frame; formatting by hand keeps that off the profile.
template <size_t N>
void printLine(const char (&prefix)[N], int value) {
    char line[N + 16];
    std::memcpy(line, prefix, N - 1);
    char* end = std::to_chars(line + N - 1, line + sizeof line - 1, value).ptr;
    *end++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(end - line), stdout);
}

}  // namespace

int CClientSocket::sendStream(const CNetStream* stream) {
    if (!stream) return -1;
    return enqueuePacket(static_cast<int>(stream->getLenth()), stream->getData());
}

int CClientSocket::enqueuePacket(int length, const void* payload) {
    if (length < 1 || !payload) return -1;
    SendPacket packet = ClientFrame::encode(_sequence, _frameKey, payload, static_cast<uint32_t>(length));
    if (!packet.data) return -1;
    _queue.push_back(std::move(packet));
    ++_sequence;
    return 1;
}

int CClientSocket::sendOne() {
    if (_queue.empty()) return 1;
    SendPacket& head = _queue.front();
    const uint32_t rest = head.length - _headSent;
    // MSG_NOSIGNAL: a peer that has gone away must not kill the client.
    const ssize_t sent = send(_socket, head.data.get() + _headSent, rest, MSG_NOSIGNAL);
    if (sent < static_cast<ssize_t>(rest)) {
        // The rest goes out at the next step, without repeating what left.
        if (sent > 0) _headSent += static_cast<uint32_t>(sent);
        // A peer that stops reading blocks every step: one line says so.
        if (!_sendBlockReported) std::fputs("send err ,data is to larage!>>>>>>", stdout);
        _sendBlockReported = true;
        return -1;
    }
    _queue.pop_front();
    _headSent = 0;
    _sendBlockReported = false;
    return 1;
}

int CClientSocket::receive() {
    if (_state != ConnectionState::Open) return -1;
    uint32_t room;
    unsigned char* space = _decoder.readSpace(room);
    if (!space) return -1;
    const ssize_t got = recv(_socket, space, room, 0);
    if (got == 0) {
        _state = ConnectionState::Failed;
        return -1;
    }
    if (got < 0) return (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) ? 1 : -1;
    printLine("[receive from server] data length = ", static_cast<int>(got));
    _decoder.commit(static_cast<uint32_t>(got));
    return deliverFrames();
}

int CClientSocket::deliverFrames() {
    const uint32_t generation = _generation;
    FrameDecoder::Frame frame;
    for (;;) {
        switch (_decoder.next(frame)) {
            case FrameDecoder::Result::NeedMore:
                return 1;
            case FrameDecoder::Result::Oversize:
                std::printf(
                    "compress [message data error], read length = %d, data length = %d, [ c++ error ]\n",
                    static_cast<int>(frame.size), static_cast<int>(frame.size - 4));
                _decoder.discard();
                _state = ConnectionState::Failed;
                return -1;
            case FrameDecoder::Result::OutOfMemory:
                std::printf("malloc buffer error\n");
                _state = ConnectionState::Failed;
                return -1;
            case FrameDecoder::Result::NoInflateBlock:
                printLine("read data length = ", static_cast<int>(frame.size));
                std::printf("malloc buffer error\n");
                break;
            case FrameDecoder::Result::InflateFailed:
                printLine("read data length = ", static_cast<int>(frame.size));
                std::printf("uncompress data error!\n");
                break;
            case FrameDecoder::Result::Message:
                if (frame.compressed)
                    printLine("read data length = ", static_cast<int>(frame.size));
                else
                    printLine("read length = ", static_cast<int>(frame.size));
                deliver(frame.message, frame.capacity, frame.length);
                // A handler that reconnected or closed owns the connection now;
                // the rest of this read belongs to the old one.
                if (generation != _generation) return -1;
                break;
        }
    }
}

void CClientSocket::deliver(const unsigned char* message, uint32_t capacity, uint32_t length) {
    if (_stack && _onMessage) {
        _stream->attachData(message, capacity, length);
        lua_pushlightuserdata(_stack->luaState(), _stream);
        _onMessage.call(1);
        // Takes the block back; a copy made by a write in the handler is freed.
        _stream->detachData();
    }
}
