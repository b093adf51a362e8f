#pragma once
// Melody playback: the whole melody once, on the output device the settings
// chose, while the editor follows the sounding note.
//
// Three threads meet here. The user-interface thread calls Play and Stop. A
// playback worker (one per Play) builds the stream buffer, owns the stream and
// polls melody.isPlaying, setting the stream's tempo from melody.Tempo() at every
// poll, so tempo changes apply while it plays. The stream's callback thread
// sends the messages:
//   kPlaybackPosition, wParam the progress counter (1 for record 0, 2 for the
//     next, rests included), when a record starts sounding;
//   kPlayState, wParam 1, once, when playback has ended for whatever reason:
//     the end of the melody, Stop, or a failure to start (see FailureText).
// Both carry lParam = the playback's session number (see IsCurrent).
//
// The rule that keeps this free of deadlocks: messages are sent synchronously
// to the target, from the worker or the callback thread, and may wait for the
// user-interface thread; so the user-interface thread never waits for a worker.
// Stop only asks; the worker stops the stream, whose Done sends kPlayState 1,
// and ends by itself. A Play right after a Stop starts a new session at once;
// the old one, still winding down, sends nothing more.
//
// Errors go to standard output (or PlayerOptions::out), one line each:
// "Error opening the default MIDI Stream!" then the error's text after a failure
// to open; the error's text for any other failure (see PrintMidiError).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {
class MfcMidiFile;
class MessageTarget;
} // namespace qv

namespace qv::sound {

// Prints the text of a MIDI error number, as playback reports errors: the text
// and "\r\n"; "Strange error number returned!\r\n" when the number has no text;
// "Specified pointer is invalid!\r\n" when the text cannot be fetched at all.
void PrintMidiError(std::ostream& out, int error);

struct PlayerOptions {
    std::ostream* out = &std::cout;                        // where the error lines go
    std::chrono::milliseconds poll{std::chrono::milliseconds(2)}; // the worker's pace
};

class MelodyPlayer {
public:
    // melody and frame must outlive the player. frame may be null (no messages).
    MelodyPlayer(MfcMidiFile& melody, MessageTarget* frame, PlayerOptions options = {});
    // Silences every session, stops them and waits for their workers; a
    // worker may be in a send to the frame at that moment, so a frame that
    // goes first must stop blocking senders (drop their messages) beforehand.
    ~MelodyPlayer();
    MelodyPlayer(const MelodyPlayer&) = delete;
    MelodyPlayer& operator=(const MelodyPlayer&) = delete;

    // Thread: user interface. Refuses (false) when lastIndex is 0 or less.
    // Otherwise sets isPlaying, starts a worker on melody.midiDevice with
    // melody.voice, and returns true; the caller's own steps (toolbars,
    // kPlayState 0) follow. A playback still running is silenced and stopped.
    bool Play();
    // Thread: user interface. Clears isPlaying and asks the worker to stop;
    // returns at once. Harmless when nothing plays.
    void Stop();

    // Wait for the latest playback's worker to end (the command-line tool and
    // the tests; never on a thread the target's messages wait for).
    void Wait();
    // The same, giving up after timeout; true when it ended.
    bool WaitFor(std::chrono::milliseconds timeout);

    // Why the latest playback ended without playing (empty when it played):
    // the MIDI error's text, for the status bar. Any thread.
    std::string FailureText() const;
    // Whether a message's lParam comes from the latest playback, so a message
    // still on its way from a session that a new Play replaced can be ignored.
    bool IsCurrent(std::intptr_t session) const;

private:
    struct Session;
    void Run(const std::shared_ptr<Session>& session);
    void OnNotice(Session& session, bool done);
    void EndAsFinished(Session& session);
    void Send(const Session& session, std::uint32_t msg, std::uintptr_t wParam);
    void ReapFinished();

    MfcMidiFile& melody_;
    MessageTarget* frame_;
    PlayerOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::pair<std::shared_ptr<Session>, std::thread>> workers_;
    std::shared_ptr<Session> current_;
    std::uint64_t sessions_ = 0;
    std::string failure_;
};

} // namespace qv::sound
