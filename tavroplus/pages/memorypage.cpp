/*
 * Builds the memory page: a dump grid with a reload button, a byte search in hex or decimal, and a
 * console that sends one datagram the user types and prints the answer. Both device accesses,
 * reload and sendQuery, run inside a HardJobLocker on m_job and return at once if a job is already
 * running. changeFormat rewrites the search text when the base changes, and search passes the
 * parsed value on to the grid's model. A demo device keeps the dump part but has the console
 * disabled.
 */
#include "tavroplus/pages/memorypage.h"

#include "tavroplus/pages/memdumpgrid.h"
#include "tavroplus/pages/memdumpmodel.h"

#include "tavrocommon/device/qdevice.h"
#include "tavrocommon/query/basequery.h"
#include "tavrocommon/query/ovxdatagram.h"

#include "guiTools/smallclasses.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smarttextedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// How long the console waits for the device's answer to a typed datagram.
const int AnswerTimeoutMs = 800;

} // namespace

MemoryPage::MemoryPage(QDevice *d, QWidget *parent) : DefaultHardJobPage(d, parent)
{
    m_grid = new MemDumpGrid(d->info(), this);
    m_reloadButton = new QPushButton(QStringLiteral("&Обновить"), this);
    m_hex = new QRadioButton(QStringLiteral("Шестнадцатеричное"), this);
    // Hex is the starting base; search and changeFormat read the base from this button alone.
    m_hex->setChecked(true);
    m_dec = new QRadioButton(QStringLiteral("Десятичное"), this);
    m_search = new QSmartLineEdit(this);
    m_search->setHint(QStringLiteral("Поиск"));
    // Hidden until search meets text it cannot parse.
    m_invalid = new QLabel(QStringLiteral("Некорректное значение"), this);
    m_invalid->setStyleSheet(QStringLiteral("color: red"));
    m_invalid->hide();
    m_query = new QSmartTextEdit(this);
    m_query->setHint(QStringLiteral("Введите текст запроса в шестнадцатеричном виде. Контрольная сумма и символ "
                                    "конца датаграммы (0x04), в случае их отсутствия, будут добавлены "
                                    "автоматически"));
    m_send = new QPushButton(QStringLiteral("&Выполнить"), this);
    m_answer = new QTextEdit(this);
    m_answer->setReadOnly(true);

    // A demo device has no line to send a datagram on.
    if (d->isDemo()) {
        m_query->setEnabled(false);
        m_send->setEnabled(false);
        m_answer->setEnabled(false);
    }

    auto *dumpBox = new QGroupBox(QStringLiteral("Текущее состояние"), this);
    auto *dumpLayout = new QHBoxLayout(dumpBox);
    dumpLayout->addWidget(m_grid, 1);
    m_search->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *side = new QVBoxLayout;
    side->addWidget(m_reloadButton);
    side->addWidget(m_hex);
    side->addWidget(m_dec);
    side->addWidget(m_search);
    side->addWidget(m_invalid);
    side->addStretch();
    dumpLayout->addLayout(side);

    auto *queryBox = new QGroupBox(QStringLiteral("Запрос"), this);
    auto *queryLayout = new QGridLayout(queryBox);
    queryLayout->addWidget(m_query, 0, 0);
    queryLayout->addWidget(m_send, 1, 0);
    queryLayout->addWidget(m_answer, 2, 0);
    // A stretch row under the answer keeps the three widgets at the top of the box.
    queryLayout->setRowStretch(3, 100);

    auto *layout = new QHBoxLayout(this);
    // The dump gets twice the share of spare width that the query box gets.
    layout->addWidget(dumpBox, 2);
    layout->addWidget(queryBox, 1);

    connect(m_reloadButton, &QPushButton::clicked, this, &MemoryPage::reload);
    // Every edit runs the search again, so the highlight follows the typed text.
    connect(m_search, &QLineEdit::textChanged, this, &MemoryPage::search);
    // Only the hex button is connected: the two buttons share a parent and are exclusive, so its
    // toggled signal fires on every switch in either direction.
    connect(m_hex, &QRadioButton::toggled, this, &MemoryPage::changeFormat);
    connect(m_query, &QSmartTextEdit::leftFocus, this, &MemoryPage::formatQuery);
    connect(m_send, &QPushButton::clicked, this, &MemoryPage::sendQuery);
}

void MemoryPage::load()
{
    reload();
    setLoaded(true);
}

void MemoryPage::reload()
{
    // The event loop runs during the read: a command started inside it would
    // wait for the line the read holds.
    if (m_job.jobsCount() > 0)
        return;
    // If the locker was not entered, the page returns without reading.
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    // The grid's spans and section sizes are set again before each read.
    m_grid->setupSpans();
    m_grid->dumpModel()->reload(device());
}

bool MemoryPage::parse(const QString &text, int base, qlonglong *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok, base);
    return ok;
}

void MemoryPage::search()
{
    const int base = m_hex->isChecked() ? 16 : 10;
    const QString text = m_search->value();
    qlonglong v = 0;
    const bool ok = parse(text, base, &v);
    // The warning shows only for non-empty text that fails to parse; an empty edit simply turns
    // the search off.
    m_invalid->setVisible(!text.isEmpty() && !ok);
    // Only the low byte is searched: hex 1FF becomes FF, which is 255.
    m_grid->setSearch(ok, uchar(v & 0xFF));
}

void MemoryPage::changeFormat()
{
    // The button was toggled already: the old base is the other one.
    const int newBase = m_hex->isChecked() ? 16 : 10;
    // There are only two bases, so the one not checked now is the one the text was typed in.
    const int oldBase = newBase == 16 ? 10 : 16;
    qlonglong v = 0;
    // Text that does not parse in the old base is left as it is.
    if (!parse(m_search->value(), oldBase, &v))
        return;
    // Switching to hex turns decimal 200 into C8; only the low byte is kept, the same byte search
    // uses.
    m_search->setValue(QString::number(v & 0xFF, newBase).toUpper());
}

QString MemoryPage::hexText(const QByteArray &bytes)
{
    QString r;
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            r += QLatin1Char(' ');
            // The blank comes before the break, so every full line ends in a blank; 17 bytes give
            // 16 pairs, a blank, a line break and then the 17th pair.
            if (i % 16 == 0)
                r += QStringLiteral("\r\n");
        }
        r += QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return r;
}

void MemoryPage::formatQuery()
{
    // fromHex skips characters that are not hex digits, so whatever was typed is rewritten as
    // spaced upper-case pairs.
    m_query->setPlainValue(hexText(QByteArray::fromHex(m_query->value().toLatin1())));
}

void MemoryPage::sendQuery()
{
    QByteArray bytes = QByteArray::fromHex(m_query->value().toLatin1());
    // Nothing is sent for empty input, on a demo device or while another job is running.
    if (bytes.isEmpty() || device()->isDemo() || m_job.jobsCount() > 0)
        return;
    // The exchange blocks the window for up to the answer's time-out.
    WaitCursor wait;
    HardJobLocker locker(m_job);
    if (!locker.isEntered())
        return;
    QueryKind kind = QueryKind::Read;
    QString message;
    QByteArray answer;
    // The bytes are completed first and are sent only when completion succeeds; otherwise message
    // carries the text shown below.
    bool ok = completeUserDatagram(bytes, kind, message);
    if (ok)
        ok = sendUserDatagram(device(), AnswerTimeoutMs, bytes, answer, message);
    // The edit shows the datagram as it stands after completion, even when the exchange fails.
    m_query->setPlainValue(hexText(bytes));
    m_answer->clear();
    if (ok)
        m_answer->setPlainText(hexText(answer));
    else
        m_answer->setHtml(QStringLiteral("<i><b>%1</b></i>").arg(message.toHtmlEscaped()));
}
