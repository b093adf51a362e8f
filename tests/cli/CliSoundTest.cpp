// quavolo-cli devices, play and render, end to end. play runs on the recording
// backend, whose log says what reached the device and when; what render writes
// is read back as a player would decode it.

#include "CliRunner.h"
#include "sound/AudioAnalysis.h"
#include "sound/AudioFileReading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qv {
namespace {

using test::ReadAll;
using test::ScopedEnv;
using test::RunCli;
using test::TempPath;
using test::WriteAll;

class CliSound : public ::testing::Test {
protected:
    void SetUp() override {
        // At b=150 a quarter lasts 60/150 s. The tune c,p,e,g therefore starts its notes at 0,
        // 800000 and 1200000 µs, and the rest fills 400000 to 800000. Removing the log first means
        // each test reads only what its own run recorded; a log from an earlier test could
        // otherwise hold the note the Ctrl-C test waits for.
        WriteAll(tune, "Test:d=4,o=5,b=150:c,p,e,g"); // a quarter of 400000 µs
        ::unlink(log.c_str());
    }
    // Tests keep the returned ScopedEnv in a local, so both variables stay set while the CLI runs.
    // QUAVOLO_MIDI_RECORD names the log that the recording backend writes.
    ScopedEnv recording() const { return ScopedEnv{{"QUAVOLO_MIDI_BACKEND", "recording"}, {"QUAVOLO_MIDI_RECORD", log}}; }

    const std::string tune = TempPath("tune.rtttl");
    const std::string log = TempPath("midi.log");
};

// The built-in synthesiser is checked only by the start of its name line. Under the recording
// backend the whole listing is exactly one device, index 0.
TEST_F(CliSound, DevicesListsIndexTabName) {
    const auto builtIn = RunCli("devices");
    ASSERT_EQ(builtIn.status, 0) << builtIn.err;
    // rfind with position 0 can only match at the very start, so comparing the result with 0 is a
    // starts-with test.
    EXPECT_EQ(builtIn.out.rfind("0\tQuavolo synthesiser (FluidSynth, ", 0), 0u) << builtIn.out;

    const auto env = recording();
    const auto fake = RunCli("devices");
    ASSERT_EQ(fake.status, 0) << fake.err;
    EXPECT_EQ(fake.out, "0\tRecording output\n");
}

// Each log line holds microseconds, a tab, 0, a tab and the bytes sent. A note ends as a 90
// message with velocity 00. The tune's keys are 0x3C, 0x40 and 0x43. The voice piano arrives as
// program change C0 00.
TEST_F(CliSound, PlaySendsTheMelodyAndReturnsAtItsEnd) {
    const auto env = recording();
    const auto r = RunCli("play " + tune + " --voice piano");
    ASSERT_EQ(r.status, 0) << r.err;
    // play writes nothing to stdout on success.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(log), "0\t0\tF0 7F 7F 04 01 7F 7F F7\n"
                            "0\t0\tC0 00\n"
                            // c, e, g of octave 5: keys 60, 64, 67
                            "0\t0\t90 3C 7F\n"
                            "400000\t0\t90 3C 00\n"
                            "800000\t0\t90 40 7F\n"
                            "1200000\t0\t90 40 00\n"
                            "1200000\t0\t90 43 7F\n"
                            "1600000\t0\t90 43 00\n");
}

TEST_F(CliSound, CtrlCStopsPlayingAndLeavesNoNoteSounding) {
    // At b=30 a quarter is 2 s, so a whole note is 8 s. The first note, c6 (key 72, 0x48), sounds
    // long enough to be interrupted well before d6 (key 74, 0x4A) would start.
    WriteAll(tune, "Long:d=1,o=6,b=30:c,d,e,f"); // whole notes of 8 s from c6, key 72
    const auto env = recording();
    const ScopedEnv realTime{{"QUAVOLO_MIDI_CLOCK", "1"}};
    // The CLI runs in a forked child so the test can send SIGINT to it while it is still playing.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child silences stdout and stderr, then replaces itself with the CLI. Exit status 127
        // marks a failed execl.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string program = std::string(QUAVOLO_BIN_DIR) + "/quavolo-cli";
        ::execl(program.c_str(), "quavolo-cli", "play", tune.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The test polls the log for up to 10 s until the first note-on of key 0x48 appears. It then
    // waits 100 ms more, so the signal arrives during that note.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadAll(log).find("90 48 7F") == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit that is not by the signal shows that the CLI caught SIGINT and ended itself. 130 is
    // 128 plus SIGINT's number 2, the shell's convention for an interrupt.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 130);

    const std::string played = ReadAll(log);
    // Only the text from the first note-on onward is searched, so the note-off 80 48 00 must come
    // after the note started.
    const auto lines = played.substr(played.find("\t0\t90 48 7F\n"));
    EXPECT_NE(lines.find("\t0\t80 48 00\n"), std::string::npos) << played;
    // The last 9 characters must be B0 7B 00 and its newline: controller 123, All Notes Off, on
    // channel 1, sent last.
    EXPECT_EQ(played.substr(played.size() - 9), "B0 7B 00\n") << played;
    EXPECT_EQ(played.find("90 4A 7F"), std::string::npos) << "stopped during the first note";
}

TEST_F(CliSound, RenderWritesTheMelodyAsAWavFile) {
    const std::string wav = TempPath("tune.wav");
    ::unlink(wav.c_str());
    // render needs no recording backend; --voice 1 picks a voice by number.
    const auto r = RunCli("render " + tune + " -o " + wav + " --voice 1");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pcm = test::ReadWav(ReadAll(wav));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->sampleRate, 44100);
    EXPECT_EQ(pcm->bits, 16);
    // Only notes that follow silence have a clear onset: c at 0 s, and e at 0.8 s after the rest.
    // g at 1.2 s follows e directly and is not checked.
    const int rate = pcm->sampleRate;
    // The notes that follow silence: at 0, and at 0.8 s after the rest.
    for (const double start : {0.0, 0.8}) {
        // For 0.8 s at 44100 Hz the expected sample is lround(35280.0) = 35280. The search window
        // is ±rate/50, i.e. ±882 samples or 20 ms.
        const long expected = std::lround(start * rate);
        const long onset = test::NoteOnset(pcm->mono, rate, expected - rate / 50, expected + rate / 50);
        // The onset may land 2 ms ± 4 ms after the written time, that is from 2 ms early to 6 ms
        // late.
        EXPECT_NEAR(double(onset - expected) / rate, 0.002, 0.004) << start;
    }
}

TEST_F(CliSound, RenderWritesARingToneOfTheExtensionsFormat) {
    const test::ScopedFolder dir("ringtones");
    // A4 for a second after a rest, then C5 and A4 for half a second each: 2 s
    // from the first note to the last note's end.
    WriteAll(dir / "song.rtttl", "song:d=4,o=5,b=120:p,2a5,c,a5"); // a5 is key 69, 440 Hz
    struct Case {
        std::string options;
        std::string file;
        int format; // libsndfile's major format
        int channels;
        int rate;
    };
    // The extension chooses the container. .opus is stored in Ogg and comes back as SF_FORMAT_OGG
    // at 48000 Hz. The upper-case .MP3 is still recognised. An empty option string renders with
    // the default voice in stereo.
    const Case cases[] = {
        {"--voice buzzer", "song.ogg", SF_FORMAT_OGG, 2, 44100},
        {"--voice 5 --mono", "song.opus", SF_FORMAT_OGG, 1, 48000},
        {"", "song.MP3", SF_FORMAT_MPEG, 2, 44100},
        {"--mono", "song.flac", SF_FORMAT_FLAC, 1, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = RunCli("render " + dir / "song.rtttl" + " " + c.options + " -o " + dir / c.file);
        ASSERT_EQ(r.status, 0) << r.err;
        // A successful render prints nothing on either stream.
        EXPECT_EQ(r.out + r.err, "");
        const auto audio = test::ReadAudioFile(dir / c.file);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->format, c.format);
        EXPECT_EQ(audio->channels, c.channels);
        EXPECT_EQ(audio->sampleRate, c.rate);
        EXPECT_GT(audio->seconds(), 2.0) << "the rest before the first note is gone, the notes and release are not";
        // With the rest dropped, the notes take 2 s. The file must be longer than that but shorter
        // than 4.1 s, which leaves room for the release.
        EXPECT_LT(audio->seconds(), 2.0 + 2.1);
        // A peak of −1 dBFS ±0.5 means a sample peak between about 0.84 (10^(−1.5/20)) and 0.94
        // (10^(−0.5/20)).
        EXPECT_NEAR(20 * std::log10(audio->peak), -1.0, 0.5);
    }

    // The buzzer's A4 holds the odd harmonics of a square wave, and hardly any even ones.
    const auto buzzer = test::ReadAudioFile(dir / "song.ogg");
    ASSERT_TRUE(buzzer);
    const int rate = buzzer->sampleRate;
    // The analysis windows start a fifth of a second in, inside the one-second A4 that opens the
    // file now that the rest is gone.
    const auto level = [&](double hz) { return test::LevelDb(buzzer->mono, rate, rate / 5, rate / 2, hz); };
    EXPECT_EQ(test::KeyOf(test::PitchHz(buzzer->mono, rate, rate / 5, 4096)), 69);
    // Odd harmonics (1320, 2200 and 3080 Hz) stay within 32 dB of the 440 Hz fundamental. Even
    // ones (880, 1760 and 2640 Hz) sit more than 40 dB below it.
    for (const int odd : {3, 5, 7}) EXPECT_GT(level(440.0 * odd) - level(440), -32) << "harmonic " << odd;
    for (const int even : {2, 4, 6}) EXPECT_LT(level(440.0 * even) - level(440), -40) << "harmonic " << even;
}

TEST_F(CliSound, RenderRefusesAMelodyLongerThanAWavFileHoldsBeforeWritingAnything) {
    const test::ScopedFolder dir("render");
    // 4998 whole notes (480 ticks at 120 a quarter) of 8 s each at 2 s a
    // quarter: over 11 hours, some 7 GB of sound, past the 4 GiB a WAV file's
    // sizes can count. Refused from the melody's timing alone: nothing renders.
    const std::vector<std::pair<int, int>> notes(4998, {72, 480});
    // 4998 notes of 8 s make 39984 s, 11:06:24 of notes. The WAV limit follows from 44100 Hz × 2
    // channels × 2 bytes = 176400 bytes a second: 4 GiB / 176400 ≈ 24347 s, or 6:45:47.
    WriteAll(dir / "long.qvo", test::DocumentBytes(notes, 120, 2000000));

    const auto r = RunCli("render " + dir / "long.qvo" + " -o " + dir / "long.wav");

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quavolo-cli: " + dir / "long.qvo" +
                         ": cannot render: it would sound for up to 11:06:26, longer than a WAV file can hold (6:45:47)\n");
    // The folder must still hold only the input, so no partial long.wav was created.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"long.qvo"});
}

// Usage mistakes end with status 2 and failures at run time with status 1. Only the start of
// stderr is compared, so messages may carry more text after it.
TEST_F(CliSound, Errors) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        std::string err;
        std::string out = {};
    };
    const std::string wav = TempPath("never.wav");
    const Case cases[] = {
        {"unknown voice", "render " + tune + " -o " + wav + " --voice flute", 2,
         "quavolo-cli render: --voice is 0..5 or ring, piano, guitar, string, buzzer, phone, not 'flute'\n"},
        {"no output", "render " + tune, 2, "quavolo-cli render: render needs -o FILE.wav|.flac|.ogg|.opus|.mp3\n"},
        {"no audio format", "render " + tune + " -o " + TempPath("tune.aiff"), 2,
         "quavolo-cli render: " + TempPath("tune.aiff") +
             ": the extension names no audio format (.wav, .flac, .ogg, .opus, .mp3)\n"},
        {"negative device", "play " + tune + " --device -1", 2, "quavolo-cli play: --device"},
        {"devices takes nothing", "devices extra", 2, "quavolo-cli devices: "},
        {"no such device", "play " + tune + " --device 5", 1,
         "quavolo-cli: " + tune + ": cannot play: There is no MIDI output device with that number.\n",
         "Error opening the default MIDI Stream!\r\nThere is no MIDI output device with that number.\r\n"},
        {"a melody of one note", "play -", 1, "quavolo-cli: -: nothing to play"},
    };
    const auto env = recording();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets the one-note tune on stdin. Only "play -" reads it, and a single note is
        // refused as nothing to play.
        const auto r = RunCli(c.arguments, "One:d=4,o=5,b=100:c");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(r.out, c.out);
    }

    // An unreadable soundfont makes render fail before it creates the output. access returning −1
    // shows the WAV does not exist.
    const ScopedEnv noSoundfont{{"QUAVOLO_SOUNDFONT", "/nonexistent/none.sf2"}};
    const auto r = RunCli("render " + tune + " -o " + wav);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot render: the soundfont /nonexistent/none.sf2 cannot be read"), std::string::npos) << r.err;
    EXPECT_EQ(::access(wav.c_str(), F_OK), -1) << "nothing written";
}

} // namespace
} // namespace qv
