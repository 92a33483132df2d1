/*
 * Drives the archive page: read() takes the job lock, reads the device's archive into a StateLog
 * and hands it to saveRead, which writes a timestamped file or asks for another place.
 * updateControls turns m_reading, m_readDone and the file name into the state of the button,
 * progress bar, result line and open bar, so it runs before and after every read. The chosen
 * directory is kept in global settings; open() starts the archive viewer on the file through a
 * launcher that tests can replace.
 */
#include "tavroplus/pages/archivepage.h"

#include "genTools/safefilename.h"

#include "tavroplus/app.h"
#include "tavroplus/pages/createactiontoolbar.h"

#include "guiTools/modalboxes.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smartsettings.h"
#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/statelog/statelog.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char kDirKey[] = "Archive/Dir";

// A function-local static: empty until a test sets it, and then used in place of QProcess.
ArchivePage::Launcher &launcher()
{
    static ArchivePage::Launcher l;
    return l;
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    if (launcher())
        return launcher()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

} // namespace

void ArchivePage::setLauncher(const Launcher &l)
{
    launcher() = l;
}

ArchivePage::ArchivePage(QDevice *d, QWidget *parent)
    : DefaultHardJobPage(d, parent), m_path(new QSmartLineEdit(this)),
      m_readButton(new QPushButton(tr("Считать"), this)), m_progress(new QProgressBar(this)),
      m_resultIcon(new QLabel(this)), m_resultText(new QLabel(this)), m_openBar(nullptr)
{
    m_path->setReadOnly(true);
    // A range of 0 to 0 shows a busy bar with no percentage.
    m_progress->setRange(0, 0);
    m_resultText->setWordWrap(true);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(tr("Путь для сохранения файлов:"), this));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(createActionToolBar(this, QStringLiteral(":open.png"), tr("Выбрать каталог"),
                                           SLOT(browse()), nullptr, Qt::ToolButtonIconOnly));
    pathRow->addStretch();

    auto *resultRow = new QHBoxLayout;
    resultRow->addWidget(m_resultIcon);
    resultRow->addWidget(m_resultText, 1);
    resultRow->addStretch();

    // createActionToolBar sets m_openAction through the pointer passed, and the next lines use it.
    m_openBar = createActionToolBar(this, QStringLiteral(":arcapp.png"), QString(), SLOT(open()), &m_openAction,
                                    Qt::ToolButtonTextBesideIcon);
    m_openAction->setToolTip(tr("Открыть в программе \"Tavro-Архив\""));
    QFont bold = m_openAction->font();
    bold.setBold(true);
    m_openAction->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addWidget(m_readButton, 0, Qt::AlignLeft);
    layout->addWidget(m_progress);
    layout->addLayout(resultRow);
    layout->addWidget(m_openBar, 0, Qt::AlignLeft);
    layout->addStretch();

    // The default is an archive folder under the current directory, made here so that it exists
    // even before any setting names another.
    const QString defaultDir = QDir::current().absoluteFilePath(QStringLiteral("archive"));
    QDir::current().mkpath(QStringLiteral("archive"));
    m_path->setValue(SmartSettings(SmartSettings::Global).value(QString::fromLatin1(kDirKey), defaultDir).toString());

    connect(m_readButton, &QPushButton::clicked, this, &ArchivePage::read);
    updateControls();
    setLoaded(true);
}

QString ArchivePage::dirWithSeparator() const
{
    QString dir = m_path->value();
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

QString ArchivePage::safeFileName(const QString &name)
{
    return geh::safeFileName(name, tr("архив"));
}

void ArchivePage::read()
{
    // A second read while one is running returns at once, because the locker fails to enter m_job.
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    // Cleared first so that a failed read leaves no file name and updateControls shows the
    // failure.
    m_fileName.clear();
    m_reading = true;
    updateControls();

    StateLog log(StateLog::Archive);
    if (log.read(device(), false)) {
        // Directory, safe device name, a timestamp to the minute and the tarc2 extension; two
        // reads in the same minute get the same name.
        const QString name = QStringLiteral("%1%2_%3.%4")
                                 .arg(dirWithSeparator(), safeFileName(device()->name()),
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm")),
                                      QStringLiteral("tarc2"));
        m_fileName = saveRead(log, name);
    }
    // Set even after a failed read, so that the warning line is shown.
    m_readDone = true;
    m_reading = false;
    updateControls();
}

QString ArchivePage::saveRead(const StateLog &log, const QString &path)
{
    QString target = path;
    for (;;) {
        // Why the file cannot be made, asked before the archive is written.
        QString reason;
        {
            // The probe is opened and dropped without commit, so it only tests that the path can
            // be written, keeping the system's reason if not.
            QSaveFile probe(target);
            if (!probe.open(QIODevice::WriteOnly))
                reason = probe.errorString();
        }
        // When the save fails after a good probe, reason stays empty and the message names only
        // the file.
        if (reason.isEmpty() && log.saveToFile(target))
            return target;
        // A read of many minutes is not thrown away for a folder that cannot
        // be written: another place is offered until the engineer gives up.
        QString text = tr("Считанный архив не удалось записать в файл\n\"%1\"").arg(QDir::toNativeSeparators(target));
        if (!reason.isEmpty())
            text += QStringLiteral(":\n") + reason;
        text += tr("\n\nСохранить его в другом месте? Иначе считанный архив будет потерян.");
        // Any answer but the first button gives the archive up and returns an empty name.
        if (ModalBoxes::question(this, tr("Архив"), text, {tr("Да"), tr("Нет")}, 0) != 0)
            return QString();
        const QString chosen = ModalBoxes::saveFileName(this, tr("Сохранить архив"),
                                                        QDir::home().filePath(QFileInfo(target).fileName()),
                                                        tr("Архивы (*.tarc2)"), nullptr, QStringLiteral("tarc2"));
        // A cancelled file dialog keeps the old target, and the loop tries it again.
        if (!chosen.isEmpty())
            target = chosen;
    }
}

void ArchivePage::updateControls()
{
    const bool done = m_readDone && !m_reading;
    const bool ok = !m_fileName.isEmpty();
    m_readButton->setEnabled(!m_reading);
    m_progress->setVisible(m_reading);
    m_resultIcon->setVisible(done);
    m_resultText->setVisible(done);
    m_resultIcon->setPixmap(QPixmap(ok ? QStringLiteral(":ok.png") : QStringLiteral(":warning.png"))
                                .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_resultText->setText(
        ok ? tr("Операция успешно выполнена. (Для просмотра архива нажмите на кнопку с именем файла)")
           : tr("Сбой при чтении архива"));
    // The bar, not the action, is hidden: a tool bar whose only action was
    // hidden keeps the collapsed size once it is shown again.
    m_openAction->setText(m_fileName);
    m_openBar->setVisible(ok && done);
}

void ArchivePage::browse()
{
    const QString dir = ModalBoxes::directoryName(this, tr("Выбор каталога"), dirWithSeparator());
    if (dir.isEmpty())
        return;
    m_path->setValue(dir);
    SmartSettings(SmartSettings::Global).setValue(QString::fromLatin1(kDirKey), dir);
}

void ArchivePage::open()
{
    // Nothing to open until a read has saved a file.
    if (m_fileName.isEmpty())
        return;
    // The viewer beside the configurator, the path as one argument of its own.
    const QString program = App::archiveViewerPath();
    // The option and the path go as separate arguments, so spaces in the path need no quoting.
    if (!startDetached(program, {QStringLiteral("-i"), m_fileName}))
        ModalBoxes::warning(this, tr("Архив"),
                            tr("Не удалось запустить программу просмотра архивов '%1'.").arg(program));
}
