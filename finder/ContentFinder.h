// The content finder: scans the host's sources into raw records, scores them
// and turns them into content segments.
#ifndef VORN_FINDER_CONTENTFINDER_H
#define VORN_FINDER_CONTENTFINDER_H

#include "component/RefCounted.h"
#include "VornFinder.h"

namespace VornMultiZodivEruverter {

class CVornList;

class CVornContentFinder final : public CRefCounted<IVornContentFinder, QueryNotImplemented> {
public:
    // Created with no reference; the factory adds the host's.
    CVornContentFinder();

    IZulError* SetFramework(int32_t framework) override;
    IZulError* AnalyzeContent(IConvertSource* videoSource, IConvertSource* audioSource, int64_t start, int64_t end,
                              int32_t useVideo, IProgressCallback* progress) override;
    double GetDefaultParameter() override;
    IZulError* SaveState(const VornChar* path) override;
    IZulError* LoadState(const VornChar* path) override;
    int32_t GetStateSize() override;
    IZulError* GetContent(double sensitivity, int32_t mode, IVornContentList** out) override;
    IZulError* WriteState(const VornChar* path) override;

private:
    ~CVornContentFinder() override;

    bool HasFramework() const { return m_framework >= FrameworkAudioVideo && m_framework <= FrameworkVideo; }
    // Releases the raw list and makes a new, empty one of the framework's
    // record size; false when it cannot be created.
    bool ReplaceRawList();
    // Appends the records of a state file to the (new, empty) raw list.
    bool ReadStateFile(const VornChar* path);

    int32_t m_framework;
    int32_t m_recordSize;
    CVornList* m_rawList;
    const double m_defaultParameter;
};

}  // namespace VornMultiZodivEruverter

#endif
