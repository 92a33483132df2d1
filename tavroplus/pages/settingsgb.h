#ifndef TAVROPLUS_PAGES_SETTINGSGB_H
#define TAVROPLUS_PAGES_SETTINGSGB_H

#include "tavrocommon/statelog/pgsettings.h"

#include <QGroupBox>

class HardJob;
class QPushButton;
class QSmartComboBox;
class QSmartSpinBox;

// The device's own communication and archive settings: network address,
// RS-485 speed, stop bits and archive interval. "Применить" sends only the
// settings that differ from the last read ones, one change at a time in the
// order address, speed, interval, stop bits, and stops at the first failure.
class SettingsGB : public QGroupBox {
    Q_OBJECT
public:
    SettingsGB(QDevice *d, HardJob &job, QWidget *parent);

    // The settings the editors show.
    PGSettings settings() const;
    void setSettings(const PGSettings &s);

    const PGSettings &lastRead() const { return m_read; }
    bool isModified() const { return m_modified; }
    // A read has succeeded since the box was built.
    bool wasRead() const { return m_wasRead; }

    QSmartSpinBox *mbAddressSpin() const { return m_mbAddress; }
    QSmartSpinBox *idHighSpin() const { return m_idHigh; }
    QSmartSpinBox *idLowSpin() const { return m_idLow; }
    QSmartComboBox *speedCombo() const { return m_speed; }
    QSmartSpinBox *stopBitsSpin() const { return m_stopBits; }
    QSmartSpinBox *intervalSpin() const { return m_interval; }
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QPushButton *factoryButton() const { return m_factoryButton; }

    // Every command does nothing while another exchange of the page runs:
    // the event loop keeps running during an exchange, and a second one
    // started inside it would wait for the line the first one holds.
public slots:
    void apply();
    void reset();
    void reload();
    void setModified(bool on);
    void setModified();

private:
    // Runs the changes that differ; false at the first failure (its text in
    // *failure). *lineChanged tells whether the address, speed or stop bits
    // the program reaches the device at have changed.
    bool applyChanges(const PGSettings &wanted, QString *failure, bool *lineChanged);
    void reportFailure(const QString &text);

    QDevice *m_device;
    HardJob &m_job;
    PGSettings m_read;
    QSmartSpinBox *m_mbAddress = nullptr;
    QSmartSpinBox *m_idHigh = nullptr;
    QSmartSpinBox *m_idLow = nullptr;
    QSmartComboBox *m_speed = nullptr;
    QSmartSpinBox *m_stopBits = nullptr;
    QSmartSpinBox *m_interval = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_reloadButton = nullptr;
    QPushButton *m_factoryButton = nullptr;
    bool m_modified = false;
    bool m_wasRead = false;
    // The interval as loaded and as its spin box showed it: a stored value
    // outside the spin box's range is kept unless the engineer edits it.
    quint16 m_loadedInterval = 0;
    int m_shownInterval = -1;
};

#endif
