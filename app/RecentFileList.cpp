/*
 * Keeps the recent-file paths in memory in paths_ and mirrors them into one settings group, one
 * key per slot. load fills paths_ from the stored keys. add and remove change paths_ and then call
 * save, which rewrites every slot up to kSize.
 */
#include "app/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

namespace qv {
namespace {

const QString kGroup = QStringLiteral("Recent File List");

// Keys are one-based: index 0 gives "File1" and index 3 gives "File4".
QString EntryKey(int index) { return QStringLiteral("File%1").arg(index + 1); }

} // namespace

void RecentFileList::load() {
    QSettings settings;
    settings.beginGroup(kGroup);
    paths_.clear();
    for (int i = 0; i < kSize; ++i) {
        const QString path = settings.value(EntryKey(i)).toString();
        // Empty and repeated entries are skipped, so when File2 is missing, File3 becomes the
        // second entry.
        if (!path.isEmpty() && !paths_.contains(path)) paths_.append(path);
    }
}

void RecentFileList::add(const QString& path) {
    // The path is made absolute before removeAll, so one file reached through different relative
    // paths is listed only once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    paths_.removeAll(absolute);
    paths_.prepend(absolute);
    while (paths_.size() > kSize) paths_.removeLast();
    save();
}

void RecentFileList::remove(int index) {
    // An index out of range changes nothing and writes no settings.
    if (index < 0 || index >= paths_.size()) return;
    paths_.removeAt(index);
    save();
}

void RecentFileList::save() const {
    QSettings settings;
    settings.beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        // Slots past the list's end are removed, so an entry dropped by remove does not come back
        // on the next load.
        if (i < paths_.size()) settings.setValue(EntryKey(i), paths_[i]);
        else settings.remove(EntryKey(i));
    }
}

} // namespace qv
