/*
 * Checks that DevQuery in write mode with a QXmlStreamWriter serialises bound values as "param"
 * elements rather than contacting a device. Device only sets a name, protocol and detected info,
 * and never connects. Each test binds values, runs exec and then reads the output back with parse,
 * which pairs every param with the name of its innermost enclosing element. The cases cover block
 * nesting, text forms chosen by value kind and protocol, and assert reports on misuse while output
 * is still produced.
 */
#include "fixtures/recordingprinter.h"
#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/query/devquery.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/xmlwritequery.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

const int O = dev::Orvex;
const int M = dev::Modbus;

// One parsed "param": the innermost element around it, plus its id, caption and text.
struct Param {
    QString block;
    int id;
    QString caption;
    QString text;
};

// Reads the history document back: every "param" with its enclosing block.
QList<Param> parse(const QByteArray &xml, QString *error)
{
    QList<Param> out;
    QXmlStreamReader r(xml);
    // Names of the currently open non-param elements, innermost last.
    QStringList path;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("param")) {
                Param p;
                // This is an empty string when the param sits at top level, because value()
                // returns a default for index -1.
                p.block = path.value(path.size() - 1);
                p.id = r.attributes().value(QLatin1String("id")).toInt();
                p.caption = r.attributes().value(QLatin1String("caption")).toString();
                // readElementText consumes the param's end tag, which is why params are never
                // pushed onto path.
                p.text = r.readElementText();
                out.append(p);
            } else {
                path.append(r.name().toString());
            }
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    // error is only written on failure, so callers pass in an empty string and test it afterwards.
    if (r.hasError())
        *error = r.errorString();
    return out;
}

// A device that is never connected: the XML query must not need a line.
struct Device {
    QDevice dev;
    Device(int protocol, int model)
    {
        dev.setName(QStringLiteral("hist"));
        dev.setProtocol(protocol);
        dev.setDetectedInfo(DevInfo(DevInfo::Tavro, model, 5, 1, false));
    }
};

} // namespace

class XmlWriteQueryTest : public QObject {
    Q_OBJECT

private slots:
    void valuesInTwoBlocksParseBack()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Device d(O, 10);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buf);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("history"));

        // The flags expect false and true, and the same 0xFFFF word reads as -1 for id 53 and as
        // 65535 for id 20.
        quint16 flagOff = 0, flagOn = 5, sgn = 0xFFFF, byte = 0xFFFF;
        QVector<quint16> schedule{0x00FF, 0x1234, 0x0000, 0xABCD, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFF};
        {
            // The scope ends the query before the history element is closed. That ordering is what
            // puts "</schedule>" directly before "</history>".
            DevQuery q(&d.dev, QueryKind::Write, QString(), nullptr, &w);
            QVERIFY(q.query());
            q->beginBlock(QStringLiteral("loop"));
            q->bind(O, 3, 0, -1, false, &flagOff);
            q->bind(O, 4, 0, -1, false, &flagOn);
            q->bind(O, 53, 0, -1, false, &sgn);
            q->bind(O, 20, 0, -1, false, &byte);
            q->beginBlock(QStringLiteral("schedule"));
            // Count 14 matches the vector, and the words are written as space-separated four-digit
            // hex.
            q->bind(O, 25, 0, -1, false, &schedule, 14);
            QVERIFY(q.exec());
            QCOMPARE(d.dev.lastQueryFailed(), false);
        }
        w.writeEndElement();
        w.writeEndDocument();
        // Correct bindings must not trigger any assert report.
        QCOMPARE(rec.asserts(), 0);

        QString error;
        const QList<Param> ps = parse(buf.data(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ps.size(), 5);
        const QString blocks[] = {"loop", "loop", "loop", "loop", "schedule"};
        const int ids[] = {3, 4, 53, 20, 25};
        const QString texts[] = {"false", "true", "-1", "65535",
                                 "00FF 1234 0000 ABCD 0001 0002 0003 0004 0005 0006 0007 0008 0009 FFFF"};
        for (int i = 0; i < ps.size(); ++i) {
            QCOMPARE(ps[i].block, blocks[i]);
            QCOMPARE(ps[i].id, ids[i]);
            QCOMPARE(ps[i].text, texts[i]);
        }
        // Captions come from the device's parameter dictionary, not from the bind call.
        QCOMPARE(ps[0].caption, QString::fromUtf8("Контур включен"));
        QCOMPARE(ps[4].caption, QString::fromUtf8("Недельный график"));
        // Two sibling blocks under the caller's element: the first closed before the second.
        QVERIFY(buf.data().contains("</loop><schedule>"));
        QVERIFY(buf.data().contains("</schedule></history>"));
    }

    // The value kind comes from the device's own dictionary: a Modbus word is
    // signed, and the same id names another kind there.
    void wordTextsByValueKind_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("Modbus word 0xFFFF") << M << 3 << 0xFFFF << "-1";
        QTest::newRow("Modbus word 0x7FFF") << M << 3 << 0x7FFF << "32767";
        QTest::newRow("Orvex signed 0xFF80") << O << 53 << 0xFF80 << "-128";
        QTest::newRow("Orvex byte 0x00C8") << O << 20 << 0x00C8 << "200";
        QTest::newRow("Orvex flag 0") << O << 3 << 0 << "false";
        // A word with only the high byte set still reads as true for a flag.
        QTest::newRow("Orvex flag 0x100") << O << 3 << 0x100 << "true";
    }
    void wordTextsByValueKind()
    {
        QFETCH(int, protocol);
        QFETCH(int, id);
        QFETCH(int, value);
        QFETCH(QString, text);
        // The model differs by protocol: 210 for Modbus, 20 for Orvex.
        Device d(protocol, protocol == M ? 210 : 20);
        QByteArray out;
        // The output has no document start and no enclosing element, so the single param's block
        // is "b".
        QXmlStreamWriter w(&out);
        quint16 v = quint16(value);
        {
            DevQuery q(&d.dev, QueryKind::Write, QString(), nullptr, &w);
            q->beginBlock(QStringLiteral("b"));
            q->bind(protocol, id, 0, -1, false, &v);
            QVERIFY(q.exec());
        }
        QString error;
        const QList<Param> ps = parse(out, &error);
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps[0].text, text);
    }

    void misuseIsReportedAndWrittenAnyway()
    {
        RecordingPrinter rec{RecordingPrinter::TempLog};
        Device d(O, 20);
        QByteArray out;
        QXmlStreamWriter w(&out);
        quint16 v = 7;
        QVector<quint16> ip{192, 168, 0, 1};
        QVector<quint16> notArray{1, 2};
        w.writeStartElement(QStringLiteral("r"));
        {
            DevQuery q(&d.dev, QueryKind::Write, QString(), nullptr, &w);
            // The bind asserts on the missing block and still writes the param at the writer's
            // level, inside "r".
            q->bind(O, 20, 0, -1, false, &v); // no block open
            QVERIFY(rec.has(geh::ASSERT, QStringLiteral("m_isBlockOpened")));
            rec.clear();
            q->beginBlock(QStringLiteral("b"));
            // A non-zero offset asserts, and the value is still written.
            q->bind(O, 20, 0, -1, false, &v, 1);
            QVERIFY(rec.has(geh::ASSERT, QStringLiteral("offset == 0")));
            rec.clear();
            // Count 6 on a 4-element vector asserts, yet all 4 words are written and the vector
            // keeps its size.
            q->bind(O, 98, -1, -1, false, &ip, 6);
            QVERIFY(rec.has(geh::ASSERT, QStringLiteral("count == -1 || count == v->count()")));
            rec.clear();
            q->bind(O, 20, 0, -1, false, &notArray); // a byte bound as a vector: no text form
            QCOMPARE(rec.asserts(), 0);
            QVERIFY(q.exec());
        }
        w.writeEndElement();
        QCOMPARE(ip.size(), 4); // the XML query never resizes the caller's vector
        QString error;
        const QList<Param> ps = parse(out, &error);
        // All four bindings produce a param, despite the three asserts.
        QCOMPARE(ps.size(), 4);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ps[0].block, QStringLiteral("r")); // at the writer's current level
        QCOMPARE(ps[0].text, QStringLiteral("7"));
        QCOMPARE(ps[1].block, QStringLiteral("b"));
        QCOMPARE(ps[2].text, QStringLiteral("00C0 00A8 0000 0001"));
        // A vector bound to a byte id produces an element with no text.
        QCOMPARE(ps[3].text, QString());
    }
};

QTEST_GUILESS_MAIN(XmlWriteQueryTest)
#include "tst_xmlwritequery.moc"
