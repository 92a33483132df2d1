/*
 * Chooses a Modbus function code from the direction and the entry's register kind, and answers
 * which count fields and payload a code's frame carries. Code 120 is known but has none of these
 * fields.
 */
#include "tavrocommon/query/mbcmd.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/query/mbaddressentry.h"
#include "tavrocommon/query/queryitemdata.h"

MbCmd::MbCmd(int p, const QueryItemData &data, const MbAddressEntry &entry) : m_cmd(InvalidCmd)
{
    GEH_ASSERT(p == Read || p == Write);
    // A direction that is neither gives no command rather than a write.
    switch (p == Read || p == Write ? entry.registerKind() : 0) {
    // Read-only kinds give a command only when reading; a write leaves InvalidCmd and trips the
    // assertion below.
    case 1:
    case 3:
        if (p == Read)
            m_cmd = ReadInput;
        break;
    case 2:
        m_cmd = p == Read ? ReadCoils : WriteCoil;
        break;
    // Only a data type of Word writes with 6; every other type, even a vector of one word, writes
    // with 16.
    case 4:
        if (p == Read)
            m_cmd = ReadHolding;
        else
            m_cmd = data.type() == QueryItemData::Word ? WriteSingle : WriteMultiple;
        break;
    default:
        break;
    }
    const int cmd = m_cmd;
    GEH_ASSERT(cmd != InvalidCmd);
}

bool MbCmd::isKnown(int c)
{
    switch (c) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 16: case 120:
        return true;
    default:
        return false;
    }
}

bool MbCmd::requestHasRegCount() const
{
    return (m_cmd >= 1 && m_cmd <= 4) || m_cmd == WriteMultiple;
}

bool MbCmd::replyHasRegCount() const { return m_cmd == WriteMultiple; }
bool MbCmd::requestHasByteCount() const { return m_cmd == WriteMultiple; }
bool MbCmd::replyHasByteCount() const { return m_cmd >= 1 && m_cmd <= 4; }
bool MbCmd::isBitAccess() const { return m_cmd == 1 || m_cmd == 2 || m_cmd == 5; }
bool MbCmd::isWrite() const { return m_cmd == 5 || m_cmd == 6 || m_cmd == WriteMultiple; }
