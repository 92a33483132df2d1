#include "guiTools/smartsettings.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QTableView>

namespace {
QString m_fileName;
QString g_baseDirOverride;
QSettings *g_global = nullptr;
QSettings *g_local = nullptr;
// Guards the creation of the two settings objects.
QMutex g_mutex;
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

void SmartSettings::resetForTesting()
{
    QMutexLocker lock(&g_mutex);
    delete g_global;
    g_global = nullptr;
    delete g_local;
    g_local = nullptr;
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
    if (scope == Global) {
        if (m_fileName.isEmpty()) {
            GEH_ASSERT(0);
            return data(Local);
        }
        QMutexLocker lock(&g_mutex);
        if (!g_global)
            g_global = new QSettings(iniFileName(), QSettings::IniFormat);
        g_global->setIniCodec("windows-1251");
        return g_global;
    }
    if (scope != Local)
        geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral("v == Global"));
    QMutexLocker lock(&g_mutex);
    if (!g_local)
        g_local = new QSettings();
    return g_local;
}

QVariant SmartSettings::value(const QString &key, const QVariant &defaultValue) const
{
    QSettings *own = data(m_scope);
    if (own->contains(key))
        return own->value(key);
    if (m_scope == Global)
        return data(Local)->value(key, defaultValue);
    return defaultValue;
}

void SmartSettings::setValue(const QString &key, const QVariant &value)
{
    data(m_scope)->setValue(key, value);
}

void SmartSettings::renameKey(const QString &oldKey, const QString &newKey)
{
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
            view->setColumnWidth(c, value(key, view->columnWidth(c)).toInt());
        }
    }
}
