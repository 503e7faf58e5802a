/*
 * Collects COM objects, byte arrays and open files in three linked lists and disposes of them
 * together on destruction, or list by list on request. Each list is drained from its head, so the
 * last item added goes first: A, B, C are disposed of as C, B, A.
 */
#include "component/AutoCleaner.h"

#include <new>

namespace VornMultiZodivEruverter {

CAutoCleaner::CAutoCleaner() : m_objects{nullptr, 0}, m_blocks{nullptr, 0}, m_files{nullptr, 0} {}

// Objects go first, so their final Release can still use registered blocks and files.
CAutoCleaner::~CAutoCleaner() {
    ReleaseObjects();
    FreeBlocks();
    CloseFiles();
}

template <class T>
bool CAutoCleaner::Push(Register<T>& reg, T item) {
    // Null counts as success and takes no node.
    if (!item) return true;
    auto* node = new (std::nothrow) Node<T>{item, reg.head};
    // On false nothing was registered and the caller still owns the item.
    if (!node) return false;
    reg.head = node;
    return true;
}

template <class T, class Dispose>
void CAutoCleaner::Drain(Register<T>& reg, Dispose dispose) {
    Node<T>* node = reg.head;
    while (node) {
        Node<T>* next = node->next;
        if (node->item) dispose(node->item);
        delete node;
        node = next;
    }
    // An emptied list makes a repeated drain, such as the destructor's, harmless.
    reg.head = nullptr;
    reg.count = 0;
}

bool CAutoCleaner::AddObject(VornCom::IUnknown* object) { return Push(m_objects, object); }

bool CAutoCleaner::AddObjectOrRelease(VornCom::IUnknown* object) {
    if (Push(m_objects, object)) return true;
    // Not null here, since Push accepts null; the caller's reference is consumed either way.
    object->Release();
    return false;
}
bool CAutoCleaner::AddBlock(uint8_t* block) { return Push(m_blocks, block); }
bool CAutoCleaner::AddFile(std::FILE* file) { return Push(m_files, file); }

void CAutoCleaner::ReleaseObjects() {
    Drain(m_objects, [](VornCom::IUnknown* object) { object->Release(); });
}

void CAutoCleaner::FreeBlocks() {
    // Blocks must come from new[].
    Drain(m_blocks, [](uint8_t* block) { delete[] block; });
}

void CAutoCleaner::CloseFiles() {
    Drain(m_files, [](std::FILE* file) { std::fclose(file); });
}

}  // namespace VornMultiZodivEruverter
