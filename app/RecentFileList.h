#pragma once
// The recent-file list of the File menu: the last four documents read or
// written, newest first, kept in the framework's settings under
// "Local AppWizard-Generated Applications/Quavolo", group "Recent File List",
// keys File1..File4.

#include <QString>
#include <QStringList>

namespace qv {

class RecentFileList {
public:
    static constexpr int kSize = 4;

    // Reads the list from the application's settings (organisation and
    // application names must be set).
    void load();
    // Puts path first (moving it up when it is listed already) and saves.
    void add(const QString& path);
    // Drops entry index (0 = newest) and saves; for a file that failed to open.
    void remove(int index);

    const QStringList& paths() const { return paths_; }

private:
    void save() const;
    QStringList paths_;
};

} // namespace qv
