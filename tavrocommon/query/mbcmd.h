#ifndef TAVROCOMMON_MBCMD_H
#define TAVROCOMMON_MBCMD_H

class QueryItemData;
class MbAddressEntry;

// The Modbus function code of one request, with the properties that the
// frame builder and the reply check need. 0 is the invalid command.
class MbCmd {
public:
    enum Code {
        InvalidCmd = 0,
        ReadCoils = 1,
        ReadDiscrete = 2,
        ReadHolding = 3,
        ReadInput = 4,
        WriteCoil = 5,
        WriteSingle = 6,
        WriteMultiple = 16,
        Special = 120
    };
    enum Direction { Read = 0, Write = 1 };

    MbCmd(int code = InvalidCmd) : m_cmd(code) {}
    // Function code of a read or write of the data at the entry's register
    // kind: bit row 4/-, coil 1/5, input register 4/-, holding register 3 and
    // 6 for a single word or 16 for a vector.
    MbCmd(int direction, const QueryItemData &data, const MbAddressEntry &entry);

    int code() const { return m_cmd; }
    operator int() const { return m_cmd; }
    bool isValid() const { return m_cmd != InvalidCmd; }

    static bool isKnown(int code);
    bool requestHasRegCount() const;   // 1, 2, 3, 4, 16
    bool replyHasRegCount() const;     // 16
    bool requestHasByteCount() const;  // 16
    bool replyHasByteCount() const;    // 1, 2, 3, 4
    bool isBitAccess() const;          // 1, 2, 5
    bool isWrite() const;              // 5, 6, 16

private:
    int m_cmd;
};

#endif
