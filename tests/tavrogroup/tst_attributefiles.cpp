// The attribute files as the engineer keeps them (Windows-1251, in
// "./attributes" of the working folder): the types file read in any letter
// case and sorted by section, bad code keys reported while the rest loads,
// the values file read, written per device and refused values dropped, and a
// save that cannot reach the disk reported.

#include "fixtures/attributefiles.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"

#include "tavrogroup/attributetype.h"
#include "tavrogroup/deviceattributesprovider.h"
#include "tavrogroup/inirefcodeprovider.h"
#include "tavrogroup/tdevice.h"

#include "genTools/trefcode.h"

#include <QtTest>

#include <memory>

namespace {

QStringList names(qint16 type)
{
    QStringList list;
    for (const tRefCode &c : tRefCode::codes(type, false, 0))
        list << QStringLiteral("%1=%2").arg(c.toInt()).arg(c.name(type));
    return list;
}

const QUuid kDev1(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kDev2(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));

} // namespace

class TestAttributeFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortTestDir> m_dir;
    std::unique_ptr<RecordingPrinter> m_printer;

private slots:
    void init()
    {
        m_dir.reset(new PortTestDir);
        QVERIFY(m_dir->enter());
        m_printer.reset(new RecordingPrinter);
    }
    void cleanup()
    {
        m_printer.reset();
        m_dir.reset();
    }

    void typesInAnyCaseSortedBySection()
    {
        QVERIFY(attrfiles::write(QStringLiteral("types.ini"),
                                 QStringLiteral("[zeta]\r\nCODE=5\r\nName=Владелец\r\nNAMEPLURAL=Владельцы\r\n"
                                                "[alpha]\r\ncode=3\r\nname=Район, город\r\nnameplural=Районы\r\n"
                                                "colour=red\r\n"
                                                "[nocode]\r\nname=Без кода\r\n"
                                                "[twin]\r\ncode=3\r\nname=Двойник\r\n")));
        IniRefCodeProvider::readTypes();
        const AttributeTypeList &types = attributeTypes();
        QCOMPARE(tDevice::attributesCount(), 2);
        QCOMPARE(types.at(0).section, QStringLiteral("alpha"));
        QCOMPARE(types.at(0).code, qint16(3));
        QCOMPARE(types.at(0).name, QStringLiteral("Район, город"));
        QCOMPARE(types.at(0).namePlural, QStringLiteral("Районы"));
        QVERIFY(types.at(0).fromFile);
        QCOMPARE(types.at(1).section, QStringLiteral("zeta"));
        QCOMPARE(types.at(1).code, qint16(5));
        QCOMPARE(types.at(1).name, QStringLiteral("Владелец"));
        QCOMPARE(types.at(1).namePlural, QStringLiteral("Владельцы"));
        // The unknown key is an assertion and its section still counts; a
        // section without its own type code is reported and left out.
        QCOMPARE(m_printer->conditions(), QStringList{QStringLiteral("0")});
        QVERIFY(m_printer->has(geh::ERROR, QStringLiteral("недопустимый код типа в разделе \"nocode\"")));
        QVERIFY(m_printer->has(geh::ERROR, QStringLiteral("код типа 3 раздела \"twin\"")));
    }

    void badCodeKeysReportedRestLoaded()
    {
        QVERIFY(attrfiles::write(QStringLiteral("types.ini"),
                                 QStringLiteral("[a]\r\ncode=3\r\nname=Район\r\n[b]\r\ncode=5\r\nname=Владелец\r\n")));
        QVERIFY(attrfiles::write(QStringLiteral("codes.ini"),
                                 QStringLiteral("[a]\r\n2=Южный\r\n0=Нулевой\r\n1=Северный\r\n-4=Минус\r\nx=Икс\r\n"
                                                "[b]\r\n7=Город\r\n[stranger]\r\n9=Чужой\r\n")));
        attrfiles::load();

        const QString prefix = QStringLiteral("Ошибка при чтении справочника атрибутов: недопустимое значение кода: ");
        QStringList errors;
        for (const auto &r : m_printer->reports())
            errors << r.text;
        errors.sort();
        QCOMPARE(errors, (QStringList{prefix + "-4", prefix + "0", prefix + "x"}));

        // Everything after the bad keys is there: the other values of the
        // type, the next type, and the built-in loop kinds and models. File
        // types list by name, the built-in ones by code.
        QCOMPARE(names(3), (QStringList{"1=Северный", "2=Южный"}));
        QCOMPARE(names(5), (QStringList{"7=Город"}));
        QCOMPARE(names(IniRefCodeProvider::LoopKinds),
                 (QStringList{"1=Горячее водоснабжение", "2=Отопление", "3=Подпитка", "4=Насосы (АВР)",
                              "5=Вентиляция"}));
        QCOMPARE(names(IniRefCodeProvider::Models), (QStringList{"110=Tavro 110", "210=Tavro 210"}));
        QVERIFY(!tRefCode::isValidCode(3, 9));
    }

    void valuesFileReadAndWritten()
    {
        QVERIFY(attrfiles::writeStandard());
        QVERIFY(attrfiles::write(QStringLiteral("devattributes.ini"),
                                 QStringLiteral("[district]\r\n%7B11111111-2222-3333-4444-555555555555%7D=2\r\n"
                                                "not-a-uuid=1\r\n"
                                                "%7Baaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee%7D=99\r\n"
                                                "[owner]\r\n%7B11111111-2222-3333-4444-555555555555%7D=8\r\n"
                                                "%7Baaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee%7D=7\r\n")));
        attrfiles::load();
        DeviceAttributesProvider *store = DeviceAttributesProvider::instance();
        QVERIFY(m_printer->has(geh::ERROR, QStringLiteral("Недопустимый формат uuid-идентификатора: \"not-a-uuid\"")));
        QVERIFY(m_printer->has(geh::ERROR, QStringLiteral("Недопустимое значение атрибута \"district\": 99")));
        QCOMPARE(m_printer->count(), 2);

        AttributeValues v;
        store->attributes(kDev1, v);
        QCOMPARE(v, (AttributeValues{{3, tRefCode(2)}, {5, tRefCode(8)}}));
        // The unknown value is dropped, the device's good one kept.
        store->attributes(kDev2, v);
        QCOMPARE(v, (AttributeValues{{5, tRefCode(7)}}));

        // Set one, remove one: only the device's own keys change.
        QVERIFY(store->setAttributes(kDev1, AttributeValues{{3, tRefCode(1)}}));
        QString text = attrfiles::read(QStringLiteral("devattributes.ini"));
        QVERIFY2(text.contains(QStringLiteral("%7B11111111-2222-3333-4444-555555555555%7D=1")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("%7B11111111-2222-3333-4444-555555555555%7D=8")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("%7Baaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee%7D=7")));
        // The unknown value stays in the file until that device is saved.
        QVERIFY(text.contains(QStringLiteral("%7Baaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee%7D=99")));

        // No values at all: the device leaves the file.
        QVERIFY(store->setAttributes(kDev2, AttributeValues()));
        text = attrfiles::read(QStringLiteral("devattributes.ini"));
        QVERIFY2(!text.contains(QStringLiteral("aaaaaaaa")), qPrintable(text));

        // What was written is what the next start reads.
        m_printer->clear();
        store->reload();
        // The foreign key stays in the file (and is reported) until the
        // engineer mends it; the device's refused value went with its save.
        QCOMPARE(m_printer->texts(),
                 QStringList{QStringLiteral("Недопустимый формат uuid-идентификатора: \"not-a-uuid\"")});
        store->attributes(kDev1, v);
        QCOMPARE(v, (AttributeValues{{3, tRefCode(1)}}));
        store->attributes(kDev2, v);
        QVERIFY(v.isEmpty());
    }

    // Sections named in Cyrillic, as an engineer names them: the three files
    // agree on them and the messages show them as written.
    void cyrillicSections()
    {
        QVERIFY(attrfiles::write(QStringLiteral("types.ini"),
                                 QStringLiteral("[Район]\r\ncode=3\r\nname=Район\r\nnamePlural=Районы\r\n")));
        QVERIFY(attrfiles::write(QStringLiteral("codes.ini"), QStringLiteral("[Район]\r\n1=Северный\r\n")));
        attrfiles::load();
        DeviceAttributesProvider *store = DeviceAttributesProvider::instance();
        QVERIFY(store->setAttributes(kDev1, AttributeValues{{3, tRefCode(1)}}));
        QVERIFY(attrfiles::write(QStringLiteral("devattributes.ini"),
                                 attrfiles::read(QStringLiteral("devattributes.ini")) +
                                     QStringLiteral("%7Baaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee%7D=5\r\n")));
        store->reload();
        AttributeValues v;
        store->attributes(kDev1, v);
        QCOMPARE(v, (AttributeValues{{3, tRefCode(1)}}));
        QCOMPARE(m_printer->texts(), QStringList{QStringLiteral("Недопустимое значение атрибута \"Район\": 5")});
    }

    void failedSaveReported()
    {
        QVERIFY(attrfiles::writeStandard());
        attrfiles::load();
        DeviceAttributesProvider *store = DeviceAttributesProvider::instance();
        QVERIFY(store->setAttributes(kDev1, AttributeValues{{3, tRefCode(1)}}));

        // The folder is gone and a file stands in its place: nothing can be
        // written, and the store says so and keeps what it had.
        QVERIFY(QDir(QStringLiteral("attributes")).removeRecursively());
        QFile blocker(QStringLiteral("attributes"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!store->setAttributes(kDev1, AttributeValues{{3, tRefCode(2)}}));
        QVERIFY(!tDevice::saveAttributes(kDev1.toString(), AttributeValues{{5, tRefCode(7)}}));
        AttributeValues v;
        store->attributes(kDev1, v);
        QCOMPARE(v, (AttributeValues{{3, tRefCode(1)}}));
    }
};

QTEST_MAIN(TestAttributeFiles)
#include "tst_attributefiles.moc"
