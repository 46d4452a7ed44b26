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
    SendPacket packet = ClientFrame::encode(m_sequence, m_frameKey, payload, static_cast<uint32_t>(length));
    if (!packet.data) return -1;
    m_queue.push_back(std::move(packet));
    ++m_sequence;
    return 1;
}

int CClientSocket::sendOne() {
    if (m_queue.empty()) return 1;
    SendPacket& head = m_queue.front();
    const uint32_t rest = head.length - m_headSent;
    // MSG_NOSIGNAL: a peer that has gone away must not kill the client.
    const ssize_t sent = send(m_socket, head.data.get() + m_headSent, rest, MSG_NOSIGNAL);
    if (sent < static_cast<ssize_t>(rest)) {
        // The rest goes out at the next step, without repeating what left.
        if (sent > 0) m_headSent += static_cast<uint32_t>(sent);
        // A peer that stops reading blocks every step: one line says so.
        if (!m_sendBlockReported) std::fputs("send err ,data is to larage!>>>>>>", stdout);
        m_sendBlockReported = true;
        return -1;
    }
    m_queue.pop_front();
    m_headSent = 0;
    m_sendBlockReported = false;
    return 1;
}

int CClientSocket::receive() {
    if (m_state != ConnectionState::Open) return -1;
    uint32_t room;
    unsigned char* space = m_decoder.readSpace(room);
    if (!space) return -1;
    const ssize_t got = recv(m_socket, space, room, 0);
    if (got == 0) {
        m_state = ConnectionState::Failed;
        return -1;
    }
    if (got < 0) return (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) ? 1 : -1;
    printLine("[receive from server] data length = ", static_cast<int>(got));
    m_decoder.commit(static_cast<uint32_t>(got));
    return deliverFrames();
}

int CClientSocket::deliverFrames() {
    const uint32_t generation = m_generation;
    FrameDecoder::Frame frame;
    for (;;) {
        switch (m_decoder.next(frame)) {
            case FrameDecoder::Result::NeedMore:
                return 1;
            case FrameDecoder::Result::Oversize:
                std::printf(
                    "compress [message data error], read length = %d, data length = %d, [ c++ error ]\n",
                    static_cast<int>(frame.size), static_cast<int>(frame.size - 4));
                m_decoder.discard();
                m_state = ConnectionState::Failed;
                return -1;
            case FrameDecoder::Result::OutOfMemory:
                std::printf("malloc buffer error\n");
                m_state = ConnectionState::Failed;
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
                if (generation != m_generation) return -1;
                break;
        }
    }
}

void CClientSocket::deliver(const unsigned char* message, uint32_t capacity, uint32_t length) {
    if (m_stack && m_onMessage) {
        m_stream->attachData(message, capacity, length);
        lua_pushlightuserdata(m_stack->luaState(), m_stream);
        m_onMessage.call(1);
        m_stack->resetStack();
        // Takes the block back; a copy made by a write in the handler is freed.
        m_stream->detachData();
    }
}
