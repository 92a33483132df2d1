/*
 * Runs the write-length test in order: canTest() checks the device, readRegisters() fills the
 * 20-word buffer from the loop block, and writeRegisters(n) sends the first n words back. test()
 * calls these in turn and stops at the first failure. Each write sends words from the buffer the
 * read filled, so readRegisters() must succeed before writeRegisters() is used.
 */
#include "tavroplus/connecttester.h"

#include "tavrocommon/device/devinfo.h"
#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/link/portlog.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/devquery.h"

#include "genTools/errorhandler.h"

namespace {

// The control period of a loop: the first register of the block.
const int kPeriodParam = 20;
// The loop index used both for the register binding and for the loop-kind check.
const int kLoop = 1;

void logLine(QDevice *d, const QString &text)
{
    if (PortLog *log = d->portLog())
        log->add(text);
}

} // namespace

bool ConnectTester::canTest() const
{
    if (!m_device || m_device->connectStatus() != QDevice::Connected)
        return false;
    const DevInfo info = m_device->info();
    if (!(info.isMirel(225) || info.isTavro(110) || info.isTavro(210)))
        return false;
    if (m_device->protocol() != dev::Modbus || m_device->isDemo())
        return false;
    const int kind = info.loops().circuitType(kLoop);
    return kind == LoopKind::HotWater || kind == LoopKind::Heating;
}

bool ConnectTester::readRegisters()
{
    // The buffer is zeroed first, so a failed read leaves 20 zeros rather than old values.
    m_registers = QVector<quint16>(blockSize, 0);
    DevQuery dq(m_device, QueryKind::Read, QStringLiteral("Тестирование соединения"));
    if (dq.query())
        dq->bind(0, kPeriodParam, kLoop, -1, false, &m_registers, blockSize);
    return dq.exec(true);
}

bool ConnectTester::writeRegisters(int n)
{
    GEH_ASSERT(n >= 1 && n <= blockSize && m_registers.size() == blockSize);
    if (n < 1 || n > m_registers.size())
        return false;
    // With n = 3, the period register and the two registers after it are sent.
    QVector<quint16> words = m_registers.mid(0, n);
    DevQuery dq(m_device, QueryKind::Write, QStringLiteral("Тестирование соединения, n=%1").arg(n));
    if (dq.query())
        dq->bind(0, kPeriodParam, kLoop, -1, false, &words, n);
    return dq.exec(true);
}

ConnectTester::Outcome ConnectTester::test()
{
    // Reset so that a repeated test does not keep the previous failure.
    m_failedAt = 0;
    if (!canTest()) {
        GEH_ASSERT(canTest());
        return NotRun;
    }
    // One read stage plus twenty write stages gives 21.
    MultiStageProgress progress(true, blockSize + 1, false);
    progress.nextStage(QStringLiteral("Чтение"));
    if (!readRegisters()) {
        progress.stop();
        return ReadFailed;
    }
    for (int n = 1; n <= blockSize; ++n) {
        progress.nextStage(QStringLiteral("Запись"));
        if (!writeRegisters(n)) {
            // Kept for failedAt(); for example it is 5 when the first four writes passed.
            m_failedAt = n;
            logLine(m_device, QStringLiteral("Fail at n=%1").arg(n));
            progress.stop();
            return WriteFailed;
        }
    }
    logLine(m_device, QStringLiteral("No fails occured"));
    progress.stop();
    return Passed;
}
