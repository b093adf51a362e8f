#include "sound/MelodyPlayer.h"

#include "model/MfcMidiFile.h"
#include "platform/messages/MessageTarget.h"
#include "platform/messages/Messages.h"
#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"
#include "sound/StreamBuffer.h"

#include <atomic>
#include <span>

namespace qv::sound {

struct MelodyPlayer::Session {
    explicit Session(std::uint64_t n) : number(n) {}
    const std::uint64_t number;
    std::atomic<bool> stop{false};     // this session was asked to stop
    std::atomic<bool> quiet{false};    // replaced: sends nothing, leaves isPlaying alone
    std::atomic<bool> finished{false}; // its worker has ended
    std::atomic<bool> ended{false};    // kPlayState 1 handled (sent, or suppressed)
    std::atomic<int> counter{1};       // the progress counter
};

void PrintMidiError(std::ostream& out, int error) {
    char text[midi::kMidiErrorTextSize];
    const int result = midi::GetErrorText(error, text, sizeof text);
    if (result == midi::kMidiOk) out << text << "\r\n";
    else if (result == midi::kMidiBadErrorNumber) out << "Strange error number returned!\r\n";
    else out << "Specified pointer is invalid!\r\n";
    out.flush();
}

MelodyPlayer::MelodyPlayer(MfcMidiFile& melody, MessageTarget* frame, PlayerOptions options)
    : melody_(melody), frame_(frame), options_(options) {}

MelodyPlayer::~MelodyPlayer() {
    std::vector<std::pair<std::shared_ptr<Session>, std::thread>> workers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [session, thread] : workers_) {
            session->quiet = true;
            session->stop = true;
        }
        workers.swap(workers_);
    }
    for (auto& [session, thread] : workers)
        if (thread.joinable()) thread.join();
}

bool MelodyPlayer::Play() {
    if (melody_.lastIndex <= 0) return false;
    std::lock_guard lock(mutex_);
    ReapFinished();
    if (current_ && !current_->finished) {
        current_->quiet = true;
        current_->stop = true;
    }
    current_ = std::make_shared<Session>(++sessions_);
    failure_.clear();
    melody_.isPlaying = 1;
    workers_.emplace_back(current_, std::thread([this, session = current_] {
        Run(session);
        std::lock_guard end(mutex_);
        session->finished = true;
        ended_.notify_all();
    }));
    return true;
}

void MelodyPlayer::Stop() {
    melody_.isPlaying = 0;
    std::lock_guard lock(mutex_);
    if (current_) current_->stop = true;
}

void MelodyPlayer::Wait() {
    std::vector<std::pair<std::shared_ptr<Session>, std::thread>> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& [session, thread] : workers)
        if (thread.joinable()) thread.join();
}

bool MelodyPlayer::WaitFor(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, timeout, [&] { return !current_ || current_->finished; })) return false;
    }
    Wait();
    return true;
}

std::string MelodyPlayer::FailureText() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

bool MelodyPlayer::IsCurrent(std::intptr_t session) const {
    std::lock_guard lock(mutex_);
    return current_ && current_->number == std::uint64_t(session);
}

// With mutex_ held: joins the workers that have ended.
void MelodyPlayer::ReapFinished() {
    std::erase_if(workers_, [](auto& worker) {
        if (!worker.first->finished) return false;
        worker.second.join();
        return true;
    });
}

void MelodyPlayer::Send(const Session& session, std::uint32_t msg, std::uintptr_t wParam) {
    if (session.quiet) return;
    SendMessage(frame_, msg, wParam, std::intptr_t(session.number));
}

// The stream callback, on the stream's callback thread.
void MelodyPlayer::OnNotice(Session& session, bool done) {
    if (!done) {
        Send(session, msg::kPlaybackPosition, std::uintptr_t(session.counter.fetch_add(1)));
        return;
    }
    EndAsFinished(session);
}

// What the stream's Done does; also the end of a playback that never got one
// (the stream did not open, or refused the buffer), so nothing stays "playing".
void MelodyPlayer::EndAsFinished(Session& session) {
    session.counter = 1;
    if (session.ended.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        if (session.quiet) return;
        melody_.isPlaying = 0;
    }
    Send(session, msg::kPlayState, 1);
}

void MelodyPlayer::Run(const std::shared_ptr<Session>& session) {
    std::ostream& out = *options_.out;
    auto fail = [&](int error) {
        std::lock_guard lock(mutex_);
        if (!session->quiet) failure_ = midi::MidiErrorText(error);
    };

    const StreamBuffer buffer = BuildStreamBuffer(melody_);
    std::unique_ptr<midi::MidiStream> stream;
    int error = midi::OpenMidiStream(
        melody_.midiDevice,
        [this, session](midi::StreamNotice notice, std::uint32_t) {
            OnNotice(*session, notice == midi::StreamNotice::Done);
        },
        stream);
    if (error != midi::kMidiOk) {
        out << "Error opening the default MIDI Stream!\r\n";
        PrintMidiError(out, error);
        fail(error);
        EndAsFinished(*session);
        return;
    }

    if ((error = stream->SetTimeDivision(std::uint32_t(melody_.ticksPerQuarter))) != midi::kMidiOk)
        PrintMidiError(out, error);

    // The melody's tempo is the user interface's to change while this runs.
    int tempoError = midi::kMidiOk;
    auto setTempo = [&] {
        const int e = stream->SetTempo(StreamTempo(melody_.Tempo()));
        // A tempo the stream refuses is reported once, not at every poll.
        if (e != midi::kMidiOk && e != tempoError) PrintMidiError(out, e);
        tempoError = e;
    };
    // Set before the start as well, so the melody's tempo holds from its first
    // tick rather than from the first poll.
    setTempo();

    error = stream->Queue(std::span<const std::uint8_t>(buffer.bytes.data(), buffer.length));
    if (error == midi::kMidiOk) {
        if ((error = stream->Restart()) != midi::kMidiOk) {
            PrintMidiError(out, error);
            fail(error);
            stream->Stop();
            stream->Unprepare();
        }
    } else {
        PrintMidiError(out, error);
        fail(error);
    }

    if (error == midi::kMidiOk) {
        auto playing = [&] {
            return !session->stop && (session->quiet || melody_.isPlaying.load() != 0);
        };
        while (stream->Unprepare() == midi::kMidiStillPlaying && playing()) {
            setTempo();
            std::this_thread::sleep_for(options_.poll);
        }
        // Stopped while queued: the stream returns the buffer and raises Done
        // before it is unprepared and closed.
        if (stream->Unprepare() == midi::kMidiStillPlaying) {
            stream->Stop();
            stream->Unprepare();
        }
    }
    stream->Close();
    EndAsFinished(*session);
}

} // namespace qv::sound
