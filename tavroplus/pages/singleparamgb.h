#ifndef TAVROPLUS_PAGES_SINGLEPARAMGB_H
#define TAVROPLUS_PAGES_SINGLEPARAMGB_H

#include "tavroplus/pages/basegb.h"

class QSmartSpinBox;

// "Параметр": one temperature variable that a group operation writes to
// many devices; fills a SingleParam.
class SingleParamGB : public BaseGB {
    Q_OBJECT
public:
    SingleParamGB(QWidget *parent, int content, const QString &caption, qint16 minimum, qint16 maximum,
                  qint16 value);

    // Not supported: reported, nothing changes.
    void loadFrom(const ParamsGroup *params) override;
    bool applyTo(ParamsGroup *params) override;

    QSmartSpinBox *spinBox() const { return m_spin; }

private:
    int m_content;
    QSmartSpinBox *m_spin;
};

#endif
