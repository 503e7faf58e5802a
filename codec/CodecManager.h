// The convert manager: opens the sources.
#ifndef VORN_CODEC_CODECMANAGER_H
#define VORN_CODEC_CODECMANAGER_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CVornCodecManager final : public IConvertManagerEx5 {
public:
    CVornCodecManager();

    // IUnknown, IID_IConvertManagerEx5 and CLSID_VornConvertManager give this object.
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t VORN_STDCALL Release() override;

    // The sink (one reference held) receives the message of every failed OpenSource.
    void SetMessageSink(IMessageSink* sink) override;
    IZulError* OpenSource(const void* source, uint32_t option, IConvertSource** out, int32_t reserved) override;

private:
    virtual ~CVornCodecManager();

    int32_t m_refs = 1;
    IMessageSink* m_sink = nullptr;
};

}  // namespace VornMultiZodivEruverter

#endif
