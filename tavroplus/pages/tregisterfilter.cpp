/*
 * Fills the registers page. getList builds one tRegister for each Modbus address entry except
 * flags and the archive register, binds all their values into one read query, and on success
 * stores the values read in m_remembered. Those stored values become the previous values of the
 * records built by the next call.
 */
#include "tavroplus/pages/tregisterfilter.h"

#include "tavroplus/pages/tregister.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/query/addressmap.h"
#include "tavrocommon/query/devprotocol.h"
#include "tavrocommon/query/devtypes.h"
#include "tavrocommon/query/modbusquery.h"

#include "genTools/errorhandler.h"

namespace {

const quint16 kArchiveRegister = 256;

} // namespace

tRegisterFilter::tRegisterFilter(QDevice *device) : m_dev(device)
{
    GEH_ASSERT(m_dev);
}

bool tRegisterFilter::getList(tBaseRecList &list)
{
    clearRecList(list);
    if (!m_dev)
        return false;
    MultiStageProgress progress(true, 1, false);
    progress.nextStage(QStringLiteral("Читаем регистры"));

    for (const AddressEntry *e : AddressMap::entriesOf(dev::Modbus)) {
        const MbAddressEntry *mb = dynamic_cast<const MbAddressEntry *>(e);
        if (!GEH_CHECK(mb))
            continue;
        // Bit flags and the register numbered kArchiveRegister are left out of both the list and
        // the query.
        if (mb->dataType() == AddressEntry::dtFlag || mb->reg() == kArchiveRegister)
            continue;
        list.append(new tRegister(*mb, m_remembered.value(mb->key())));
    }

    ModbusQuery q(m_dev, QueryKind::Read, QStringLiteral("Все регистры"));
    for (tBaseRec *rec : qAsConst(list)) {
        auto *r = static_cast<tRegister *>(rec);
        r->setValue(QVariant());
        q.bindVar(r->entry().key(), r->valuePtr());
    }
    q.exec(true);
    progress.stop();
    // After a failed query the list is emptied and m_remembered is kept, so the next successful
    // read still shows the last good values as previous.
    if (q.result() != dev::Done) {
        clearRecList(list);
        return false;
    }
    m_remembered.clear();
    for (tBaseRec *rec : qAsConst(list)) {
        auto *r = static_cast<tRegister *>(rec);
        // On a real device every bound value must have been filled; a demo device is exempt from
        // this check.
        if (!m_dev->isDemo())
            GEH_ASSERT(r->value().isValid());
        m_remembered.insert(r->entry().key(), r->value());
    }
    return true;
}
