// The wire framing of CClientSocket: the send queue (one frame per step,
// resumed when the socket takes only part of it) and the receive walk
// (frames cut from the receive block, compressed ones inflated, each message
// lent to the message stream for one handler call).
#include "net/CClientSocket.h"

#include <endian.h>
#include <sys/socket.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/CNetStream.h"
#include "script/LuaStack.h"

namespace {

constexpr uint32_t CompressedMark = 0x80000000u;

uint32_t readBigWord(const unsigned char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return be32toh(word);
}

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

void writeBigWord(unsigned char* at, uint32_t value) {
    const uint32_t word = htobe32(value);
    std::memcpy(at, &word, 4);
}

}  // namespace

int CClientSocket::sendStream(const CNetStream* stream) {
    if (!stream) return -1;
    return enqueuePacket(static_cast<int>(stream->getLenth()), stream->getData());
}

int CClientSocket::enqueuePacket(int length, const void* payload) {
    if (length < 1 || !payload) return -1;
    // The frame's length words must stay representable.
    if (static_cast<uint32_t>(length) > UINT32_MAX - 8) return -1;
    const uint32_t wordL = static_cast<uint32_t>(length) + 4;
    SendPacket packet{wordL + 4, std::unique_ptr<unsigned char[]>(new unsigned char[wordL + 4])};
    writeBigWord(packet.data.get(), wordL);
    writeBigWord(packet.data.get() + 4, m_sequence ^ wordL ^ m_frameKey);
    std::memcpy(packet.data.get() + 8, payload, static_cast<size_t>(length));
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
        std::fputs("send err ,data is to larage!>>>>>>", stdout);
        return -1;
    }
    m_queue.pop_front();
    m_headSent = 0;
    return 1;
}

int CClientSocket::receive() {
    if (m_state != ConnectionState::Open || !m_receiveBlock) return -1;
    const uint32_t room = std::min<uint32_t>(ReceiveSize, m_receiveCapacity - m_pending);
    const ssize_t got = recv(m_socket, m_receiveBlock + m_pending, room, 0);
    if (got == 0) {
        m_state = ConnectionState::Failed;
        return -1;
    }
    if (got < 0) return (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) ? 1 : -1;
    printLine("[receive from server] data length = ", static_cast<int>(got));

    const uint32_t available = m_pending + static_cast<uint32_t>(got);
    m_pending = 0;
    const long consumed = walkFrames(available);
    if (consumed < 0) return -1;

    // Keep the incomplete frame at the head of the block for the next read.
    const uint32_t rest = available - static_cast<uint32_t>(consumed);
    if (rest > 0 && consumed > 0) std::memmove(m_receiveBlock, m_receiveBlock + consumed, rest);
    m_pending = rest;
    if (rest >= 4) {
        const uint32_t frameSize = (readBigWord(m_receiveBlock) & ~CompressedMark) + 4;
        if (frameSize > m_receiveCapacity && !growReceiveBlock(frameSize)) {
            std::printf("malloc buffer error\n");
            m_pending = 0;
            m_state = ConnectionState::Failed;
            return -1;
        }
    }
    return 1;
}

long CClientSocket::walkFrames(uint32_t available) {
    const uint32_t generation = m_generation;
    uint32_t offset = 0;
    while (available - offset >= 4) {
        unsigned char* frame = m_receiveBlock + offset;
        const uint32_t word = readBigWord(frame);
        const uint32_t n = word & ~CompressedMark;
        if (n > MaxFrameSize) {
            // No sane message is this large: the stream is out of step.
            std::printf("compress [message data error], read length = %d, data length = %d, [ c++ error ]\n",
                        static_cast<int>(n + 4), static_cast<int>(n));
            m_state = ConnectionState::Failed;
            return -1;
        }
        const uint32_t frameSize = n + 4;
        if (frameSize > available - offset) break;  // completed by a later read

        if (word & CompressedMark) {
            printLine("read data length = ", static_cast<int>(frameSize));
            inflateFrame(frame, n);
        } else {
            printLine("read length = ", static_cast<int>(frameSize));
            deliver(frame + 4, m_receiveCapacity - offset - 4, n);
        }
        offset += frameSize;
        // A handler that reconnected or closed owns the connection now; the
        // rest of this read belongs to the old one.
        if (generation != m_generation) return -1;
    }
    return offset;
}

void CClientSocket::inflateFrame(const unsigned char* frame, uint32_t n) {
    if (!m_inflateBlock) {
        std::printf("malloc buffer error\n");
        return;
    }
    // Below 4 bytes there is not even the leading word.
    if (n < 4 || !m_zlibReady || inflateReset(&m_zlib) != Z_OK) {
        std::printf("uncompress data error!\n");
        return;
    }
    m_zlib.next_in = const_cast<Bytef*>(frame + 8);
    m_zlib.avail_in = n - 4;
    m_zlib.next_out = m_inflateBlock + 4;
    m_zlib.avail_out = m_inflateCapacity - 4;
    for (;;) {
        const int status = inflate(&m_zlib, Z_FINISH);
        if (status == Z_STREAM_END) break;
        // Out of room: grow the block and go on where inflate stopped.
        const bool outOfRoom = (status == Z_BUF_ERROR || status == Z_OK) && m_zlib.avail_out == 0;
        if (!outOfRoom || !growInflateBlock()) {
            std::printf("uncompress data error!\n");
            return;
        }
    }
    std::memcpy(m_inflateBlock, frame + 4, 4);
    deliver(m_inflateBlock, m_inflateCapacity, static_cast<uint32_t>(m_zlib.total_out) + 4);
}

bool CClientSocket::growInflateBlock() {
    const uint32_t limit = MaxFrameSize + 4;
    if (m_inflateCapacity >= limit) return false;
    const uint32_t capacity = std::min<uint32_t>(m_inflateCapacity * 2, limit);
    auto* block = static_cast<unsigned char*>(std::realloc(m_inflateBlock, capacity));
    if (!block) return false;
    const size_t written = static_cast<size_t>(m_zlib.next_out - m_inflateBlock);
    m_inflateBlock = block;
    m_inflateCapacity = capacity;
    m_zlib.next_out = block + written;
    m_zlib.avail_out = capacity - static_cast<uint32_t>(written);
    return true;
}

bool CClientSocket::growReceiveBlock(uint32_t need) {
    auto* block = static_cast<unsigned char*>(std::realloc(m_receiveBlock, need));
    if (!block) return false;
    m_receiveBlock = block;
    m_receiveCapacity = need;
    return true;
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
