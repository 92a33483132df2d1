#ifndef TAVROPLUS_PAGES_POWERBOX_H
#define TAVROPLUS_PAGES_POWERBOX_H

#include <QGroupBox>

class QPushButton;
class StateSnapshot;

// "Питание" of a drive: the power-supply state as a picture, its text as
// the tool tip.
class PowerBox : public QGroupBox {
    Q_OBJECT
public:
    static const int IconSize = 128;

    explicit PowerBox(QWidget *parent);

    void update(const StateSnapshot &s);

    QPushButton *button() const { return m_button; }
    // Resource of the picture shown last (":power_N.png").
    QString iconName() const { return m_iconName; }

private:
    QPushButton *m_button;
    QString m_iconName;
};

#endif
