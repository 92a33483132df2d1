// The parameters page against a simulated Tavro 210 on a serial line: an
// Apply writes only the record the engineer changed, and "Тг мин" is shown
// exactly where the device keeps it and is left as the device holds it.

#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/recordingquery.h"
#include "fixtures/simloopimage.h"
#include "fixtures/simprofiles.h"

#include "tavroplus/pages/baseparamwidget.h"
#include "tavroplus/pages/paramspage.h"
#include "tavroplus/pages/reversegb.h"

#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/connectoptions.h"
#include "tavrocommon/link/serialsettings.h"
#include "tavrocommon/query/mbaddressentry.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Parameter ids, not registers: registerOf turns them into loop 1's register numbers, and the
// checks below find the page's "Тг мин" value and the return limit at those two registers.
const quint16 kMinTg = 67;
const quint16 kReturnTemp = 66;

quint16 registerOf(int paramId, int loop)
{
    // Looks up the Modbus address-table entry for the parameter and loop on model 210 and returns
    // its register, so the test seeds and checks the simulator at the same addresses the device
    // layer uses.
    return MbAddressEntry::get(AddressKey(dev::Modbus, paramId, loop, 210)).reg();
}

// Factory values of the records that the boxes edit, put into the device's
// registers for the loop, so that every editor can show what the device
// holds.
void seedFactoryValues(MbSimDevice &sim, QDevice *d, int loop, bool pumps = true)
{
    ds::PGParams f;
    // Starts from the factory values for this loop's circuit type, so the seeded registers hold
    // values that the editors for this kind of loop can show.
    f.reset(d->info().loops().circuitType(loop));
    // A Read query that the fields bind into; q.bound() then lists each bound field's id, loop and
    // its data, either a single word or a vector of words.
    RecordingQuery q(d, QueryKind::Read, loop);
    f.m_mode.bind(q, loop);
    f.m_adjustment.bind(q, loop);
    f.m_disinfection.bind(q, loop);
    f.m_rwbm.bind(q, loop);
    f.m_deviations.bind(q, loop);
    f.m_chart.bind(q, loop);
    f.m_wtt.bind(q, loop);
    if (pumps)
        f.m_pumps.bind(q, loop); // else the device holds zeros: delays below the editors' range
    // Each bound record is copied into the simulated registers; a single-word field is wrapped in
    // a one-element vector so setMb always receives a vector.
    for (const RecordingQuery::Bound &b : q.bound())
        SimLoopImage::setMb(sim, 210, b.id, b.loop, b.word ? QVector<quint16>{*b.word} : *b.words);
}

} // namespace

class TestParamsPageSim : public QObject {
    Q_OBJECT
    PortTestDir m_dir;
    RecordingPrinter m_rec{RecordingPrinter::TempLog};

private slots:
    // Enters the temporary directory and holds settings and the error log before any test runs, so
    // the global "Connect/Serilo" value set here stays within this run.
    void initTestCase()
    {
        QVERIFY(m_dir.enter());
        m_dir.holdSettings();
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        m_dir.holdErrorLog();
    }

    // The third row keeps firmware 10 but leaves the pump records unseeded, so the page loads and
    // applies while the device holds zeros there.
    void applyOnTheLine_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("keepsMinTg");
        QTest::addColumn<bool>("pumpsSeeded");
        QTest::newRow("firmware 10 keeps Tg min") << 10 << true << true;
        QTest::newRow("firmware 6 has none") << 6 << false << true;
        QTest::newRow("pump delays 0, out of range") << 10 << true << false;
    }
    void applyOnTheLine()
    {
        QFETCH(int, firmware);
        QFETCH(bool, keepsMinTg);
        QFETCH(bool, pumpsSeeded);
        SimDeviceLine line;
        QVERIFY(line.isValid());
        SimProfile p = supportedSimProfiles().at(3);   // Tavro 210, heating + hot water
        // Only the firmware of profile 3 changes between rows, so any difference in the page comes
        // from the version alone.
        p.firmware = firmware;
        line.speakModbus(p, 17);
        std::unique_ptr<QDevice> d(
            QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17)));
        d->setName(QStringLiteral("Котельная"));
        d->setSerialSettings(SerialSettings::withRate(19200));
        QVERIFY(d->connect(false));
        // Confirms the simulated firmware reached the device info; otherwise the keepsMinTg
        // expectation would check the wrong case.
        QCOMPARE(d->info().firmware, firmware);

        const int hw = 1;
        const quint16 minTgReg = registerOf(kMinTg, hw);
        const quint16 returnReg = registerOf(kReturnTemp, hw);
        {
            // The simulator is only changed while line.lock() is held, here and before every read
            // of its registers below.
            auto lock = line.lock();
            seedFactoryValues(line.modbus(), d.get(), 0, pumpsSeeded);
            seedFactoryValues(line.modbus(), d.get(), hw, pumpsSeeded);
            // 45 and 40 are put over the seeded values so the checks can tell the device's own
            // values apart from defaults.
            line.modbus().setHolding(minTgReg, 45);
            line.modbus().setHolding(returnReg, 40);
        }

        ModalRecorder boxes;
        ParamsPage page(d.get(), nullptr);
        page.load();
        QVERIFY2(page.tab(1)->wasSynced(), qPrintable(boxes.lastText()));
        auto *reverse = page.tab(hw)->findChild<ReverseGB *>();
        QVERIFY(reverse);
        QCOMPARE(reverse->hotMinSpin() != nullptr, keepsMinTg);
        if (keepsMinTg)
            QCOMPARE(reverse->hotMinSpin()->value(), 45);
        // Loading alone leaves nothing modified, so Apply starts disabled.
        QVERIFY(!page.applyButton()->isEnabled());

        {
            auto lock = line.lock();
            // Clears the write log, so writes() below holds only what apply() sends.
            line.modbus().clearLog();
        }
        // The first spin box in the ReverseGB is taken as the return limit; the value 40 seeded
        // above confirms the choice.
        QSmartSpinBox *returnLimit = reverse->findChildren<QSmartSpinBox *>().first();
        QCOMPARE(returnLimit->value(), 40);
        returnLimit->setValue(42);
        QVERIFY(page.applyButton()->isEnabled());
        page.apply();
        QVERIFY2(boxes.requests.isEmpty(), qPrintable(boxes.lastText()));
        // A successful apply leaves the page unmodified again.
        QVERIFY(!page.applyButton()->isEnabled());

        auto lock = line.lock();
        QCOMPARE(line.modbus().holding(returnReg), quint16(42));
        // The Тг мин register still holds 45: it is written back as read, never replaced by a
        // default.
        QCOMPARE(line.modbus().holding(minTgReg), quint16(45));
        // Every write but the unlock falls within the return-limitation record.
        QList<quint16> rwbm = {registerOf(65, hw), returnReg};
        if (keepsMinTg)
            rwbm << minTgReg;
        int written = 0;
        // Writes starting at register 0 are skipped as the unlock. Every other written register
        // must belong to the return-limitation record; a write at returnReg passes, and a register
        // from any other record fails with its number in the message.
        for (const MbSimDevice::Write &w : line.modbus().writes()) {
            if (w.start == 0)
                continue;
            for (int i = 0; i < w.values.size(); ++i)
                QVERIFY2(rwbm.contains(quint16(w.start + i)), qPrintable(QString::number(w.start + i)));
            written += w.values.size();
        }
        // Guards against passing with no writes at all.
        QVERIFY(written > 0);
    }

    // A write whose second request the device refuses: the first one got
    // through, so the warning ends with the partial-save paragraph, the
    // page stays modified and no write history is kept.
    void partialWrite()
    {
        SimDeviceLine line;
        QVERIFY(line.isValid());
        line.speakModbus(supportedSimProfiles().at(3), 17);
        std::unique_ptr<QDevice> d(
            QDevice::createDevice(ConnectOptions(line.path()), dev::Modbus, DevAddress(true, 17)));
        d->setName(QStringLiteral("Котельная"));
        d->setSerialSettings(SerialSettings::withRate(19200));
        QVERIFY(d->connect(false));
        {
            auto lock = line.lock();
            seedFactoryValues(line.modbus(), d.get(), 0);
            seedFactoryValues(line.modbus(), d.get(), 1);
        }
        ModalRecorder boxes;
        ParamsPage page(d.get(), nullptr);
        page.load();
        QVERIFY2(boxes.requests.isEmpty(), qPrintable(boxes.lastText()));
        auto *reverse = page.tab(1)->findChild<ReverseGB *>();
        QVERIFY(reverse);
        reverse->checkBox()->setChecked(!reverse->checkBox()->isChecked());   // register 28
        QSmartSpinBox *returnLimit = reverse->findChildren<QSmartSpinBox *>().first();
        // Choosing 50 or 51 by the current value makes sure the spin box always changes.
        returnLimit->setValue(returnLimit->value() == 50 ? 51 : 50);        // register 151
        {
            auto lock = line.lock();
            // Makes the simulator refuse request 2, so the first write has already gone through.
            SimLoopImage::failMbRequest(line.modbus(), 2, true);
        }
        // Removes any older history so the empty-list check below sees only this apply.
        QDir(QStringLiteral("paramshistory")).removeRecursively();
        page.apply();
        // Exactly one modal box is shown for the failure.
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY2(boxes.lastText().endsWith(QStringLiteral(
                     "рекомендуем вам попытаться завершить операцию (т.е. повторно нажмите «Применить»).")),
                 qPrintable(boxes.lastText()));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("Не удалось сохранить параметры контура \"Горячее")));
        QVERIFY(page.isModified());
        QVERIFY(QDir(QStringLiteral("paramshistory")).entryList({QStringLiteral("*_write*")}).isEmpty());
        // Deactivates the device before disconnecting it.
        d->deactivate();
        d->disconnect();
    }
};

QTEST_MAIN(TestParamsPageSim)
#include "tst_paramspage_sim.moc"
