#include "guiTools/smartsettings.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QThread>
#include <QThreadStorage>

namespace {
QString m_fileName;
QString g_baseDirOverride;

// The GUI thread's settings objects, kept until release().
QSettings *g_global = nullptr;
QSettings *g_local = nullptr;
// INI path fixed by the first Global access (empty before it).
QString g_globalPath;
// Bumped when the objects are dropped, so that other threads build theirs anew.
quint64 g_generation = 1;
bool g_postRoutineAdded = false;
// Guards the members above.
QMutex g_mutex;
// Held while a settings object is used through SmartSettings, for the case
// of threads sharing one (no application object yet).
QRecursiveMutex g_useMutex;

// Settings objects of a thread other than the GUI thread; freed, and so
// written, when the thread ends.
struct ThreadSettings {
    quint64 generation = 0;
    QSettings *global = nullptr;
    QSettings *local = nullptr;
    ~ThreadSettings() { drop(); }
    void drop()
    {
        delete global;
        global = nullptr;
        delete local;
        local = nullptr;
    }
};
QThreadStorage<ThreadSettings *> g_threadSettings;

bool onSharedThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

QSettings *newGlobal(const QString &path)
{
    auto *s = new QSettings(path, QSettings::IniFormat);
    s->setIniCodec("windows-1251");
    return s;
}

// Caller holds g_mutex.
QString globalPathLocked()
{
    if (g_globalPath.isEmpty())
        g_globalPath = SmartSettings::iniFileName();
    return g_globalPath;
}

void releaseAtExit()
{
    SmartSettings::release();
}

// Caller holds g_mutex; in the application's thread only.
void watchApplicationEnd()
{
    if (g_postRoutineAdded || !QCoreApplication::instance())
        return;
    // The last moment Qt still runs: anything saved by widgets destroyed
    // with the application object reaches the disk too.
    qAddPostRoutine(releaseAtExit);
    g_postRoutineAdded = true;
}

int screenWidth(const QWidget *w)
{
    const QScreen *screen = w->screen();
    return screen ? screen->availableGeometry().width() : 4096;
}

} // namespace

SmartSettings::SmartSettings(int scope) : m_scope(scope) {}

void SmartSettings::setFileName(const QString &name) { m_fileName = name; }
QString SmartSettings::fileName() { return m_fileName; }

QString SmartSettings::baseDir()
{
    if (!g_baseDirOverride.isEmpty())
        return g_baseDirOverride;
    return QCoreApplication::applicationDirPath();
}

void SmartSettings::setBaseDirForTesting(const QString &dir) { g_baseDirOverride = dir; }

void SmartSettings::release()
{
    QMutexLocker use(&g_useMutex);
    QMutexLocker lock(&g_mutex);
    for (QSettings *s : {g_global, g_local}) {
        if (s)
            s->sync();
    }
    delete g_global;
    g_global = nullptr;
    delete g_local;
    g_local = nullptr;
    ++g_generation;
}

void SmartSettings::resetForTesting()
{
    release();
    QMutexLocker lock(&g_mutex);
    g_globalPath.clear();
    if (g_threadSettings.hasLocalData())
        g_threadSettings.localData()->drop();
}

QString SmartSettings::iniFileName()
{
    GEH_ASSERT(!m_fileName.isEmpty());
    QDir dir(baseDir());
    if (!dir.exists(QStringLiteral("settings")))
        dir.mkpath(QStringLiteral("settings"));
    const QString path = dir.filePath(QStringLiteral("settings/") + m_fileName);
    // First run: start from the shipped defaults; an existing file is kept.
    const QString defaults = path + QStringLiteral(".default");
    if (!QFile::exists(path) && QFile::exists(defaults))
        QFile::copy(defaults, path);
    return path;
}

QSettings *SmartSettings::data(int scope)
{
    if (scope == Global && m_fileName.isEmpty()) {
        GEH_ASSERT(0);
        return data(Local);
    }
    if (scope != Global && scope != Local) {
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("v == Global"));
        scope = Local;
    }
    QMutexLocker lock(&g_mutex);
    if (onSharedThread()) {
        watchApplicationEnd();
        QSettings *&s = scope == Global ? g_global : g_local;
        if (!s)
            s = scope == Global ? newGlobal(globalPathLocked()) : new QSettings();
        return s;
    }
    if (!g_threadSettings.hasLocalData())
        g_threadSettings.setLocalData(new ThreadSettings);
    ThreadSettings *own = g_threadSettings.localData();
    if (own->generation != g_generation) {
        own->drop();
        own->generation = g_generation;
    }
    QSettings *&s = scope == Global ? own->global : own->local;
    if (!s)
        s = scope == Global ? newGlobal(globalPathLocked()) : new QSettings();
    return s;
}

QVariant SmartSettings::value(const QString &key, const QVariant &defaultValue) const
{
    QMutexLocker use(&g_useMutex);
    QSettings *own = data(m_scope);
    if (own->contains(key))
        return own->value(key);
    if (m_scope == Global)
        return data(Local)->value(key, defaultValue);
    return defaultValue;
}

void SmartSettings::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker use(&g_useMutex);
    data(m_scope)->setValue(key, value);
}

void SmartSettings::renameKey(const QString &oldKey, const QString &newKey)
{
    QMutexLocker use(&g_useMutex);
    QSettings *s = data(m_scope);
    if (!s->contains(oldKey))
        return;
    const QVariant v = s->value(oldKey);
    s->remove(oldKey);
    s->setValue(newKey, v);
}

void SmartSettings::saveOrRestoreColumnSizes(bool save, QTableView *view, const QString &tableName)
{
    if (!GEH_CHECK(view))
        return;
    if (!GEH_CHECK(view->model()))
        return;
    QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        QString header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header.isEmpty())
            continue;
        header.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString key = QStringLiteral("ColumnSizes/") + tableName + QLatin1Char('/') + header;
        if (save) {
            const int w = view->columnWidth(c);
            if (w != 0)
                setValue(key, w);
        } else {
            if (view->horizontalHeader()->sectionResizeMode(c) == QHeaderView::Fixed)
                continue;
            // A hand-edited or damaged value must not collapse the column
            // for good (a width of 0 is never saved again): anything but a
            // positive number keeps the current width, an absurd one is cut
            // to the screen.
            bool ok = false;
            const int stored = value(key).toInt(&ok);
            if (!ok || stored <= 0)
                continue;
            view->setColumnWidth(c, qMin(stored, screenWidth(view)));
        }
    }
}
