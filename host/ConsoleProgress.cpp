/*
 * Draws the progress bar and turns Ctrl-C into a flag that long scans can ask for. The signal
 * handler sets the flag and nothing here clears it, so a break holds for all later files and scans
 * of the process. Begin, repeated OnProgress calls and Finish make up one bar, and m_drawn records
 * whether a line is there to be cleared.
 */
#include "host/ConsoleProgress.h"

#include <csignal>

namespace VornHost {
namespace {

// Written by the signal handler only.
volatile std::sig_atomic_t g_breakRequested = 0;

extern "C" void OnInterrupt(int) {
    g_breakRequested = 1;
    std::signal(SIGINT, SIG_DFL);
}

void PrintDuration(std::FILE* out, double seconds) {
    // The negated test also catches NaN, which fails each ordered comparison.
    if (!(seconds >= 0.0) || seconds > 359999.0) {
        std::fputs("--:--", out);
        return;
    }
    // Rounds to whole seconds before splitting, so 59.6 prints as 1:00 and not 0:60.
    const long whole = static_cast<long>(seconds + 0.5);
    std::fprintf(out, "%ld:%02ld", whole / 60, whole % 60);
}

}  // namespace

void InstallBreakHandler() { std::signal(SIGINT, OnInterrupt); }

bool BreakRequested() { return g_breakRequested != 0; }

void ConsoleProgress::Begin(const char* label) {
    Finish();
    m_label = label;
    m_began = std::chrono::steady_clock::now();
}

void ConsoleProgress::OnProgress(int32_t, int32_t, double fraction, double, double remainingSeconds) {
    if (!m_out) return;
    if (!(fraction >= 0.0)) fraction = 0.0;
    if (fraction > 1.0) fraction = 1.0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_began).count();
    // The beat detector reports no estimate: derive one from the fraction.
    if (remainingSeconds <= 0.0 && fraction > 0.0 && fraction < 1.0) remainingSeconds = elapsed * (1.0 - fraction) / fraction;
    constexpr int kBarWidth = 30;
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::fprintf(m_out, "\r%-6s [", m_label);
    for (int i = 0; i < kBarWidth; ++i) std::fputc(i < filled ? '#' : '.', m_out);
    std::fprintf(m_out, "] %5.1f%%  elapsed ", fraction * 100.0);
    PrintDuration(m_out, elapsed);
    std::fputs("  remaining ", m_out);
    PrintDuration(m_out, remainingSeconds);
    std::fputs("  ", m_out);
    std::fflush(m_out);
    m_drawn = true;
}

void ConsoleProgress::Finish() {
    // Lets Begin and the destructor call it again without effect.
    if (!m_out || !m_drawn) return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_drawn = false;
}

}  // namespace VornHost
