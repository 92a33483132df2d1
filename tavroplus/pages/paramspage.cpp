/*
 * Builds the parameters page of a device: a tab widget with one LoopParamWidget per defined loop
 * and a RelayWidget for model 10. Below it is a row with the read-only program name and the Apply,
 * Reload and factory buttons. Apply and Reload both go through runCommand, which takes the
 * hard-job lock and runs every tab in order; on success it writes an XML history file and clears
 * the modified flag. Tabs report edits through their modified signal, and updateControls
 * recomputes the button states from the busy, program, modified and tab-read flags after each
 * change.
 */
#include "tavroplus/pages/paramspage.h"

#include "genTools/safefilename.h"

#include "tavroplus/pages/loopparamwidget.h"
#include "tavroplus/pages/relaywidget.h"

#include "tavrocommon/device/programinfo.h"
#include "tavrocommon/device/qdevice.h"

#include "guiTools/smallclasses.h"

#include "guiTools/modalboxes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

ParamsPage::ParamsPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent)
{
    m_tabs = new QTabWidget(this);
    m_programCombo = new QSmartComboBox(this);
    const DevInfo info = d->info();
    // Only a device matched by isTavro(210, 1) gets the warning icon; for other devices m_warning
    // stays null, and the layout and warningLabel() see that.
    if (info.isTavro(210, 1)) {
        m_warning = new QLabel(this);
        m_warning->setPixmap(
            QPixmap(QStringLiteral(":warning.png")).scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_warning->setToolTip(QStringLiteral("Данное устройство имеет устаревшую прошивку, в результате чего "
                                             "некоторые параметры (отмеченные красным) недоступны для "
                                             "редактирования"));
    }
    m_applyButton = new QPushButton(QStringLiteral("Применить"), this);
    m_applyButton->setToolTip(QStringLiteral("Записать параметры в прибор"));
    m_reloadButton = new QPushButton(QStringLiteral("Обновить"), this);
    m_reloadButton->setToolTip(QStringLiteral("Перечитать параметры из прибора"));
    m_factoryButton = new QPushButton(QStringLiteral(" К заводским установкам "), this);
    m_factoryButton->setToolTip(
        QStringLiteral("Вывести на экран заводские установки\n(в прибор ничего не записывается)"));

    auto *layout = new QVBoxLayout(this);
    // Narrow margins: the loop tabs need every pixel of a laptop screen.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Программа:"), this));
    row->addWidget(m_programCombo);
    if (m_warning)
        row->addWidget(m_warning);
    row->addStretch();
    row->addWidget(m_applyButton);
    row->addWidget(m_reloadButton);
    row->addWidget(m_factoryButton);
    layout->addLayout(row);

    // Order matters: updateControls reads the tabs, so they must exist first.
    fillProgramCombo();
    createTabs();
    updateControls();

    connect(m_tabs, &QTabWidget::currentChanged, this, &ParamsPage::showCurrentTab);
    connect(m_applyButton, &QPushButton::clicked, this, &ParamsPage::apply);
    connect(m_factoryButton, &QPushButton::clicked, this, &ParamsPage::reset);
    connect(m_reloadButton, &QPushButton::clicked, this, &ParamsPage::reload);
}

BaseParamWidget *ParamsPage::tab(int i) const
{
    return qobject_cast<BaseParamWidget *>(m_tabs->widget(i));
}

void ParamsPage::fillProgramCombo()
{
    // The combo holds the device's program as its single item and is disabled: the program is
    // shown here, not chosen.
    const ProgramInfo program = device()->info().loops();
    m_programCombo->addItem(program.programName(true), program.number);
    m_programCombo->setCurrentData(program.number);
    m_programCombo->setEnabled(false);
}

void ParamsPage::clearTabs()
{
    // The loop always takes index 0 as the list shrinks; each page is taken out of the tab widget
    // first, then deleted.
    while (m_tabs->count() > 0) {
        QWidget *w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete w;
    }
}

void ParamsPage::createTabs()
{
    clearTabs();
    const DevInfo info = device()->info();
    QList<BaseParamWidget *> tabs;
    // Loops 0 and 1 are checked; a loop of Undefined kind gets no tab, so a tab index need not
    // equal the loop number.
    for (int loop = 0; loop < 2; ++loop) {
        const int kind = info.loops().circuitType(loop);
        if (kind == LoopKind::Undefined)
            continue;
        auto *w = new LoopParamWidget(device(), loop, m_tabs);
        m_tabs->addTab(w, circuitName(kind, false));
        tabs << w;
    }
    if (info.model == 10) {
        auto *w = new RelayWidget(device(), m_tabs);
        m_tabs->addTab(w, QStringLiteral("Реле"));
        tabs << w;
    }
    // Connected only after every tab exists; each modified signal passes its flag to
    // setModified(bool).
    for (BaseParamWidget *w : qAsConst(tabs))
        connect(w, &BaseParamWidget::modified, this, qOverload<bool>(&ParamsPage::setModified));
    showCurrentTab();
}

void ParamsPage::showCurrentTab()
{
    // Only the current tab is told it is shown; updateGeometry then lets the layout re-query the
    // size of that tab.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (BaseParamWidget *w = tab(i))
            w->setShown(i == m_tabs->currentIndex());
    }
    m_tabs->updateGeometry();
}

void ParamsPage::load()
{
    // The page is marked loaded whatever the read gives, since runCommand reports no result.
    reload();
    setLoaded(true);
}

bool ParamsPage::runOnTabs(bool write)
{
    // Stops at the first failing tab, so later tabs are neither read nor written; on a write,
    // earlier tabs stay written.
    for (int i = 0; i < m_tabs->count(); ++i) {
        BaseParamWidget *w = tab(i);
        if (!(write ? w->apply() : w->reload()))
            return false;
    }
    return true;
}

void ParamsPage::apply()
{
    runCommand(true);
}

void ParamsPage::reload()
{
    runCommand(false);
}

// Apply (write) or Reload (read) over every tab as one hard job; a second
// command is refused while one runs. The history file is written only when
// every tab succeeded.
void ParamsPage::runCommand(bool write)
{
    // m_busy catches a second command from this page during the exchange; when the job lock on
    // m_job is not entered, the command is dropped without a message.
    if (m_busy)
        return;
    HardJobLocker job(m_job);
    if (!job.isEntered())
        return;
    m_busy = true;
    // All three buttons are disabled while the command runs.
    updateControls();
    const bool ok = runOnTabs(write);
    // Kind 1 names the file "write" and 0 "read"; a failed history save does not change ok.
    if (ok)
        saveHistory(historyFileName(write ? 1 : 0));
    m_busy = false;
    // A failed command keeps the modified flag, so Apply is still offered for another try.
    if (ok)
        m_modified = false;
    updateControls();
}

void ParamsPage::reset()
{
    // Ignored while a command runs; each tab only refills its editors, and the device is written
    // only by a later Apply.
    if (m_busy)
        return;
    for (int i = 0; i < m_tabs->count(); ++i)
        tab(i)->reset();
}

void ParamsPage::setModified(bool modified)
{
    m_modified = modified;
    updateControls();
}

void ParamsPage::setModified()
{
    setModified(true);
}

void ParamsPage::updateControls()
{
    const bool program = device()->hasProgram();
    // A tab not read yet has no values to compare with: a write would send
    // every record with whatever the editors happen to show.
    bool allRead = m_tabs->count() > 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        allRead = allRead && tab(i)->wasSynced();
    // Apply needs all four conditions (idle, a program, an edit and every tab read); Reload and
    // the factory button need only idle and a program.
    m_applyButton->setEnabled(!m_busy && program && m_modified && allRead);
    m_reloadButton->setEnabled(!m_busy && program);
    m_factoryButton->setEnabled(!m_busy && program);
}

QString ParamsPage::safeFileName(const QString &name)
{
    return geh::safeFileName(name, QStringLiteral("_"));
}

QString ParamsPage::historyFileName(int kind) const
{
    // Relative to the working directory; mkpath also succeeds when the folder already exists.
    QDir().mkpath(QStringLiteral("paramshistory"));
    // The timestamp format puts the day before the month, giving for example
    // <name>_YYYY-DD-MM_hh-mm-ss_write.
    const QString base = QStringLiteral("./paramshistory/%1_%2_%3")
                             .arg(safeFileName(device()->name()),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-dd-MM_hh-mm-ss")),
                                  kind == 1 ? QStringLiteral("write") : QStringLiteral("read"));
    QString path = base + QStringLiteral(".xml");
    // Two commands in one second keep both files.
    for (int n = 1; QFile::exists(path); ++n)
        path = QStringLiteral("%1_%2.xml").arg(base).arg(n);
    return path;
}

bool ParamsPage::saveHistory(const QString &path)
{
    const QString failure = QStringLiteral("Не удалось сохранить в XML-файл параметры %1");
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or
    // cancelled save leaves no partial file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            failure.arg(QStringLiteral("устройства \"%1\"").arg(device()->name()))
                                + QStringLiteral("\n") + file.errorString());
        return false;
    }
    // Layout: config holds version, then device (type, modelNo, firmwareVersion, program with its
    // name as attribute and number as text, caption), then parameters and loops with one loop
    // element per tab.
    const DevInfo info = device()->info();
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("config"));
    xml.writeTextElement(QStringLiteral("version"), QStringLiteral("0.1"));
    xml.writeStartElement(QStringLiteral("device"));
    // Every family other than Tavro is written as Mirel.
    xml.writeTextElement(QStringLiteral("type"),
                         info.family == DevInfo::Tavro ? QStringLiteral("Tavro") : QStringLiteral("Mirel"));
    xml.writeTextElement(QStringLiteral("modelNo"), QString::number(info.model));
    xml.writeTextElement(QStringLiteral("firmwareVersion"), QString::number(info.firmware));
    xml.writeStartElement(QStringLiteral("program"));
    xml.writeAttribute(QStringLiteral("name"), info.loops().programName(true));
    xml.writeCharacters(QString::number(info.loops().number));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("caption"), device()->name());
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("parameters"));
    xml.writeStartElement(QStringLiteral("loops"));
    for (int i = 0; i < m_tabs->count(); ++i) {
        BaseParamWidget *w = tab(i);
        xml.writeStartElement(QStringLiteral("loop"));
        xml.writeAttribute(QStringLiteral("name"), w->caption(false));
        if (!w->saveToXml(&xml)) {
            // No half document: the file is not stored at all.
            file.cancelWriting();
            return false;
        }
        xml.writeEndElement();
    }
    // writeEndDocument also closes the loops, parameters and config elements that are still open.
    xml.writeEndDocument();
    // A stream error and a failed commit end in the same warning, with the file's error text
    // appended.
    if (xml.hasError() || !file.commit()) {
        ModalBoxes::warning(nullptr, QStringLiteral("Предупреждение"),
                            failure.arg(QStringLiteral("устройства \"%1\"").arg(device()->name()))
                                + QStringLiteral("\n") + file.errorString());
        return false;
    }
    return true;
}
