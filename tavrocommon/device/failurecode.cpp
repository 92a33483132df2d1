/*
 * Holds a device's failure flags as three 16-bit words, with flag numbers 0..47 mapped onto them.
 * It answers whether any flag is set, whether flags appear that another code lacks, and whether
 * one flag is set. Battery queries check the device description first and read fixed bits of word
 * 0 only for the listed Mirel drive models.
 */
#include "tavrocommon/device/failurecode.h"

#include "genTools/errorhandler.h"
#include "tavrocommon/device/devinfo.h"

#include <cstring>

namespace {

// Any number outside 0..47 is reported as a failed assertion at the caller's context and gives
// false.
bool checkFlagNo(const geh::ErrorContext &context, int i)
{
    if (i >= 0 && i < MAX_FLAG_COUNT)
        return true;
    geh::ErrorHandler::instance()->assertFailed(
        context, QStringLiteral("i < MAX_FLAG_COUNT\ni=%1").arg(i));
    return false;
}

// Battery flags of the drives that may have backup power: bit `bit` of word 0.
bool batteryBit(const FailureCode &code, const DevInfo &info, int bit, const geh::ErrorContext &context)
{
    if (!info.battery || !info.canHaveBattery())
        return false;
    if (info.isMirel(120) || info.isMirel(225) || info.isMirel(235) || info.isMirel(245))
        return (code.words[0] >> bit) & 1;
    // A model outside the four listed is reported as an assertion and counts as unset.
    geh::ErrorHandler::instance()->assertFailed(context, QStringLiteral("0"));
    return false;
}

} // namespace

FailureCode::FailureCode()
{
    words[0] = words[1] = words[2] = 0;
}

FailureCode::FailureCode(quint16 w0, quint16 w1, quint16 w2)
{
    words[0] = w0;
    words[1] = w1;
    words[2] = w2;
}

bool FailureCode::hasAnyError() const
{
    return words[0] || words[1] || words[2];
}

bool FailureCode::hasUnreadError(const FailureCode &read) const
{
    // For example, words[0] = 0x0005 against read.words[0] = 0x0001 leaves 0x0004, so flag 2 is
    // new and the result is true.
    for (int k = 0; k < 3; ++k)
        if (words[k] & ~read.words[k])
            return true;
    return false;
}

bool FailureCode::sameFailureCode(const FailureCode &other) const
{
    return std::memcmp(words, other.words, sizeof(words)) == 0;
}

FailureCode FailureCode::fromBitNo(int i)
{
    FailureCode code;
    // For example, i = 20 sets word 1 to 0x0010 (bit 4); an out-of-range i leaves all words zero.
    if (checkFlagNo(GEH_CONTEXT, i))
        code.words[i / 16] = quint16(1u << (i % 16));
    return code;
}

bool FailureCode::isBitSet(int i) const
{
    // Unlike fromBitNo, an out-of-range number is not reported; it just gives false.
    if (i < 0 || i >= MAX_FLAG_COUNT)
        return false;
    return (words[i / 16] >> (i % 16)) & 1;
}

bool FailureCode::takeIsBatterySupplyFlag235(const DevInfo &info)
{
    GEH_ASSERT(info.isMirel(235));
    const bool set = words[0] & 1;
    words[0] &= quint16(~1u);
    return set;
}

bool FailureCode::isBatteryDischarged(const DevInfo &info) const
{
    return batteryBit(*this, info, 8, GEH_CONTEXT);
}

bool FailureCode::isBatteryFailed(const DevInfo &info) const
{
    return batteryBit(*this, info, 15, GEH_CONTEXT);
}
