// The storage shared by CVornList and CDataList: a singly linked chain of
// owned fixed-size record copies that grows by appending and can build an
// index for access by position. Every access states the record size it
// expects; a mismatch is refused.
//
// The nodes are carved out of blocks that the chain owns (each block twice
// the size of the last, up to 64 KiB), not allocated one by one: a record of
// a few bytes then takes its size and the link, not an allocation of its own
// with the allocator's header and rounding. Records stay 8-byte aligned.
#ifndef VORN_COMPONENT_RECORDCHAIN_H
#define VORN_COMPONENT_RECORDCHAIN_H

#include <cstddef>
#include <cstdint>

namespace VornMultiZodivEruverter {

class CRecordChain {
public:
    explicit CRecordChain(int32_t recordSize);
    ~CRecordChain();
    CRecordChain(const CRecordChain&) = delete;
    CRecordChain& operator=(const CRecordChain&) = delete;

    // Frees every record and the index; the record size stays.
    void Clear();
    // Appends a copy; false (nothing changed) for a null record, a size other
    // than the record size, an existing index, or a failed allocation.
    bool Append(const void* record, int32_t size);
    // Rebuilds the index; false for an empty chain or a failed allocation
    // (which leaves no index). The index freezes the chain until Clear().
    bool BuildIndex();
    // Copies record `position` out; false for a null destination, a wrong
    // size or a position outside 0 .. count - 1.
    bool GetAt(int32_t position, void* destination, int32_t size) const;
    // Copies `source` over record `position`, with the checks of GetAt().
    bool SetAt(int32_t position, const void* source, int32_t size);

    int32_t Count() const { return m_count; }
    int32_t RecordSize() const { return m_recordSize; }
    bool HasIndex() const { return m_index != nullptr; }

    // Calls visit(const uint8_t* record) for every record in list order.
    template <class Visitor>
    void ForEach(Visitor visit) const {
        for (const Node* node = m_head; node; node = node->next) visit(node->Record());
    }

private:
    // The record bytes follow the node (8-byte aligned on every target).
    struct alignas(8) Node {
        Node* next;
        uint8_t* Record() { return reinterpret_cast<uint8_t*>(this + 1); }
        const uint8_t* Record() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    };

    // A block of nodes; they follow its header.
    struct Block {
        Block* previous;
        std::size_t nodes;  // room for this many
        std::size_t used;
    };

    Node* NodeAt(int32_t position) const;
    // Room for one more node: from the current block, or a new one; null
    // when the allocation fails.
    Node* NewNode();

    Node* m_head;
    Node** m_index;
    Node* m_tail;
    int32_t m_count;
    int32_t m_recordSize;
    Block* m_blocks;  // the newest block, null when none
};

}  // namespace VornMultiZodivEruverter

#endif
