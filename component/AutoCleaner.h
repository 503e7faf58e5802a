// Scoped release of what a long operation creates and does not hand on:
// reference-counted objects, memory blocks and C streams.
#ifndef VORN_COMPONENT_AUTOCLEANER_H
#define VORN_COMPONENT_AUTOCLEANER_H

#include <cstdint>
#include <cstdio>

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

class CAutoCleaner {
public:
    CAutoCleaner();
    // ReleaseObjects, FreeBlocks, CloseFiles, in this order.
    ~CAutoCleaner();
    CAutoCleaner(const CAutoCleaner&) = delete;
    CAutoCleaner& operator=(const CAutoCleaner&) = delete;

    // Takes over one reference the caller owns (no AddRef). Objects are
    // released most recently registered first. Null is ignored. false when
    // no node could be allocated for it: the item is then not registered and
    // stays the caller's to dispose of.
    bool AddObject(VornCom::IUnknown* object);
    // AddObject, and when no node could be had the object is released at once:
    // false then, and the caller must no longer use it.
    bool AddObjectOrRelease(VornCom::IUnknown* object);
    // A block from operator new[] and a stream from fopen, likewise.
    bool AddBlock(uint8_t* block);
    bool AddFile(std::FILE* file);

    void ReleaseObjects();
    void FreeBlocks();
    void CloseFiles();

private:
    template <class T>
    struct Node {
        T item;
        Node* next;
    };
    template <class T>
    struct Register {
        Node<T>* head;
        int32_t count;
    };

    template <class T>
    static bool Push(Register<T>& reg, T item);
    template <class T, class Dispose>
    static void Drain(Register<T>& reg, Dispose dispose);

    Register<VornCom::IUnknown*> m_objects;
    Register<uint8_t*> m_blocks;
    Register<std::FILE*> m_files;
};

}  // namespace VornMultiZodivEruverter

#endif
