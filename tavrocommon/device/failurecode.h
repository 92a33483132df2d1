#ifndef TAVROCOMMON_FAILURECODE_H
#define TAVROCOMMON_FAILURECODE_H

#include <QtGlobal>

class DevInfo;
class LogMetaData;

// Failure flags, three 16-bit words.
#define MAX_FLAG_COUNT 48

// The failure flags of a device: flag i (0..47) is bit i % 16 of word i / 16.
class FailureCode {
public:
    FailureCode();
    FailureCode(quint16 w0, quint16 w1, quint16 w2);

    // Any flag set.
    bool hasAnyError() const;
    // This code has a flag that `read` lacks.
    bool hasUnreadError(const FailureCode &read) const;
    // All three words equal.
    bool sameFailureCode(const FailureCode &other) const;
    bool operator==(const FailureCode &other) const { return sameFailureCode(other); }
    bool operator!=(const FailureCode &other) const { return !sameFailureCode(other); }

    // The code with only flag i set (an empty code for a flag out of range).
    static FailureCode fromBitNo(int i);
    bool isBitSet(int i) const;

    // Mirel 235 reports battery supply in bit 0 of word 0: takes (clears) that
    // bit and tells whether it was set.
    bool takeIsBatterySupplyFlag235(const DevInfo &info);
    bool isBatteryDischarged(const DevInfo &info) const;
    bool isBatteryFailed(const DevInfo &info) const;

    // Flag i counts as set: it is set and all its failure texts are among the
    // texts of this whole code (failurelists.cpp).
    bool isSetBitNo(int i, const LogMetaData &header, bool archive) const;

    quint16 words[3];
};

#endif
