#include "genTools/errorhandler.h"
#include "genTools/textencoding.h"
#include "guiTools/smartsettings.h"
#include "fixtures/recordingprinter.h"

#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_dir;

    QString iniPath() const { return m_dir->filePath(QStringLiteral("settings/conf.ini")); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("TavroTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_settings"));
    }
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        SmartSettings::resetForTesting();
        SmartSettings::setBaseDirForTesting(m_dir->path());
        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings(SmartSettings::Local).data(SmartSettings::Local)->clear();
    }
    void cleanup()
    {
        SmartSettings(SmartSettings::Local).data(SmartSettings::Local)->clear();
        SmartSettings::resetForTesting();
    }

    // The first Global access copies "conf.ini.default"; later starts keep
    // the user's file even when the default changes.
    void defaultFileCopiedOnce()
    {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("settings")));
        writeFile(iniPath() + QStringLiteral(".default"),
                  geh::toAnsi(QString::fromUtf8("[Archive]\r\nDir=Архив\r\n")));
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QString::fromUtf8("Архив"));
        QVERIFY(QFile::exists(iniPath()));

        SmartSettings().setValue(QStringLiteral("Export/Path"), QString::fromUtf8("Выгрузка"));
        SmartSettings::resetForTesting(); // next start: written, then read back
        writeFile(iniPath() + QStringLiteral(".default"), "[Archive]\r\nDir=other\r\n");
        QCOMPARE(SmartSettings().value(QStringLiteral("Archive/Dir")).toString(), QString::fromUtf8("Архив"));
        QCOMPARE(SmartSettings().value(QStringLiteral("Export/Path")).toString(), QString::fromUtf8("Выгрузка"));
        SmartSettings::resetForTesting();
        QVERIFY(readFile(iniPath()).contains(geh::toAnsi(QString::fromUtf8("Path=Выгрузка"))));
    }

    void missingFolderAndDefaultsGiveEmptyStore()
    {
        QCOMPARE(SmartSettings().value(QStringLiteral("A/b"), 7).toInt(), 7);
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("settings"))).exists());
    }

    void globalFallsBackToLocal_data()
    {
        QTest::addColumn<QVariant>("inIni");
        QTest::addColumn<QVariant>("inLocal");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("ini wins") << QVariant(QStringLiteral("ini")) << QVariant(QStringLiteral("local"))
                                  << QVariant(QStringLiteral("ini"));
        QTest::newRow("local") << QVariant() << QVariant(QStringLiteral("local")) << QVariant(QStringLiteral("local"));
        QTest::newRow("default") << QVariant() << QVariant() << QVariant(QStringLiteral("dflt"));
    }
    void globalFallsBackToLocal()
    {
        QFETCH(QVariant, inIni);
        QFETCH(QVariant, inLocal);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("Condition/RefreshPeriod");
        if (inIni.isValid())
            SmartSettings(SmartSettings::Global).setValue(key, inIni);
        if (inLocal.isValid())
            SmartSettings(SmartSettings::Local).setValue(key, inLocal);
        QCOMPARE(SmartSettings(SmartSettings::Global).value(key, QStringLiteral("dflt")), expected);
        // A Local read never looks at the INI file.
        QCOMPARE(SmartSettings(SmartSettings::Local).value(key, QStringLiteral("dflt")),
                 inLocal.isValid() ? inLocal : QVariant(QStringLiteral("dflt")));
    }

    // Before the file name is known the Global scope reports and uses Local;
    // setting the name later still creates the INI file.
    void globalBeforeFileName()
    {
        RecordingPrinter rec;
        SmartSettings::setFileName(QString());
        SmartSettings().setValue(QStringLiteral("X/y"), 1);
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.endsWith(QStringLiteral("\r\n0")));
        QCOMPARE(SmartSettings(SmartSettings::Local).value(QStringLiteral("X/y")).toInt(), 1);

        SmartSettings::setFileName(QStringLiteral("conf.ini"));
        SmartSettings().setValue(QStringLiteral("X/z"), 2);
        SmartSettings::resetForTesting();
        QVERIFY(readFile(iniPath()).contains("z=2"));
        QCOMPARE(rec.count(), 1);
    }

    void renameKey()
    {
        SmartSettings s;
        s.setValue(QStringLiteral("Connect/Old"), 5);
        s.renameKey(QStringLiteral("Connect/Old"), QStringLiteral("Connect/New"));
        QVERIFY(!s.data(SmartSettings::Global)->contains(QStringLiteral("Connect/Old")));
        QCOMPARE(s.value(QStringLiteral("Connect/New")).toInt(), 5);
        // An absent key changes nothing, even when Local has it.
        SmartSettings(SmartSettings::Local).setValue(QStringLiteral("Connect/Gone"), 1);
        s.renameKey(QStringLiteral("Connect/Gone"), QStringLiteral("Connect/Here"));
        QVERIFY(!s.data(SmartSettings::Global)->contains(QStringLiteral("Connect/Here")));
        QCOMPARE(s.data(SmartSettings::Global)->allKeys(), QStringList{QStringLiteral("Connect/New")});
    }

    void columnSizes()
    {
        QStandardItemModel model(1, 4);
        model.setHorizontalHeaderLabels({QString::fromUtf8("Имя"), QString::fromUtf8("Адрес\nсети"), QString(),
                                         QStringLiteral("Fixed")});
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
        view.setColumnWidth(0, 0); // hidden: not stored
        view.setColumnWidth(1, 120);
        view.setColumnWidth(2, 50);
        view.setColumnWidth(3, 60);
        SmartSettings s;
        s.saveOrRestoreColumnSizes(true, &view, QStringLiteral("Devices"));
        QStringList keys = s.data(SmartSettings::Global)->allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({QStringLiteral("ColumnSizes/Devices/Fixed"),
                                    QString::fromUtf8("ColumnSizes/Devices/Адрес сети")}));

        s.setValue(QString::fromUtf8("ColumnSizes/Devices/Имя"), 77);
        s.setValue(QString::fromUtf8("ColumnSizes/Devices/Адрес сети"), 99);
        s.setValue(QStringLiteral("ColumnSizes/Devices/Fixed"), 10);
        s.saveOrRestoreColumnSizes(false, &view, QStringLiteral("Devices"));
        QCOMPARE(view.columnWidth(0), 77);
        QCOMPARE(view.columnWidth(1), 99);
        QCOMPARE(view.columnWidth(2), 50);
        QCOMPARE(view.columnWidth(3), 60);

        RecordingPrinter rec;
        s.saveOrRestoreColumnSizes(true, nullptr, QStringLiteral("X"));
        QTableView noModel;
        s.saveOrRestoreColumnSizes(true, &noModel, QStringLiteral("X"));
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.reports()[0].text.endsWith(QStringLiteral("\r\nview")));
        QVERIFY(rec.reports()[1].text.endsWith(QStringLiteral("\r\nview->model()")));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
