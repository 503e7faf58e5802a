// The convert manager: opens the sources.
#ifndef VORN_CODEC_CODECMANAGER_H
#define VORN_CODEC_CODECMANAGER_H

#include "component/RefCounted.h"
#include "VornConvert.h"

namespace VornMultiZodivEruverter {

// IUnknown, IID_IConvertManagerEx5 and CLSID_VornConvertManager give the manager itself.
struct CodecManagerInterfaces {
    static bool Has(const VornCom::IID& iid);
};

class CVornCodecManager final : public CRefCounted<IConvertManagerEx5, QueryTable<CodecManagerInterfaces>> {
public:
    CVornCodecManager();

    // The sink (one reference held) receives the message of every failed OpenSource.
    void SetMessageSink(IMessageSink* sink) override;
    IZulError* OpenSource(const void* source, uint32_t option, IConvertSource** out, int32_t reserved) override;

private:
    ~CVornCodecManager() override;

    IMessageSink* m_sink = nullptr;
};

}  // namespace VornMultiZodivEruverter

#endif
