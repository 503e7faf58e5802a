// The content segments handed to the host by GetContent().
#ifndef VORN_FINDER_CONTENTLIST_H
#define VORN_FINDER_CONTENTLIST_H

#include "component/RefCounted.h"
#include "VornFinder.h"

namespace VornMultiZodivEruverter {

class CVornList;

// Created with one reference (the host's). Holds its own reference on the
// segment list.
class CVornContentList final : public CRefCounted<IVornContentList, QueryNotImplemented> {
public:
    // Takes a reference of its own on `segments` (may be null).
    explicit CVornContentList(CVornList* segments);

    int32_t GetCount() override;
    bool GetAt(int32_t position, ContentSegment* destination) override;

private:
    ~CVornContentList() override;

    CVornList* m_segments;
};

}  // namespace VornMultiZodivEruverter

#endif
