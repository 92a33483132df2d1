// Group operations: the operations per loop kind, the template boxes, which
// devices fit, the choice dialog, and the operation dialog run on two
// simulated Tavro 210s on one line and a demo device: only the changed
// records of both hot-water loops are written, the targets are listed for a
// confirmation, a refusal touches no device, a device that fails is listed
// and repeated alone, and a target whose own range refuses a value is
// skipped and reported.

#include "fixtures/mbsimbus.h"
#include "fixtures/modalrecorder.h"
#include "fixtures/portsetup.h"
#include "fixtures/recordingprinter.h"
#include "fixtures/screenshot.h"
#include "fixtures/simloopimage.h"
#include "fixtures/wheel.h"

#include "tavroplus/groupoperation.h"
#include "tavroplus/groupoperationdlg.h"
#include "tavroplus/pages/adjustmentgb.h"
#include "tavroplus/pages/modegb.h"
#include "tavroplus/pages/singleparamgb.h"
#include "tavroplus/selectgroupoperationdlg.h"

#include "tavrocommon/device/demodata.h"
#include "tavrocommon/device/pgparams.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/query/devprotocol.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartsettings.h"

#include <QMessageBox>
#include <QSpinBox>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

// Exercises the group-operation classes with QtTest, each private slot building its own devices
// and dialogs while init and cleanup give every slot a fresh port directory, held settings and a
// recording printer that must end with no asserts. The Line fixture puts two simulated Modbus
// devices on one bus, with a QDevice handle for each, and its shared failB flag lets a test make
// device Б refuse writes and then recover in the middle of a run. Answers replaces the modal-box
// hook while it exists, records every box and answers questions from a queue, so onOk runs to its
// end with no user. writes() and reg() turn a simulator's log and register image into
// start-register and value pairs that tests compare with what they expect.
Q_DECLARE_METATYPE(DevInfo)

// A device of a confirmation listing: its configured and detected
// identification (family 0: none).
struct Target {
    QString name;
    DevInfo configured;
    DevInfo detected;
};
// Registers the list type so QFETCH can carry a whole list of targets through each
// confirmationListing_data row.
Q_DECLARE_METATYPE(QList<Target>)

namespace {

// Short aliases for the two device families used in the data rows and in the demo devices.
const int T = DevInfo::Tavro;
const int M = DevInfo::Mirel;

// Builds a Tavro DevInfo from model, firmware and program; for example tv(210, 8, 22) is the demo
// device that demo22 creates.
DevInfo tv(int model, int firmware, int program) { return DevInfo(T, model, firmware, program, false); }

// Keeps list order, so lists() checks the order of the operations as well as their names.
QStringList names(const QList<GroupOperation> &ops)
{
    QStringList r;
    for (const auto &o : ops)
        r << o.name;
    return r;
}

// Every holding register a loop record may touch, so that whole loops read.
void fillRegisters(MbSimDevice &sim)
{
    // 300 is the same bound reg() searches. Only registers not set yet are zeroed, so anything
    // addDevice or an earlier setMb placed keeps its value.
    for (int r = 0; r < 300; ++r) {
        if (!sim.hasHolding(quint16(r)))
            sim.setHolding(quint16(r), 0);
    }
}

// The writes the device took (the unlock word left out), as start registers
// and values.
QList<QPair<int, QVector<quint16>>> writes(const MbSimDevice &sim)
{
    QList<QPair<int, QVector<quint16>>> r;
    // Entries keep the order the simulator logged them in, so a comparison checks count and order
    // too, e.g. exactly two entries for the two loop mode words.
    for (const auto &w : sim.writes()) {
        if (w.start != 0)
            r.append(qMakePair(int(w.start), w.values));
    }
    return r;
}

int reg(int param, int loop)
{
    // The register of a loop-0 or loop-1 parameter of the Tavro 210: found
    // by writing a marker into an empty simulated device.
    MbSimDevice sim;
    // The simulator starts with no holding registers, so the lowest register holding the marker
    // after this call is the parameter's register; -1 means none below 300.
    SimLoopImage::setMb(sim, 210, param, loop, {0xBEEF});
    for (int r = 0; r < 300; ++r) {
        if (sim.hasHolding(quint16(r)) && sim.holding(quint16(r)) == 0xBEEF)
            return r;
    }
    return -1;
}

// Answers the boxes: the confirmation and repeat questions in order, with a
// hook run at each question (to repair a device between passes).
struct Answers {
    // Every box shown, in order, including information and warning boxes that are not answered
    // from the queue.
    QList<ModalBoxes::Request> requests;
    // Consumed front first by questions only; once the queue is empty every further question gets
    // No.
    QList<bool> questionAnswers;
    // Called with the zero-based index of the question before it is answered, so a test can change
    // a device between two passes.
    std::function<void(int question)> atQuestion;
    int questions = 0;

    Answers()
    {
        // Installed at construction and removed in the destructor, so only boxes shown while this
        // object lives are recorded and answered.
        ModalBoxes::setHook([this](const ModalBoxes::Request &r) {
            requests.append(r);
            ModalBoxes::Reply reply;
            if (r.kind == ModalBoxes::Question) {
                if (atQuestion)
                    atQuestion(questions);
                ++questions;
                // An accepted question returns its first item, or an empty string when it has
                // none; a refused question returns an empty item. Other kinds get a default reply.
                reply.accepted = !questionAnswers.isEmpty() && questionAnswers.takeFirst();
                reply.item = reply.accepted ? r.items.value(0) : QString();
            }
            return reply;
        });
    }
    // Clears the hook so boxes shown in later slots are no longer recorded into this object.
    ~Answers() { ModalBoxes::setHook(ModalBoxes::Hook()); }
    QStringList kinds() const
    {
        QStringList k;
        for (const auto &r : requests)
            k << (r.kind == ModalBoxes::Question ? "question" : r.kind == ModalBoxes::Information ? "info" : "warning");
        return k;
    }
};

} // namespace

// Each private slot is one QtTest case; the *_data slots feed rows to the slot of the same name
// without the suffix.
class TestGroupOperation : public QObject {
    Q_OBJECT
    std::unique_ptr<PortTestDir> m_dir;
    // Collects the log and the conditions raised while a slot runs; cleanup fails any slot that
    // leaves asserts on it.
    std::unique_ptr<RecordingPrinter> m_printer;

    // Two Tavro 210s with program 22 on one line, their loop mode on.
    struct Line {
        // Declared before the handles, so it is destroyed after them and the pointers a and b stay
        // valid for the whole fixture.
        MbSimBus bus;
        MbSimDevice *a = nullptr;
        MbSimDevice *b = nullptr;
        std::unique_ptr<QDevice> da, db;
        // Shared so the write hook's lambda holds its own reference; while true the hook answers 4
        // to Б's writes, and while false it answers 0.
        std::shared_ptr<std::atomic<bool>> failB = std::make_shared<std::atomic<bool>>(false);

        Line()
        {
            // Firmware 10 and 3, both program 22; checkDevice's first row shows that firmware 3 on
            // a Tavro 210 is still accepted.
            a = &bus.addDevice(1, 210, 10, 22);
            b = &bus.addDevice(2, 210, 3, 22);
            for (MbSimDevice *s : {a, b}) {
                fillRegisters(*s);
                // Parameter 3 is the mode word, as the expected writes in
                // operationOnTwoSimulatorsAndDemo show; 255 in both loops makes a later 0 a real
                // change to write.
                for (int loop : {0, 1})
                    SimLoopImage::setMb(*s, 210, 3, loop, {255});
            }
            // Copied into a local so the lambda captures the shared_ptr by value instead of
            // capturing this Line.
            auto fail = failB;
            b->setWriteHook([fail](const MbSimDevice::Write &, bool *) -> quint8 { return *fail ? 4 : 0; });
            // Both handles use bus.path(), so they share one line and differ only in their Modbus
            // address, 1 or 2.
            da.reset(QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 1)));
            db.reset(QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 2)));
            da->setName(QStringLiteral("Котельная А"));
            db->setName(QStringLiteral("Котельная Б"));
            for (QDevice *d : {da.get(), db.get()})
                d->setSerialSettings(SerialSettings::withRate(19200));
        }
        ~Line()
        {
            // Only connected handles are disconnected; tests that refuse before connecting leave
            // both handles disconnected.
            for (QDevice *d : {da.get(), db.get()}) {
                if (d->isOK())
                    d->disconnect();
            }
        }
    };

    // A Tavro 210 with firmware 8 and program 22, whose two loops appear in the confirmation text
    // as "контуры 1, 2 (ГВС)".
    static std::unique_ptr<QDevice> demo22()
    {
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(tv(210, 8, 22)));
        d->setName(QStringLiteral("Демо"));
        return d;
    }
    // Reads a loop's mode through DemoData's copy of the loop parameters, the same path the test
    // uses to set the mode to 255.
    static int demoMode(QDevice *d, int loop)
    {
        ds::PGParams p;
        DemoData::copyLoopParams(d, loop, p);
        return p.m_mode.m_on;
    }

private slots:
    void init()
    {
        m_dir.reset(new PortTestDir);
        // Each slot runs inside its own directory, with settings held while it runs.
        QVERIFY(m_dir->enter());
        m_dir->holdSettings();
        // Switched off globally before any device in the slot connects.
        SmartSettings(SmartSettings::Global).setValue(QStringLiteral("Connect/Serilo"), false);
        m_printer.reset(new RecordingPrinter(RecordingPrinter::TempLog));
    }
    void cleanup()
    {
        // A slot that raised an assertion on the printer fails here even when all its own checks
        // passed.
        QCOMPARE(m_printer->asserts(), 0);
        m_printer.reset();
        // Moves out of the test directory before m_dir is destroyed, so it is no longer the
        // current directory at that point.
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    void lists_data()
    {
        QTest::addColumn<int>("loopKind");
        QTest::addColumn<QStringList>("expected");
        // The hot-water, heating and ventilation lists share their first five entries and differ
        // after them; loop kind 3 has no operations at all.
        QTest::newRow("hot water") << 1 << QStringList{"Режим", "Настройка", "Аварийное отклонение",
                                                       "Недельный график", "Насосы", "Дезинфекция", "Ограничение То",
                                                       "Температура воды нед. графика ГВС, Тг1",
                                                       "Температура воды нед. графика ГВС, Тг2"};
        QTest::newRow("heating") << 2 << QStringList{"Режим", "Настройка", "Аварийное отклонение",
                                                     "Недельный график", "Насосы", "Температурный график",
                                                     "Температура снижения нед. графика ОТП, Тсн1",
                                                     "Температура снижения нед. графика ОТП, Тсн2"};
        QTest::newRow("make-up") << 3 << QStringList();
        QTest::newRow("ventilation") << 5 << QStringList{"Режим", "Настройка", "Аварийное отклонение",
                                                         "Недельный график", "Насосы", "Температуры", "Прогрев",
                                                         "Температурный график"};
    }
    void lists()
    {
        QFETCH(int, loopKind);
        QFETCH(QStringList, expected);
        QCOMPARE(names(GroupOperation::list(loopKind)), expected);
    }

    void listWrittenToLog()
    {
        // The heating list is logged with its heading and each operation's applicability,
        // Дезинфекция being named as not appliable.
        GroupOperation::list(2);
        const QString text = m_printer->log();
        QVERIFY(text.contains(QStringLiteral("==== list for loop ОТП")));
        QVERIFY(text.contains(QStringLiteral("Дезинфекция NOT appliable to ОТП")));
        QVERIFY(text.contains(QStringLiteral("Режим appliable to ОТП")));
    }

    void findByType()
    {
        // Type 8 is the heating chart; type 12 is a single-parameter operation, while type 10 is
        // not.
        QCOMPARE(GroupOperation::findByType(8).name, QStringLiteral("Температурный график"));
        QVERIFY(GroupOperation::findByType(12).isSingleParam());
        QVERIFY(!GroupOperation::findByType(10).isSingleParam());
        // An unknown type raises the printer's condition "0" and returns a null operation with an
        // empty name and no loop kinds; the condition is taken from the printer here.
        const GroupOperation none = GroupOperation::findByType(15);
        QCOMPARE(m_printer->takeConditions(), QStringList{"0"});
        QVERIFY(none.isNull() && none.name.isEmpty() && none.loopKinds.isEmpty());
    }

    // The template device per loop kind, and a loop kind outside the table.
    void templates()
    {
        // Template programs per loop kind: 22 for hot water, 11 for heating and 33 for
        // ventilation.
        QCOMPARE(GroupOperation::templateInfo(1).program, 22);
        QCOMPARE(GroupOperation::templateInfo(2).program, 11);
        QCOMPARE(GroupOperation::templateInfo(5).program, 33);
        const DevInfo t = GroupOperation::templateInfo(5);
        // The ventilation template passes isTavro(210, 3) and has battery false.
        QVERIFY(t.isTavro(210, 3) && !t.battery);
        // The template loop number is 2 for ventilation and 1 for hot water.
        QCOMPARE(GroupOperation::templateLoopNo(5), 2);
        QCOMPARE(GroupOperation::templateLoopNo(1), 1);
        // Kind 7 is outside the table: program 0 is returned and the programNo condition is
        // raised.
        QCOMPARE(GroupOperation::templateInfo(7).program, 0);
        QCOMPARE(m_printer->takeConditions(), QStringList{"programNo"});
    }

    void checkDevice_data()
    {
        QTest::addColumn<DevInfo>("info");
        QTest::addColumn<DevInfo>("configured");
        QTest::addColumn<int>("loopKind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const DevInfo none;
        // Code 0 with an empty text accepts the device; code 5 refuses it with a reason. The last
        // three rows differ only in the configured info: none or the same program gives the short
        // reason, while a different program adds the changed-program sentence with the old and new
        // loop kinds.
        QTest::newRow("210 fw 3 with the loop") << tv(210, 3, 22) << none << 1 << 0 << QString();
        QTest::newRow("110 any firmware") << tv(110, 1, 12) << none << 2 << 0 << QString();
        QTest::newRow("210 fw 2") << tv(210, 2, 22) << none << 1 << 5 << "Недопустимая версия прошивки";
        QTest::newRow("Tavro 10") << tv(10, 2, 12) << none << 2 << 5 << "Недопустимая модель устройства";
        QTest::newRow("Tavro 20") << tv(20, 1, 20) << none << 1 << 5 << "Недопустимая модель устройства";
        QTest::newRow("Mirel 225") << DevInfo(M, 225, 6, 99, false) << none << 1 << 5
                                   << "Недопустимая модель устройства";
        QTest::newRow("no such loop") << tv(210, 8, 11) << none << 1 << 5 << "Отсутствует контур ГВС";
        QTest::newRow("configured had none either") << tv(210, 8, 11) << tv(210, 8, 11) << 1 << 5
                                                    << "Отсутствует контур ГВС";
        QTest::newRow("program changed") << tv(210, 8, 11) << tv(210, 8, 12) << 1 << 5
                                         << "Отсутствует контур ГВС. При подключении обнаружилось, что изменилась "
                                            "программа устройства или подключено другое устройство (было ОТП + "
                                            "ГВС, стало ОТП + ОТП)";
    }
    void checkDevice()
    {
        QFETCH(DevInfo, info);
        QFETCH(DevInfo, configured);
        QFETCH(int, loopKind);
        QFETCH(int, code);
        QFETCH(QString, text);
        const GroupOperationDlg::Result r = GroupOperationDlg::checkDevice(info, configured, loopKind);
        QCOMPARE(r.code, code);
        QCOMPARE(r.text, text);
    }

    void selectDialog()
    {
        ModalRecorder rec;
        SelectGroupOperationDlg dlg(2);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Групповая операция"));
        QCOMPARE(dlg.listBox()->currentRow(), 0);
        // Row 5 of the heating list is Температурный график, so the chosen type is 8, the same as
        // findByType(8).
        dlg.listBox()->setCurrentRow(5);
        dlg.onOk();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.operation().type, 8);

        SelectGroupOperationDlg empty(2);
        // With no row selected, onOk shows the validation box that ModalRecorder captures, and the
        // dialog rejects.
        empty.listBox()->setCurrentRow(-1);
        empty.onOk();
        QCOMPARE(empty.result(), int(QDialog::Rejected));
        QVERIFY(empty.operation().isNull());
        QCOMPARE(rec.lastTitle(), QStringLiteral("Валидация"));
        QCOMPARE(rec.lastText(), QStringLiteral("Необходимо выбрать хотя бы одно значение"));
    }

    // The dialog starts from the factory values; single-parameter boxes show
    // their initial values (50 for water, 0 for a reduction).
    void dialogStartValues()
    {
        GroupOperationDlg mode(GroupOperation::findByType(1), 2, {});
        QCOMPARE(mode.windowTitle(), QStringLiteral("Групповая операция"));
        auto *m = qobject_cast<ModeGB *>(mode.box());
        QVERIFY(m);
        // The mode box for heating starts at data 1.
        QCOMPARE(m->modeCombo()->currentData().toInt(), 1);
        GroupOperationDlg water(GroupOperation::findByType(13), 1, {});
        auto *w = qobject_cast<SingleParamGB *>(water.box());
        QVERIFY(w);
        // Type 13 is the Тг1 water temperature, starting at 50; type 12 below is a reduction that
        // starts at 0.
        QCOMPARE(w->spinBox()->value(), 50);
        QCOMPARE(w->findChild<QLabel *>()->text(), QStringLiteral("Температура воды нед. графика ГВС, Тг1:"));
        GroupOperationDlg reduction(GroupOperation::findByType(12), 2, {});
        QCOMPARE(qobject_cast<SingleParamGB *>(reduction.box())->spinBox()->value(), 0);
    }

    // The wheel over the dialog's editors changes only the one clicked into,
    // not the one the dialog gave its focus to: the values go to every chosen
    // device.
    void wheelLeavesUnfocusedEditors()
    {
        GroupOperationDlg mode(GroupOperation::findByType(1), 2, {});
        mode.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mode));
        QComboBox *combo = qobject_cast<ModeGB *>(mode.box())->modeCombo();
        const int before = combo->currentIndex();
        QVERIFY(combo->hasFocus()); // given by the dialog as it opened
        // Two wheel steps over the combo, focused but never clicked, leave its index unchanged.
        turnWheel(combo, -1);
        turnWheel(combo, -1);
        QCOMPARE(combo->currentIndex(), before);
        GroupOperationDlg water(GroupOperation::findByType(13), 1, {});
        water.show();
        QVERIFY(QTest::qWaitForWindowExposed(&water));
        QSpinBox *spin = qobject_cast<SingleParamGB *>(water.box())->spinBox();
        // Before a click the spin box ignores the wheel; after the click one step up turns 50 into
        // 51.
        turnWheel(spin, 1);
        QCOMPARE(spin->value(), 50);
        QTest::mouseClick(spin, Qt::LeftButton);
        turnWheel(spin, 1);
        QCOMPARE(spin->value(), 51);
    }

    // "Режим" set to off on two simulated Tavro 210s (program 22, both loops
    // hot water) and a demo device: the targets are confirmed first; only the
    // mode word of each loop is written; the disconnected devices are
    // connected and stay so; device Б fails, is listed, and the repeat works
    // on it alone, again while it fails, until it takes the values.
    void operationOnTwoSimulatorsAndDemo()
    {
        Line line;
        QVERIFY(line.bus.isValid());
        auto demo = demo22();
        QVERIFY(demo->connect(false));
        // The demo loops are set to 255 like the simulators, so mode 0 is a change on every
        // target; the check on loop 1 shows the store took effect.
        for (int loop : {0, 1}) {
            ds::PGParams p;
            DemoData::copyLoopParams(demo.get(), loop, p);
            p.m_mode.m_on = 255;
            DemoData::storeLoopParams(demo.get(), loop, 1, &p);
        }
        QCOMPARE(demoMode(demo.get(), 1), 255);
        *line.failB = true;

        // Loop kind 1 (hot water) for all three; the simulators are not connected yet, so the
        // confirmation says their loop will be found on connecting.
        GroupOperationDlg dlg(GroupOperation::findByType(1), 1, {line.da.get(), line.db.get(), demo.get()});
        auto *box = qobject_cast<ModeGB *>(dlg.box());
        box->modeCombo()->setCurrentData(0);
        dlg.show();

        Answers answers;
        // Yes to the confirmation and to two repeats. The hook clears failB only at the third
        // question, so Б fails both the first pass and the first repeat, and the last pass ends in
        // the information box.
        answers.questionAnswers = {true, true, true};
        answers.atQuestion = [&](int n) {
            if (n == 0) // the confirmation: nothing touched yet
                QVERIFY(line.a->requests().isEmpty() && line.b->requests().isEmpty());
            if (n == 2) // the second repeat: Б takes it now
                *line.failB = false;
        };
        dlg.onOk();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(answers.kinds(), QStringList({"question", "question", "question", "info"}));

        const QString confirm = answers.requests[0].text;
        QCOMPARE(answers.requests[0].title, QStringLiteral("Подтверждение"));
        QCOMPARE(answers.requests[0].current, 1); // "Нет" is the default
        // The unconnected simulators are listed by name only; the demo device is identified, so
        // its model and loops are shown.
        QCOMPARE(confirm, QStringLiteral("Групповая операция \"Режим\" запишет изменения в следующие устройства:\n\n"
                                         "\"Котельная А\" - контур ГВС будет определён при подключении\n"
                                         "\"Котельная Б\" - контур ГВС будет определён при подключении\n"
                                         "\"Демо\" (Tavro-210) - контуры 1, 2 (ГВС)\n\nПродолжить?"));
        const QString repeat = QStringLiteral("Не удалось сохранить изменения для следующих устройств:\n\n"
                                              "\"Котельная Б\" - Не удалось сохранить изменения\n\n\n"
                                              "Желаете ли повторить для них операцию?");
        // The same text at both repeats shows that each repeat listed only Б.
        QCOMPARE(answers.requests[1].text, repeat);
        QCOMPARE(answers.requests[2].text, repeat);
        QCOMPARE(answers.requests[1].current, 1);
        QCOMPARE(answers.requests[3].title, QStringLiteral("Информация"));
        QCOMPARE(answers.requests[3].text, QStringLiteral("Все изменения успешно сохранены"));

        // Only the mode word of each loop, once per device: А in the first
        // pass only, Б when it finally took it.
        const QList<QPair<int, QVector<quint16>>> expected{{reg(3, 0), {0}}, {reg(3, 1), {0}}};
        // Б's list equals A's, so its refused passes left no entry in writes().
        QCOMPARE(writes(*line.a), expected);
        QCOMPARE(writes(*line.b), expected);
        for (int loop : {0, 1}) {
            // Б's register image holds 0 for both loops, and the demo device took 0 in both loops
            // too.
            QCOMPARE(SimLoopImage::mb(*line.b, 210, 3, loop, 1), QVector<quint16>{0});
            QCOMPARE(demoMode(demo.get(), loop), 0);
        }
        // Devices the operation connected are left connected afterwards.
        QVERIFY(line.da->isOK() && line.db->isOK());
        QVERIFY(dlg.isDone(line.db.get()));
        // Б's failures went to the line's log, not into boxes.
        QFile log(PortLog(line.bus.path()).filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The port log is decoded as Windows-1251 so the Cyrillic device name can be matched.
        const QString logText = QTextCodec::codecForName("Windows-1251")->toUnicode(log.readAll());
        QVERIFY(logText.contains(QStringLiteral("(\"Котельная Б\", thread=")));
        demo->disconnect();
    }

    // Devices that cannot take the operation are listed in list order with
    // their reasons; the others are written all the same.
    void failuresListedWithReasons()
    {
        Line line;
        // A line that cannot be opened: the connection fails at once.
        std::unique_ptr<QDevice> ghost(QDevice::createDevice(ConnectOptions(m_dir->filePath("no-such-tty")),
                                                             dev::Modbus, DevAddress(true, 9)));
        ghost->setName(QStringLiteral("Нет ответа"));
        ghost->setSerialSettings(SerialSettings::withRate(19200));
        // The heating demo (program 11) has no hot-water loop and the Mirel drive is refused on
        // its model; both are known before connecting, so the confirmation lists them apart.
        std::unique_ptr<QDevice> heating(QDevice::createDemoDevice(tv(210, 8, 11)));
        heating->setName(QStringLiteral("Отопление"));
        QVERIFY(heating->connect(false));
        std::unique_ptr<QDevice> drive(QDevice::createDemoDevice(DevInfo(M, 225, 6, 99, false)));
        drive->setName(QStringLiteral("Привод"));

        GroupOperationDlg dlg(GroupOperation::findByType(1), 1,
                              {ghost.get(), heating.get(), line.da.get(), drive.get()});
        qobject_cast<ModeGB *>(dlg.box())->modeCombo()->setCurrentData(0);
        Answers answers;
        // Yes to the confirmation, No to the repeat, so the dialog stops after one pass.
        answers.questionAnswers = {true, false};
        dlg.onOk();
        QCOMPARE(answers.kinds(), QStringList({"question", "question"}));
        QVERIFY(answers.requests[0].text.contains(QStringLiteral("Не будут изменены следующие устройства:\n\n"
                                                                 "\"Отопление\" (Tavro-210) - Отсутствует контур ГВС\n"
                                                                 "\"Привод\" (Mirel-225) - Недопустимая модель устройства\n")));
        // The repeat list keeps the order of the device list and mixes the connection failure with
        // the refusals known beforehand, giving names without models.
        QCOMPARE(answers.requests[1].text,
                 QStringLiteral("Не удалось сохранить изменения для следующих устройств:\n\n"
                                "\"Нет ответа\" - Не удалось соединиться с устройством\n"
                                "\"Отопление\" - Отсутствует контур ГВС\n"
                                "\"Привод\" - Недопустимая модель устройства\n\n\n"
                                "Желаете ли повторить для них операцию?"));
        QCOMPARE(dlg.deviceResult(ghost.get()).code, int(GroupOperationDlg::ConnectFailed));
        QVERIFY(dlg.isDone(line.da.get()));
        // Two writes: A's mode word in each of its two hot-water loops.
        QCOMPARE(writes(*line.a).size(), 2);
        QVERIFY(ghost->isDisconnected());
        // Listed as refused when confirmed: not even connected.
        QVERIFY(drive->isDisconnected());
        // Only the heating demo was connected; the check keeps the cleanup right for either state.
        for (QDevice *d : {heating.get(), drive.get()}) {
            if (d->isOK())
                d->disconnect();
        }
    }

    // The confirmation lists apart what is known before connecting to be
    // refused, with the reason the operation itself would give; a device
    // never identified stays among the targets. Nothing refused at all: a
    // warning instead of the question, and the dialog stays open.
    void confirmationListing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("loopKind");
        QTest::addColumn<QList<Target>>("targets");
        QTest::addColumn<QString>("expected");
        const DevInfo none;
        const DevInfo drive(M, 225, 6, 99, false);
        // Тепло is known only by detection and Привод only by configuration; each side of a Target
        // is used when the other is absent.
        QTest::newRow("valve drive among heating")
            << 1 << 2 << QList<Target>{{"Тепло", none, tv(210, 8, 11)}, {"Привод", drive, none}}
            << QStringLiteral("Групповая операция \"Режим\" запишет изменения в следующие устройства:\n\n"
                              "\"Тепло\" (Tavro-210) - контуры 1, 2 (ОТП)\n\n"
                              "Не будут изменены следующие устройства:\n\n"
                              "\"Привод\" (Mirel-225) - Недопустимая модель устройства\n\nПродолжить?");
        // Новый has no info at all and stays a target; Малый is a Tavro 110 whose loop 2 is hot
        // water; Старый fails on firmware 2.
        QTest::newRow("firmware, missing loop, not identified")
            << 2 << 1
            << QList<Target>{{"Старый", tv(210, 2, 22), none}, {"Новый", none, none},
                             {"Отопление", none, tv(210, 8, 11)}, {"Малый", tv(110, 9, 20), none}}
            << QStringLiteral("Групповая операция \"Настройка\" запишет изменения в следующие устройства:\n\n"
                              "\"Новый\" - контур ГВС будет определён при подключении\n"
                              "\"Малый\" (Tavro-110) - контур 2 (ГВС)\n\n"
                              "Не будут изменены следующие устройства:\n\n"
                              "\"Старый\" (Tavro-210) - Недопустимая версия прошивки\n"
                              "\"Отопление\" (Tavro-210) - Отсутствует контур ГВС\n\nПродолжить?");
        // Смена's detected program 11 differs from its configured 22 and is refused with both loop
        // kinds; Два, a Tavro 110, does not exchange the pumps group.
        QTest::newRow("program changed, group not exchanged")
            << 5 << 1
            << QList<Target>{{"Смена", tv(210, 8, 22), tv(210, 8, 11)}, {"Два", none, tv(110, 9, 22)},
                             {"Демо", tv(210, 8, 22), none}}
            << QStringLiteral("Групповая операция \"Насосы\" запишет изменения в следующие устройства:\n\n"
                              "\"Демо\" (Tavro-210) - контуры 1, 2 (ГВС)\n\n"
                              "Не будут изменены следующие устройства:\n\n"
                              "\"Смена\" (Tavro-210) - Отсутствует контур ГВС. При подключении обнаружилось, "
                              "что изменилась программа устройства или подключено другое устройство "
                              "(было ГВС + ГВС, стало ОТП + ОТП)\n"
                              "\"Два\" (Tavro-110) - Группа параметров \"Насосы\" не поддерживается устройством\n"
                              "\nПродолжить?");
        // Every device is refused, so the text has no Продолжить? and the box is a warning instead
        // of a question.
        QTest::newRow("nothing to write")
            << 1 << 2 << QList<Target>{{"Привод", drive, none}, {"Старый", none, tv(210, 1, 11)}}
            << QStringLiteral("Групповая операция \"Режим\" не может быть выполнена ни для одного из устройств:\n\n"
                              "\"Привод\" (Mirel-225) - Недопустимая модель устройства\n"
                              "\"Старый\" (Tavro-210) - Недопустимая версия прошивки\n");
    }
    void confirmationListing()
    {
        QFETCH(int, type);
        QFETCH(int, loopKind);
        QFETCH(QList<Target>, targets);
        QFETCH(QString, expected);
        std::vector<std::unique_ptr<QDevice>> owned;
        QList<QDevice *> devices;
        for (const Target &t : targets) {
            // Plain QDevice objects that never connect; only their configured and detected info
            // drive the listing.
            owned.emplace_back(new QDevice);
            owned.back()->setName(t.name);
            owned.back()->setConfiguredInfo(t.configured);
            owned.back()->setDetectedInfo(t.detected);
            devices << owned.back().get();
        }
        GroupOperationDlg dlg(GroupOperation::findByType(type), loopKind, devices);
        Answers answers;
        // No to the confirmation; the warning row never uses the answer.
        answers.questionAnswers = {false};
        dlg.onOk();
        QCOMPARE(answers.requests.size(), 1);
        const bool any = expected.endsWith(QStringLiteral("Продолжить?"));
        QCOMPARE(answers.kinds(), QStringList{any ? "question" : "warning"});
        QCOMPARE(answers.requests[0].title, any ? QStringLiteral("Подтверждение") : QStringLiteral("Предупреждение"));
        QCOMPARE(answers.requests[0].text, expected);
        // Either way the dialog is not accepted and no device gets a result code.
        QCOMPARE(dlg.result(), 0);
        for (QDevice *d : devices)
            QCOMPARE(dlg.deviceResult(d).code, 0);
    }

    // Every operation with its template values on demo devices of both
    // models: each box given back by the target's own box, written and done;
    // only the pumps of a two-loop Tavro 110, which it does not exchange,
    // are refused.
    void everyOperationOnDemo_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("loopKind");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("refusal");
        // Each loop kind paired with its template program.
        const QList<QPair<int, int>> kinds{{1, 22}, {2, 11}, {5, 33}};
        for (const auto &k : kinds) {
            for (const GroupOperation &o : GroupOperation::list(k.first)) {
                for (int model : {210, 110}) {
                    // Only Насосы (type 5) on a Tavro 110 outside program 33 is refused, matching
                    // the Два row of confirmationListing.
                    const bool refused = model == 110 && o.type == 5 && k.second != 33;
                    QTest::addRow("%d %s, kind %d, %d", o.type, qPrintable(o.name), k.first, model)
                        << o.type << k.first << model << k.second
                        << (refused ? QStringLiteral("Группа параметров \"Насосы\" не поддерживается устройством")
                                    : QString());
                }
            }
        }
    }
    void everyOperationOnDemo()
    {
        QFETCH(int, type);
        QFETCH(int, loopKind);
        QFETCH(int, model);
        QFETCH(int, program);
        QFETCH(QString, refusal);
        // Firmware 8 for a Tavro 210 and firmware 9 for a Tavro 110.
        std::unique_ptr<QDevice> d(QDevice::createDemoDevice(tv(model, model == 210 ? 8 : 9, program)));
        d->setName(QStringLiteral("Демо"));
        GroupOperationDlg dlg(GroupOperation::findByType(type), loopKind, {d.get()});
        QVERIFY(dlg.box());
        Answers answers;
        // Yes to the confirmation and No to any repeat, so a failed device would not be retried.
        answers.questionAnswers = {true, false};
        dlg.onOk();
        if (refusal.isEmpty()) {
            QVERIFY(dlg.isDone(d.get()));
        } else {
            // Known before connecting: nothing to write, said at once.
            QCOMPARE(answers.kinds(), QStringList{"warning"});
            QVERIFY(answers.requests[0].text.endsWith(QStringLiteral(" - %1\n").arg(refusal)));
            QVERIFY(!dlg.isDone(d.get()));
        }
        d->disconnect();
    }

    // Refusals before any device is touched: the box refuses its value, or
    // the user answers No to the list of targets; the dialog stays open.
    void refusalTouchesNoDevice()
    {
        Line line;
        GroupOperationDlg dlg(GroupOperation::findByType(1), 1, {line.da.get(), line.db.get()});
        dlg.show();
        {
            ModalRecorder rec;
            // With no mode selected, onOk stops at the validation box and shows nothing else.
            qobject_cast<ModeGB *>(dlg.box())->modeCombo()->setCurrentIndex(-1);
            dlg.onOk();
            QCOMPARE(rec.requests.size(), 1);
            QCOMPARE(rec.lastTitle(), QStringLiteral("Валидация"));
            QCOMPARE(rec.lastText(), QStringLiteral("Необходимо выбрать значение"));
        }
        {
            ModalRecorder rec;
            qobject_cast<ModeGB *>(dlg.box())->modeCombo()->setCurrentData(0);
            // The recorder answers No to the confirmation question, the only box this onOk shows.
            rec.no();
            dlg.onOk();
            QCOMPARE(rec.requests.size(), 1);
            QCOMPARE(rec.requests[0].kind, ModalBoxes::Question);
        }
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        // Neither refusal connected a device or sent it a single frame.
        QVERIFY(line.da->isDisconnected() && line.db->isDisconnected());
        QVERIFY(line.a->requests().isEmpty() && line.b->requests().isEmpty());
    }

    // The template's range is the Tavro 210's (period from 8 s); a Tavro 110
    // with firmware 4 takes 16 s at least: it is skipped and reported, the
    // Tavro 210 beside it is written.
    void targetOwnRangeRefuses()
    {
        MbSimBus bus;
        MbSimDevice &a = bus.addDevice(1, 210, 10, 22);
        MbSimDevice &c = bus.addDevice(3, 110, 4, 20);
        fillRegisters(a);
        fillRegisters(c);
        std::unique_ptr<QDevice> da(QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 1)));
        std::unique_ptr<QDevice> dc(QDevice::createDevice(ConnectOptions(bus.path()), dev::Modbus, DevAddress(true, 3)));
        da->setName(QStringLiteral("А"));
        dc->setName(QStringLiteral("В"));
        for (QDevice *d : {da.get(), dc.get()}) {
            d->setSerialSettings(SerialSettings::withRate(19200));
            // Both are connected first so their info is detected; the logs are then cleared so
            // writes() sees only the operation.
            QVERIFY(d->connect(false));
        }
        a.clearLog();
        c.clearLog();

        GroupOperationDlg dlg(GroupOperation::findByType(2), 1, {da.get(), dc.get()});
        // findChild returns the first QSmartSpinBox in the box; its minimum of 8 comes from the
        // Tavro 210 template.
        auto *period = dlg.box()->findChild<QSmartSpinBox *>();
        QVERIFY(period);
        QCOMPARE(period->minimum(), 8);
        // 10 is inside the template's range but below the Tavro 110's minimum of 16.
        period->setValue(10);
        Answers answers;
        answers.questionAnswers = {true, false};
        dlg.onOk();
        QCOMPARE(answers.kinds(), QStringList({"question", "question"}));
        // В is still confirmed as a target, since its own range is only applied when its values
        // are written.
        QVERIFY(answers.requests[0].text.contains(QStringLiteral("\"В\" (Tavro-110) - контур 2 (ГВС)\n")));
        QCOMPARE(answers.requests[1].text,
                 QStringLiteral("Не удалось сохранить изменения для следующих устройств:\n\n"
                                "\"В\" - Значения группы \"Настройка\" недопустимы для контура 2 устройства\n\n\n"
                                "Желаете ли повторить для них операцию?"));
        // The dialog is accepted after the declined repeat, with В left unwritten.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(writes(c).isEmpty());
        QVERIFY(!writes(a).isEmpty());
        // A's loop-1 parameter 20 reads back 10, the value set in the box.
        QCOMPARE(SimLoopImage::mb(a, 210, 20, 1, 1), QVector<quint16>{10});
        da->disconnect();
        dc->disconnect();
    }

    // A single-parameter operation writes its one variable to both loops
    // without reading them first.
    void singleParamWritesWithoutReading()
    {
        Line line;
        // Connected and its log cleared first, so requests() holds only the operation's frames.
        QVERIFY(line.da->connect(false));
        line.a->clearLog();
        GroupOperationDlg dlg(GroupOperation::findByType(13), 1, {line.da.get()});
        qobject_cast<SingleParamGB *>(dlg.box())->spinBox()->setValue(55);
        Answers answers;
        answers.questionAnswers = {true};
        dlg.onOk();
        QCOMPARE(answers.kinds(), QStringList({"question", "info"}));
        // Parameter 26 of each loop gets 55 in one write, and nothing else is written.
        const QList<QPair<int, QVector<quint16>>> expected{{reg(26, 0), {55}}, {reg(26, 1), {55}}};
        QCOMPARE(writes(*line.a), expected);
        // Byte 1 of a Modbus RTU frame is the function code, following the address byte.
        for (const QByteArray &frame : line.a->requests())
            QVERIFY2(frame.at(1) != 3, frame.toHex().constData()); // no holding-register read
    }

    void screenshot()
    {
        auto demo = demo22();
        // Each dialog is saved as an image under its own name, with the demo device as the only
        // target.
        GroupOperationDlg mode(GroupOperation::findByType(1), 2, {demo.get()});
        QVERIFY(saveScreenshot(&mode, QStringLiteral("groupoperation_mode_heating")));
        GroupOperationDlg adjustment(GroupOperation::findByType(2), 1, {demo.get()});
        QVERIFY(saveScreenshot(&adjustment, QStringLiteral("groupoperation_adjustment")));
        GroupOperationDlg water(GroupOperation::findByType(13), 1, {demo.get()});
        QVERIFY(saveScreenshot(&water, QStringLiteral("groupoperation_single")));
        GroupOperationDlg schedule(GroupOperation::findByType(4), 2, {demo.get()});
        QVERIFY(saveScreenshot(&schedule, QStringLiteral("groupoperation_schedule")));
        GroupOperationDlg chart(GroupOperation::findByType(8), 2, {demo.get()});
        QVERIFY(saveScreenshot(&chart, QStringLiteral("groupoperation_chart")));
        GroupOperationDlg pumps(GroupOperation::findByType(5), 1, {demo.get()});
        QVERIFY(saveScreenshot(&pumps, QStringLiteral("groupoperation_pumps")));
        SelectGroupOperationDlg select(1);
        QVERIFY(saveScreenshot(&select, QStringLiteral("groupoperation_select")));

        // The real confirmation box, a valve drive listed apart.
        std::unique_ptr<QDevice> heating(QDevice::createDemoDevice(tv(210, 8, 11)));
        heating->setName(QStringLiteral("Котельная на Лесной"));
        std::unique_ptr<QDevice> drive(QDevice::createDemoDevice(DevInfo(M, 225, 6, 99, false)));
        drive->setName(QStringLiteral("Привод теплового пункта"));
        GroupOperationDlg confirmation(GroupOperation::findByType(1), 2, {heating.get(), drive.get(), demo.get()});
        bool shot = false;
        // The confirmation box is modal, so a timer captures it after its loop starts, then
        // rejects it, which makes confirm() return false.
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shot = saveScreenshot(box, QStringLiteral("groupoperation_confirmation"));
            box->reject();
        });
        // shot stays false if no QMessageBox was the active modal widget when the timer fired.
        QVERIFY(!confirmation.confirm());
        QVERIFY(shot);
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestGroupOperation)
#include "tst_groupoperation.moc"
