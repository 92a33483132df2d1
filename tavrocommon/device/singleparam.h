#ifndef TAVROCOMMON_SINGLEPARAM_H
#define TAVROCOMMON_SINGLEPARAM_H

#include "tavrocommon/device/paramsgroup.h"

namespace tavro {
// The content of a single parameter: a parameter id; this one means none.
const int ctUndefined = 0;
}

// One device variable of one loop, which a group operation writes to many
// devices: the parameter id (m_content) and its value.
class SingleParam : public ParamsGroup {
public:
    ParamsGroup *clone() const override;
    // Not supported: reported, nothing changes.
    void reset(int loopKind) override;
    // Exchanges exactly the one variable (parameter m_content, the loop
    // given); readed is not looked at. No demo branch: a demo device is
    // answered by the query.
    bool sync(QDevice *device, int write, int loop, const ParamsGroup *readed,
              QXmlStreamWriter *xml) override;

    int m_content = tavro::ctUndefined;
    qint16 m_value = 0;
};

#endif
