// Chains of entries that link themselves: a chain has `first` and `last`,
// and each entry a link per chain it lies in, with `previous` and `next`,
// named by a member pointer. Putting an entry in and taking it out cost the
// same however long the chain is.
#pragma once

namespace veng {

// Puts the entry after `previous` in the chain (first when null).
template <class Chain, class Entry, class Link>
void chainAfter(Chain& chain, Entry* previous, Entry* entry, Link Entry::*link) {
    Entry* next = previous ? (previous->*link).next : chain.first;
    (entry->*link).previous = previous;
    (entry->*link).next = next;
    (previous ? (previous->*link).next : chain.first) = entry;
    (next ? (next->*link).previous : chain.last) = entry;
}

template <class Chain, class Entry, class Link>
void unchain(Chain& chain, Entry* entry, Link Entry::*link) {
    Link& own = entry->*link;
    (own.previous ? (own.previous->*link).next : chain.first) = own.next;
    (own.next ? (own.next->*link).previous : chain.last) = own.previous;
    own.previous = own.next = nullptr;
}

}  // namespace veng
