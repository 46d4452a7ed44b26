#include "engine/network/WebSocketRound.h"

#include <algorithm>

namespace veng::network {

void WebSocketRound::place(Place& place, uint64_t reach) {
    // Every placed bucket lies within the ring from the round's, so the
    // ring's order is the reaches' order. The clamp keeps the ring whole
    // should a reach ever stray out of it.
    const uint64_t bucket = std::clamp<uint64_t>(reach / Width, _base, _base + Buckets - 1);
    const size_t at = static_cast<size_t>(bucket % Buckets);
    Bucket& into = _buckets[at];
    place.reach = reach;
    place.bucket = bucket;
    place.in = Place::In::Round;
    place.next = nullptr;
    place.previous = into.last;
    (into.last ? into.last->next : into.first) = &place;
    into.last = &place;
    _words[at / 64] |= uint64_t{1} << (at % 64);
    _summary |= uint64_t{1} << (at / 64);
    ++_count;
}

void WebSocketRound::leave(Place& place) {
    if (place.in == Place::In::None) return;
    if (place.in == Place::In::Aside) {
        (place.previous ? place.previous->next : _aside) = place.next;
        if (place.next) place.next->previous = place.previous;
    } else {
        const size_t at = static_cast<size_t>(place.bucket % Buckets);
        Bucket& from = _buckets[at];
        (place.previous ? place.previous->next : from.first) = place.next;
        (place.next ? place.next->previous : from.last) = place.previous;
        if (!from.first) {
            _words[at / 64] &= ~(uint64_t{1} << (at % 64));
            if (!_words[at / 64]) _summary &= ~(uint64_t{1} << (at / 64));
        }
    }
    place.previous = place.next = nullptr;
    place.in = Place::In::None;
    --_count;
}

void WebSocketRound::served(uint64_t start) {
    _round = std::max(_round, start);
    _base = _round / Width;
}

WebSocketRound::Place* WebSocketRound::first() const {
    if (!_summary) return nullptr;
    // The first bucket that holds a place, from the round's on round the
    // ring.
    const size_t start = static_cast<size_t>(_base % Buckets);
    const size_t word = start / 64;
    size_t at = 0;
    if (const uint64_t bits = _words[word] & (~uint64_t{0} << (start % 64))) {
        at = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
    } else {
        const uint64_t later = word + 1 < 64 ? _summary & (~uint64_t{0} << (word + 1)) : 0;
        // Past the ring's end it starts again (the start's own word, below
        // the start, among them).
        const size_t next = static_cast<size_t>(__builtin_ctzll(later ? later : _summary));
        at = next * 64 + static_cast<size_t>(__builtin_ctzll(_words[next]));
    }
    return _buckets[at].first;
}

void WebSocketRound::setAside(Place& place) {
    leave(place);
    place.previous = nullptr;
    place.next = _aside;
    if (_aside) _aside->previous = &place;
    _aside = &place;
    place.in = Place::In::Aside;
    ++_count;
}

}  // namespace veng::network
