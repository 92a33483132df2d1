#ifndef TAVROPLUS_PAGES_PARAMSPAGE_H
#define TAVROPLUS_PAGES_PARAMSPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

class BaseParamWidget;
class QLabel;
class QPushButton;
class QSmartComboBox;
class QTabWidget;

// The loop parameters of a device: one tab per loop (and the relays of a
// Tavro 10), written with "Применить", read with "Обновить", and shown at
// factory values with " К заводским установкам ".
class ParamsPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    ParamsPage(QDevice *d, QWidget *parent);

    void load() override;

    QTabWidget *tabs() const { return m_tabs; }
    BaseParamWidget *tab(int i) const;
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QPushButton *factoryButton() const { return m_factoryButton; }
    QLabel *warningLabel() const { return m_warning; }
    bool isModified() const { return m_modified; }
    bool isBusy() const { return m_busy; }

    // "./paramshistory/<name>_<yyyy-dd-MM_hh-mm-ss>_<write|read>.xml" (kind 1
    // write, else read); creates the folder. The device name is reduced to a
    // safe file name and a taken name gets a numeric suffix.
    QString historyFileName(int kind) const;
    // Writes the history document; the file appears only when complete.
    bool saveHistory(const QString &path);
    // The device name with everything a file name must not hold replaced.
    static QString safeFileName(const QString &name);

public slots:
    void apply();
    void reset();
    void reload();
    void setModified(bool modified);
    void setModified();
    void updateControls();

private:
    void fillProgramCombo();
    void createTabs();
    // The page takes the size of the tab on show, not of its largest tab.
    void showCurrentTab();
    void clearTabs();
    // Runs one exchange command over every tab in order; false at the first
    // tab that fails.
    bool runOnTabs(bool write);
    void runCommand(bool write);

    QTabWidget *m_tabs;
    QSmartComboBox *m_programCombo;
    QLabel *m_warning = nullptr;
    QPushButton *m_applyButton;
    QPushButton *m_reloadButton;
    QPushButton *m_factoryButton;
    bool m_modified = false;
    // A command is running: the event loop keeps running during an exchange,
    // so a second command must not start inside the first.
    bool m_busy = false;
};

#endif
