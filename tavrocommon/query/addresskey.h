#ifndef TAVROCOMMON_ADDRESSKEY_H
#define TAVROCOMMON_ADDRESSKEY_H

#include <QString>

// Key of one device variable in the address registry: the protocol, the
// parameter id, the regulation loop (-1: any loop) and the device model code
// (-1: any model), and whether it names the twin copy of a variable that the
// controller keeps at a second address.
class AddressKey {
public:
    AddressKey() = default;
    AddressKey(int protocol, int paramId, int loop = -1, int model = -1, bool dup = false)
        : m_protocol(protocol), m_paramId(paramId), m_loop(loop), m_model(model), m_dup(dup) {}

    int protocol() const { return m_protocol; }
    int paramId() const { return m_paramId; }
    int loop() const { return m_loop; }
    int model() const { return m_model; }

    void setProtocol(int v) { m_protocol = v; }
    void setParamId(int v) { m_paramId = v; }
    void setLoop(int v) { m_loop = v; }
    void setModel(int v) { m_model = v; }
    void setDup(bool v) { m_dup = v; }

    // A key fit for a lookup: protocol and parameter set, a concrete model.
    bool isFulFilled() const { return m_protocol != 0 && m_paramId != 0 && m_model != -1; }
    bool isSource() const { return !m_dup; }
    bool isDup() const { return m_dup; }
    // The same key naming the twin entry (asserts that this one is a source key).
    AddressKey dup() const;

    // Registry order: parameter id, loop, protocol, model; a source key before its twin.
    bool operator<(const AddressKey &o) const;
    bool operator==(const AddressKey &o) const;
    bool operator!=(const AddressKey &o) const { return !(*this == o); }

    QString toString() const;

private:
    int m_protocol = 0;
    int m_paramId = 0;
    int m_loop = -1;
    int m_model = -1;
    bool m_dup = false;
};

#endif
