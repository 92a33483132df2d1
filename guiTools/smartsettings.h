#ifndef GUITOOLS_SMARTSETTINGS_H
#define GUITOOLS_SMARTSETTINGS_H

#include <QString>
#include <QVariant>

class QSettings;
class QTableView;

// User settings in two scopes: Global is the INI file "settings/<name>" beside
// the executable (Windows-1251; copied once from "<name>.default" when
// missing), Local is the user's native Qt store. A Global read that finds
// nothing falls back to Local. Every user of the store asks the Global scope.
//
// The GUI thread shares one settings object per scope; every other thread
// that asks gets settings objects of its own (same files, same values), so
// connecter and monitor threads may read settings while the GUI writes.
// release() writes what is pending and frees the GUI thread's objects; the
// application base calls it once its windows are gone.
//
// Tests: SmartSettings::setFileName("conf.ini"), setBaseDirForTesting(tempDir),
// QStandardPaths::setTestModeEnabled(true) (keeps the Local store out of the
// user's own configuration) and resetForTesting() between cases.
class SmartSettings {
public:
    enum Scope { Global = 1, Local = 2 };

    explicit SmartSettings(int scope = Global);

    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    void renameKey(const QString &oldKey, const QString &newKey);
    void saveOrRestoreColumnSizes(bool save, QTableView *view, const QString &tableName);

    static QString iniFileName();
    // The settings object of the scope for the calling thread: the shared
    // one in the GUI thread, one of the thread's own elsewhere (freed when
    // the thread ends). Use it only in the thread that asked.
    static QSettings *data(int scope);

    // Writes pending changes to disk and frees the GUI thread's settings
    // objects; a later access builds them anew. GUI thread only. Called at
    // application exit, after the windows (which save their states when
    // destroyed) are gone, and once more when Qt itself shuts down.
    static void release();

    // Name of the Global INI file; set once at start-up ("conf.ini").
    static void setFileName(const QString &name);
    static QString fileName();
    // Folder that holds "settings" (and "connections"): the executable's
    // folder unless overridden, which the tests do with a temporary folder.
    static QString baseDir();
    static void setBaseDirForTesting(const QString &dir);
    // Forget the settings objects so the next access builds them anew (tests).
    static void resetForTesting();

private:
    int m_scope;
};

#endif
