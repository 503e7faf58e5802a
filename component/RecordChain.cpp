/*
 * Appending copies a record into a node cut from the newest block and links it behind the tail.
 * Reading and overwriting both find their node through NodeAt, which uses the index when there is
 * one and otherwise walks from the head. Nodes are never moved or freed singly, so the index can
 * hold plain pointers to them until Clear drops blocks and index together.
 */
#include "component/RecordChain.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace VornMultiZodivEruverter {

namespace {

constexpr size_t kAlignment = 8;
constexpr size_t kFirstBlockNodes = 8;
constexpr size_t kMaxBlockBytes = 64 * 1024;

constexpr size_t RoundUp(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

CRecordChain::CRecordChain(int32_t recordSize)
    : m_head(nullptr), m_index(nullptr), m_tail(nullptr), m_count(0), m_recordSize(recordSize), m_blocks(nullptr) {}

CRecordChain::~CRecordChain() { Clear(); }

void CRecordChain::Clear() {
    // The nodes live inside the blocks, so no separate pass over them is needed; the link is read
    // before its block goes.
    while (m_blocks) {
        Block* previous = m_blocks->previous;
        std::free(m_blocks);
        m_blocks = previous;
    }
    std::free(m_index);
    m_head = m_tail = nullptr;
    m_index = nullptr;
    m_count = 0;
}

CRecordChain::Node* CRecordChain::NewNode() {
    const size_t header = RoundUp(sizeof(Block));
    // With 8-byte pointers and 12-byte records, the header takes 24 bytes and the stride is
    // RoundUp(8 + 12) = 24. Blocks then hold 8, 16, 32 nodes and so on up to 2048, and after that
    // 2729, the most that fits in 64 KiB.
    const size_t stride = RoundUp(sizeof(Node) + static_cast<size_t>(m_recordSize));
    if (!m_blocks || m_blocks->used == m_blocks->nodes) {
        size_t nodes = m_blocks ? m_blocks->nodes * 2 : kFirstBlockNodes;
        const size_t most = (kMaxBlockBytes - header) / stride;
        // A record too large for the block limit gives most = 0 and gets a block of its own.
        if (nodes > most) nodes = most > 0 ? most : 1;
        if (nodes > (std::numeric_limits<size_t>::max() - header) / stride) return nullptr;
        auto* block = static_cast<Block*>(std::malloc(header + nodes * stride));
        if (!block) return nullptr;
        block->previous = m_blocks;
        block->nodes = nodes;
        block->used = 0;
        m_blocks = block;
    }
    uint8_t* first = reinterpret_cast<uint8_t*>(m_blocks) + header;
    return reinterpret_cast<Node*>(first + m_blocks->used++ * stride);
}

bool CRecordChain::Append(const void* record, int32_t size) {
    // An existing index would lack the new node, so it blocks appending.
    if (!record || size != m_recordSize || size < 0 || m_index) return false;
    if (m_count == std::numeric_limits<int32_t>::max()) return false;
    Node* node = NewNode();
    if (!node) return false;
    node->next = nullptr;
    std::memcpy(node->Record(), record, static_cast<size_t>(size));
    if (m_tail) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
    return true;
}

bool CRecordChain::BuildIndex() {
    if (!m_head) return false;
    // The old index goes first; if the allocation then fails, NodeAt falls back to walking the
    // list.
    std::free(m_index);
    m_index = nullptr;
    const size_t count = static_cast<size_t>(m_count);
    if (count > std::numeric_limits<size_t>::max() / sizeof(Node*)) return false;
    m_index = static_cast<Node**>(std::malloc(count * sizeof(Node*)));
    if (!m_index) return false;
    size_t i = 0;
    for (Node* node = m_head; node && i < count; node = node->next) m_index[i++] = node;
    return true;
}

CRecordChain::Node* CRecordChain::NodeAt(int32_t position) const {
    if (position < 0 || position >= m_count) return nullptr;
    if (m_index) return m_index[position];
    Node* node = m_head;
    for (int32_t i = 0; i < position && node; ++i) node = node->next;
    return node;
}

bool CRecordChain::GetAt(int32_t position, void* destination, int32_t size) const {
    if (!destination || size != m_recordSize) return false;
    const Node* node = NodeAt(position);
    if (!node) return false;
    std::memcpy(destination, node->Record(), static_cast<size_t>(size));
    return true;
}

bool CRecordChain::SetAt(int32_t position, const void* source, int32_t size) {
    if (!source || size != m_recordSize) return false;
    Node* node = NodeAt(position);
    if (!node) return false;
    std::memcpy(node->Record(), source, static_cast<size_t>(size));
    return true;
}

}  // namespace VornMultiZodivEruverter
