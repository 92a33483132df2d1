#ifndef TAVROPLUS_PAGES_MIREL120BOX_H
#define TAVROPLUS_PAGES_MIREL120BOX_H

#include <QGroupBox>
#include <QList>

class QLabel;
class StateSnapshot;

// "Текущие значения" of a Mirel 120 drive: valve state, set temperature and
// the controlled temperature with its deviation.
class Mirel120Box : public QGroupBox {
    Q_OBJECT
public:
    explicit Mirel120Box(QWidget *parent);

    void update(const StateSnapshot &s);

    QList<QLabel *> valueLabels() const { return {m_state, m_set, m_current}; }

private:
    QLabel *m_state;
    QLabel *m_set;
    QLabel *m_current;
};

#endif
