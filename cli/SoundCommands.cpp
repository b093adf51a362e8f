// Subcommands that sound the melody: the output devices, playing it, and
// rendering what playing it sounds like into an audio ring tone.

#include "cli/Commands.h"
#include "cli/MelodyInput.h"
#include "model/MfcMidiFile.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/messages/MessageTarget.h"
#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"
#include "sound/MelodyPlayer.h"
#include "sound/RingToneExport.h"
#include "sound/StreamBuffer.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <ostream>

namespace qv::cli {
namespace {

// Exit status of a playback that Ctrl+C cut short, as shells expect (128 + SIGINT).
constexpr int kExitInterrupted = 128 + SIGINT;

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

// Ctrl+C sets a flag instead of ending the process, while one lives.
class InterruptCatcher {
public:
    InterruptCatcher() {
        gInterrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptCatcher() { ::sigaction(SIGINT, &previous_, nullptr); }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

private:
    struct sigaction previous_ {};
};

// Stands in for the main window: playback's messages need no answer here.
class QuietFrame : public MessageTarget {
public:
    std::intptr_t handleMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
};

// "0..5 or ring, piano, guitar, string, buzzer, phone"
std::string VoiceChoices() {
    std::string names;
    for (const auto& v : sound::kVoicePrograms) {
        if (!names.empty()) names += ", ";
        for (const char c : v.name) names += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return "0.." + std::to_string(std::size(sound::kVoicePrograms) - 1) + " or " + names;
}

std::optional<int> TakeVoice(Args& args) {
    const auto text = args.TakeValue("--voice");
    if (!text) return std::nullopt;
    const auto voice = sound::ParseVoice(*text);
    if (!voice) throw UsageError("--voice is " + VoiceChoices() + ", not '" + *text + "'");
    return voice;
}

} // namespace

int RunDevices(Args& args) {
    args.Finish();
    for (const auto& device : midi::ListOutputDevices()) std::cout << device.number << '\t' << device.name << '\n';
    return kExitOk;
}

int RunPlay(Args& args) {
    const int device = args.TakeInt("--device", 0, 0, 0x7FFFFFFF);
    const auto voice = TakeVoice(args);
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);
    if (voice) m.voice = *voice;
    m.midiDevice = device;
    if (m.lastIndex <= 0) throw Failure(input.path + ": nothing to play (playback needs at least two records)");

    QuietFrame frame;
    InterruptCatcher interrupt;
    sound::MelodyPlayer player(m, &frame);
    player.Play();
    bool stopping = false;
    while (!player.WaitFor(std::chrono::milliseconds(20))) {
        if (gInterrupted && !stopping) {
            player.Stop(); // every sounding note is turned off, then the stream closes
            stopping = true;
        }
    }
    if (const std::string failure = player.FailureText(); !failure.empty())
        throw Failure(input.path + ": cannot play: " + failure);
    return gInterrupted ? kExitInterrupted : kExitOk;
}

int RunRender(Args& args) {
    const std::string output = args.TakeRequiredOutput("render", "FILE.wav|.flac|.ogg|.opus|.mp3");
    const auto voice = TakeVoice(args);
    const bool mono = args.TakeFlag("--mono");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    const audiofile::AudioFormatInfo* format = audiofile::FormatForPath(output);
    if (!format) throw UsageError(output + ": the extension names no audio format (.wav, .flac, .ogg, .opus, .mp3)");
    MfcMidiFile& m = LoadTheMelody(input, kDefaultViewWidth);
    if (voice) m.voice = *voice;
    // A melody that cannot be rendered so is refused before any file is made;
    // the file is written as it renders, through a temporary file: a failed
    // render leaves none.
    const sound::RingToneExport ringTone(m, {.format = format->format, .channels = mono ? 1 : 2});
    if (!ringTone.Refusal().empty()) throw Failure(input.path + ": cannot render: " + ringTone.Refusal());
    std::string problem;
    switch (ringTone.WriteFile(output, {}, &problem)) {
    case sound::ExportResult::kDone:
        return kExitOk;
    case sound::ExportResult::kFileFailed:
        throw Failure(problem);
    default:
        throw Failure(input.path + ": cannot render: " + problem);
    }
}

} // namespace qv::cli
