// The progress callback: a bar on standard error, and Ctrl-C as the break query.
#ifndef VORN_HOST_HOSTPROGRESS_H
#define VORN_HOST_HOSTPROGRESS_H

#include <chrono>
#include <cstdio>

#include "VornConvert.h"

namespace VornHost {

// Installs the Ctrl-C handler: the first Ctrl-C asks for a break, a second
// one ends the process as usual.
void InstallBreakHandler();
bool BreakRequested();

class ConsoleProgress final : public VornMultiZodivEruverter::IProgressCallback {
public:
    // `out` null draws nothing.
    explicit ConsoleProgress(std::FILE* out) : m_out(out) {}
    ~ConsoleProgress() { Finish(); }

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return 1; }
    uint32_t VORN_STDCALL Release() override { return 1; }

    // Starts a new bar named `label`.
    void Begin(const char* label);
    void OnProgress(int32_t position, int32_t range, double fraction, double totalSeconds,
                    double remainingSeconds) override;
    bool IsUserBreak() override { return BreakRequested(); }
    // Clears the bar's line.
    void Finish();

private:
    std::FILE* m_out;
    const char* m_label = "";
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_began = std::chrono::steady_clock::now();
};

}  // namespace VornHost

#endif
