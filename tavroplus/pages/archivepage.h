#ifndef TAVROPLUS_PAGES_ARCHIVEPAGE_H
#define TAVROPLUS_PAGES_ARCHIVEPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QSmartLineEdit;
class QToolBar;
class StateLog;

// The "Архив" page: reads the device's archive, saves it as an archive file
// in the chosen directory and opens that file in the archive viewer.
class ArchivePage : public DefaultHardJobPage {
    Q_OBJECT
public:
    // Starts a program detached with an argument list (no shell); false when
    // it could not be started.
    typedef std::function<bool(const QString &program, const QStringList &arguments)> Launcher;

    ArchivePage(QDevice *d, QWidget *parent);

    // The target directory with a trailing separator.
    QString dirWithSeparator() const;
    // The archive file written by the last read; empty when there is none.
    QString fileName() const { return m_fileName; }
    // The device name made fit to be part of a file name.
    static QString safeFileName(const QString &name);

    // Tests replace the start of the viewer; an empty launcher brings back
    // QProcess::startDetached.
    static void setLauncher(const Launcher &launcher);

    QPushButton *readButton() const { return m_readButton; }
    QAction *openAction() const { return m_openAction; }
    QToolBar *openBar() const { return m_openBar; }
    QLabel *resultText() const { return m_resultText; }

public slots:
    void read();
    void updateControls();
    void browse();
    void open();

private:
    // Writes the archive just read to path; when that cannot be written,
    // says which file and why and offers another place. The file written,
    // empty when the engineer gave the archive up.
    QString saveRead(const StateLog &log, const QString &path);

    bool m_reading = false;
    bool m_readDone = false;
    QString m_fileName;
    QSmartLineEdit *m_path;
    QPushButton *m_readButton;
    QProgressBar *m_progress;
    QLabel *m_resultIcon;
    QLabel *m_resultText;
    QToolBar *m_openBar;
    QAction *m_openAction = nullptr;
};

#endif
