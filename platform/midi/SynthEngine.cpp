/*
 * Finds a soundfont and builds a FluidSynth synthesiser around it, then opens an audio driver for
 * it on demand. Create configures settings, creates the synth and loads the soundfont. It returns
 * an error code, with a readable problem captured from the library's messages on failure.
 * StartAudio tries drivers in a fixed order and does nothing once one is open. The destructor
 * stops audio before deleting the synth, then the settings.
 */
#include "platform/midi/SynthEngine.h"

#include "platform/midi/Diagnostics.h"
#include "platform/midi/MidiErrors.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qv::midi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSoundfontDir = "/usr/share/sounds/sf2";
constexpr std::string_view kDefaultSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Tried in this order; the first that opens plays.
constexpr std::string_view kAudioDrivers[] = {"pipewire", "pulseaudio", "alsa"};
constexpr double kSynthGain = 0.6;

// Must be a regular file the process can read. The error_code keeps filesystem errors from
// throwing, so a missing path just gives false.
bool Readable(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// Walks the values FluidSynth lists for audio.driver and checks whether name is among them. The
// captureless lambda converts to the C callback, and its state travels through the data pointer.
bool DriverBuiltIn(fluid_settings_t* settings, std::string_view name) {
    struct Search {
        std::string_view name;
        bool found = false;
    } search{name};
    fluid_settings_foreach_option(settings, "audio.driver", &search, [](void* data, const char*, const char* option) {
        auto* s = static_cast<Search*>(data);
        if (s->name == option) s->found = true;
    });
    return search.found;
}

} // namespace

// Order of choice: the configured path, then QUAVOLO_SOUNDFONT, then the default file, then the
// alphabetically first readable .sf2 in the directory. A named file that cannot be read fails
// without falling back to the defaults.
std::string FindSoundfont(const std::string& configured, std::string* problem) {
    auto fail = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return std::string();
    };
    std::string named = configured;
    if (named.empty()) {
        if (const char* env = std::getenv("QUAVOLO_SOUNDFONT"); env && *env) named = env;
    }
    if (!named.empty()) {
        if (Readable(named)) return named;
        return fail("the soundfont " + named + " cannot be read");
    }
    if (Readable(fs::path(kDefaultSoundfont))) return std::string(kDefaultSoundfont);
    std::vector<fs::path> found;
    std::error_code ec;
    // A missing or unreadable directory ends the loop with ec set, leaving found empty.
    for (fs::directory_iterator it(kSoundfontDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".sf2" && Readable(it->path())) found.push_back(it->path());
    if (found.empty())
        return fail("no soundfont in " + std::string(kSoundfontDir) +
                    " (scripts/setup.sh installs one; QUAVOLO_SOUNDFONT may name another)");
    // Sorted so the choice does not depend on directory order.
    std::sort(found.begin(), found.end());
    return found.front().string();
}

std::string SynthDeviceName() {
    // No problem text is wanted here. Without a soundfont the name reads "no soundfont".
    const std::string soundfont = FindSoundfont({}, nullptr);
    const std::string what = soundfont.empty() ? "no soundfont" : fs::path(soundfont).stem().string();
    return "Quavolo synthesiser (FluidSynth, " + what + ")";
}

// engine is set only on success. On failure the unique_ptr destroys the partly built engine, and
// its destructor frees whatever was created.
int SynthEngine::Create(const SynthConfig& config, std::unique_ptr<SynthEngine>& engine, std::string& problem) {
    InstallQuietLogging();
    const std::string soundfont = FindSoundfont(config.soundfont, &problem);
    if (soundfont.empty()) return kMidiNoSoundfont;

    std::unique_ptr<SynthEngine> e(new SynthEngine);
    // Collects the library's messages from here on, so failures can quote them.
    CaptureLibraryMessages capture;
    e->settings_ = new_fluid_settings();
    if (!e->settings_) {
        problem = "FluidSynth could not make its settings";
        return kMidiSynthFailed;
    }
    fluid_settings_setnum(e->settings_, "synth.sample-rate", kSynthSampleRate);
    // One rendering thread: the events a sequencer client sends reach the voices
    // in the very block it is called for.
    fluid_settings_setint(e->settings_, "synth.cpu-cores", 1);
    // FluidSynth's default gain leaves room for a full orchestra; a melody is one voice.
    fluid_settings_setnum(e->settings_, "synth.gain", kSynthGain);
    fluid_settings_setint(e->settings_, "synth.reverb.active", config.effects ? 1 : 0);
    fluid_settings_setint(e->settings_, "synth.chorus.active", config.effects ? 1 : 0);
    e->synth_ = new_fluid_synth(e->settings_);
    if (!e->synth_) {
        problem = "FluidSynth could not start: " + capture.Take();
        return kMidiSynthFailed;
    }
    if (fluid_synth_sfload(e->synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
        problem = "the soundfont " + soundfont + " cannot be loaded: " + capture.Take();
        return kMidiNoSoundfont;
    }
    engine = std::move(e);
    return kMidiOk;
}

SynthEngine::~SynthEngine() {
    StopAudio();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

// Each failed driver adds "name: reason", joined by "; ". Example: "pipewire: not in this
// FluidSynth; pulseaudio: failed; alsa: ...".
int SynthEngine::StartAudio(std::string& problem) {
    if (driver_) return kMidiOk;
    CaptureLibraryMessages capture;
    std::string tried;
    for (const std::string_view name : kAudioDrivers) {
        std::string said;
        // Drivers not built into this FluidSynth are noted and skipped without an attempt.
        if (!DriverBuiltIn(settings_, name)) {
            said = "not in this FluidSynth";
        } else {
            fluid_settings_setstr(settings_, "audio.driver", std::string(name).c_str());
            driver_ = new_fluid_audio_driver(settings_, synth_);
            if (driver_) return kMidiOk;
            said = capture.Take();
            if (said.empty()) said = "failed";
        }
        tried += (tried.empty() ? "" : "; ") + std::string(name) + ": " + said;
    }
    problem = "no audio output for the synthesiser (" + tried + ")";
    return kMidiNoAudioOutput;
}

// Nulls driver_, so a second call does nothing and StartAudio can open a fresh driver.
void SynthEngine::StopAudio() {
    if (driver_) delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
}

} // namespace qv::midi
