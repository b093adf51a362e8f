#include "platform/midi/Diagnostics.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace qv::midi {
namespace {

thread_local std::string* tCapture = nullptr;

void Keep(const char* message) {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return;
    if (!tCapture->empty()) *tCapture += "; ";
    *tCapture += text;
}

void FluidLog(int level, const char* message, void*) {
    if (tCapture) {
        // Warnings are kept only as context for an error.
        if (level != FLUID_WARN) Keep(message);
        return;
    }
    if (level == FLUID_WARN) return; // e.g. presets a soundfont lacks: harmless, and not the user's to fix
    std::fprintf(stderr, "fluidsynth: %s\n", message);
}

void AlsaLibError(const char*, int, const char*, int, const char*, ...) {
    // The ALSA library describes its configuration search line by line; the
    // caller reports what failed in one sentence instead.
}

} // namespace

void InstallQuietLogging() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, FluidLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        snd_lib_error_set_handler(AlsaLibError);
    });
}

CaptureLibraryMessages::CaptureLibraryMessages() : previous_(tCapture) {
    InstallQuietLogging();
    tCapture = &text_;
}

CaptureLibraryMessages::~CaptureLibraryMessages() { tCapture = previous_; }

std::string CaptureLibraryMessages::Take() {
    std::string text;
    text.swap(text_);
    return text;
}

void ReportOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(text).second) return;
    std::fprintf(stderr, "quavolo: %s\n", text.c_str());
}

} // namespace qv::midi
