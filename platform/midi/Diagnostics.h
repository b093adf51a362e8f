#pragma once
// What the sound libraries say, kept out of the user's way. FluidSynth and the
// ALSA library print their own complaints on standard error, several lines per
// failed attempt; we collect them while trying something and report one clear
// line of our own instead.

#include <string>

namespace qv::midi {

// Routes FluidSynth's log and the ALSA library's error printing through us.
// Idempotent; every backend calls it before touching either library.
void InstallQuietLogging();

// While one lives, the messages the libraries log on this thread are kept
// (joined with "; ") instead of printed.
class CaptureLibraryMessages {
public:
    CaptureLibraryMessages();
    ~CaptureLibraryMessages();
    CaptureLibraryMessages(const CaptureLibraryMessages&) = delete;
    CaptureLibraryMessages& operator=(const CaptureLibraryMessages&) = delete;
    // The messages so far; clears them.
    std::string Take();

private:
    std::string text_;
    std::string* previous_;
};

// Prints "quavolo: TEXT" on standard error the first time this process meets
// that text; later calls with the same text print nothing.
void ReportOnce(const std::string& text);

} // namespace qv::midi
