/*
 * Builds the file-backed settings store with a report callback. The callback writes each line to
 * standard error and records it in a shared Trouble record. It then queues at most one ShowWaiting
 * call on the application's event loop for each batch of lines. The mutex guards the record
 * because reports may arrive from any thread. boxDue lets later lines join the box that is already
 * pending instead of scheduling another one.
 */
#include "app/SettingsTrouble.h"

#include "platform/messages/MessageBox.h"
#include "platform/registry/FileRegistryStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace qv {
namespace {

// Lines waiting for the box, and every line told so far.
struct Trouble {
    std::mutex mutex;
    std::vector<std::string> waiting;
    // Lines are only ever added to told, so a repeated line joins the box once per run.
    std::set<std::string> told;
    // This is true from the moment a ShowWaiting call is queued until that call takes the waiting
    // lines.
    bool boxDue = false;
};

void ShowWaiting(const std::shared_ptr<Trouble>& trouble) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(trouble->mutex);
        // The lines are swapped out under the lock, and the box is shown after the lock is
        // released. Reports that arrive while the box is open, even from its own event loop, can
        // then queue a new box instead of blocking on the mutex.
        lines.swap(trouble->waiting);
        trouble->boxDue = false;
    }
    if (lines.empty()) return;
    std::string text = "There is a problem with Quavolo's settings file:\n";
    for (const std::string& line : lines) text += "\n" + line;
    ShowMessage(text, MessageIcon::Warning);
}

} // namespace

std::shared_ptr<reg::RegistryStore> InstallSettingsStore(const std::string& path) {
    auto trouble = std::make_shared<Trouble>();
    // The QPointer turns null once the application object is destroyed, so later reports only
    // reach standard error.
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    auto report = [trouble, app](const std::string& line) {
        std::fprintf(stderr, "quavolo: %s\n", line.c_str());
        std::fflush(stderr);
        bool schedule = false;
        {
            std::lock_guard lock(trouble->mutex);
            // A line told before returns here, after reaching standard error but without joining
            // the box.
            if (!trouble->told.insert(line).second) return;
            trouble->waiting.push_back(line);
            // exchange sets boxDue and returns its old value, so only the first line of a batch
            // schedules a box.
            schedule = !std::exchange(trouble->boxDue, true);
        }
        // The call is queued, so ShowWaiting runs from the application's event loop after the
        // store call that reported has returned.
        if (schedule && app)
            QMetaObject::invokeMethod(app, [trouble] { ShowWaiting(trouble); }, Qt::QueuedConnection);
    };
    return reg::installStore(std::make_shared<reg::FileRegistryStore>(path, std::move(report)));
}

} // namespace qv
