/*
 * Drives a Hayes-style modem through an inner serial port. open opens and sets up that port; dial
 * sends "ATE0V1", then the init commands, then up to three ATD attempts. The line counts as open
 * only in the Connected state. Every read is scanned for "NO CARRIER", even across two reads. On a
 * hit, breakLine closes the line and throws LineBroken, which protectedWrite, protectedReadAll,
 * dial and hangUp catch. Commands that carry a PIN or password are masked in the modem log. close
 * hangs up with "+++" and "ATH" before closing the serial port.
 */
#include "tavrocommon/link/mdmport.h"

#include "tavrocommon/link/multistageprogress.h"
#include "tavrocommon/link/serilo.h"

#include "genTools/errorhandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegExp>
#include <QThread>

namespace {

const QByteArray kNoCarrier("NO CARRIER");

QString simplifiedText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    // Bytes from the first NUL onward are dropped and whitespace is collapsed: "OK\0xx" gives
    // "OK".
    const int zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    return QString::fromUtf8(b).simplified();
}

// Commands that carry a secret that must never reach a log: the SIM PIN,
// and the passwords of changing a PIN and of a facility lock.
bool isSecret(const QByteArray &command)
{
    const QByteArray upper = command.toUpper();
    // The command is uppercased before the substring test, so "at+cpin=1234" counts as secret too.
    return upper.contains("+CPIN") || upper.contains("+CPWD") || upper.contains("+CLCK");
}

// Final result codes after which no other answer will come.
bool isFinalFailure(const QString &line)
{
    static const QStringList codes = {QStringLiteral("ERROR"), QStringLiteral("BUSY"),
                                      QStringLiteral("NO DIALTONE"), QStringLiteral("NO DIAL TONE"),
                                      QStringLiteral("NO ANSWER")};
    // Compared as whole lines after simplification: "NO  ANSWER" matches, "ERROR 3" does not.
    return codes.contains(line);
}

} // namespace

MdmPort::MdmPort(const ConnectOptions &options)
    : Port(options), m_mdmLog(options.comPortName), m_comPort(new Serilo(options))
{
    m_mdmLog.setModem(true);
}

MdmPort::~MdmPort()
{
    GEH_ASSERT(!isOpen());
    if (m_comPort->isOpen())
        m_comPort->close();
    delete m_comPort;
}

PortLog *MdmPort::log()
{
    return m_comPort->log();
}

bool MdmPort::isOpen() const
{
    // Dialing, HangingUp and Broken all count as not open.
    return m_state == Connected;
}

bool MdmPort::matches(const QByteArray &answer, const QString &pattern, const QByteArray &command)
{
    // The answer's lines; a modem with echo on repeats the command first.
    QStringList lines;
    for (const QByteArray &l : answer.split('\n')) {
        // Example: "ATE0V1\r\r\nOK\r\n" with command "ATE0V1" gives the lines "ATE0V1" and "OK";
        // the echo is dropped, and "OK" matches "(OK|CONNECT.*)".
        const QString s = simplifiedText(l.split('\r').join(' '));
        if (!s.isEmpty())
            lines.append(s);
    }
    const QString cmd = simplifiedText(command);
    if (!lines.isEmpty() && !cmd.isEmpty() && lines.first() == cmd)
        lines.removeFirst();
    QRegExp re(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    // The pattern must match all the lines joined: "RING" followed by "OK" gives "RING OK", which
    // fails the pattern "OK".
    return re.exactMatch(lines.join(QLatin1Char(' ')));
}

QByteArray MdmPort::masked(const QByteArray &command)
{
    if (!isSecret(command))
        return command;
    const int eq = command.indexOf('=');
    // Example: "AT+CPIN=1234" is shown as "AT+CPIN=****"; a secret command without '=' is shown
    // unchanged.
    return eq < 0 ? command : command.left(eq + 1) + "****";
}

QList<QByteArray> MdmPort::initCommands(const QString &initStr)
{
    QList<QByteArray> out;
    QByteArray text = initStr.toLocal8Bit();
    // Only "\n" and "\r\n" separate commands. Lines are not trimmed, so a line of spaces is still
    // sent.
    text.replace("\r\n", "\n");
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty())
            out.append(line);
    return out;
}

void MdmPort::breakLine(const QString &reason)
{
    // The state is set before close, so close skips hangUp (it hangs up only a Connected line) and
    // leaves the state Disconnected.
    m_state = Broken;
    m_mdmLog.add(QStringLiteral("Обнаружен разрыв связи (%1)").arg(reason));
    close();
    throw LineBroken;
}

QByteArray MdmPort::readAnswer()
{
    // When the inner port has closed, this port closes too and returns nothing, without throwing.
    if (!m_comPort->isOpen()) {
        close();
        return QByteArray();
    }
    const QByteArray data = m_comPort->protectedReadAll();
    // "NO CARRIER" may come alone or behind other bytes, and may be split
    // between two reads.
    const QByteArray seen = m_tail + data;
    // The last 9 bytes (one fewer than "NO CARRIER") are kept, so a split such as "NO CAR" then
    // "RIER" is still found.
    m_tail = seen.right(kNoCarrier.size() - 1);
    if (seen.contains(kNoCarrier)) {
        m_tail.clear();
        breakLine(QString::fromLatin1(kNoCarrier));
    }
    // Once Connected, device frames are not written to the modem log.
    if (!data.isEmpty() && m_state != Connected) {
        QByteArray shown = data;
        if (m_maskDigits) {
            // The echo of a command with a secret repeats the secret.
            for (char &c : shown)
                if (c >= '0' && c <= '9')
                    c = '*';
        }
        m_mdmLog.add(QStringLiteral(" принимаем: ") + QString::fromLocal8Bit(shown));
    }
    return data;
}

int MdmPort::rawWrite(const QByteArray &bytes)
{
    if (!m_comPort->isOpen()) {
        close();
        return 0;
    }
    const int n = m_comPort->protectedWrite(bytes);
    // A serial port that closes during the write counts as a broken line.
    if (!m_comPort->isOpen())
        breakLine(QStringLiteral("порт закрыт"));
    return n;
}

int MdmPort::protectedWrite(const QByteArray &v)
{
    try {
        return rawWrite(v);
    } catch (Exception) {
        // By now the port is closed and Disconnected; the caller sees 0 bytes written.
        return 0;
    }
}

QByteArray MdmPort::protectedReadAll()
{
    try {
        return readAnswer();
    } catch (Exception) {
        return QByteArray();
    }
}

bool MdmPort::sendCommand(const QByteArray &command, int timeoutMs, const QString &pattern)
{
    const bool secret = isSecret(command);
    m_comPort->setMaskDigits(secret);
    m_maskDigits = secret;
    // The guard clears the masking on every return, and also when LineBroken passes through.
    struct Unmask {
        MdmPort *m;
        ~Unmask()
        {
            m->m_comPort->setMaskDigits(false);
            m->m_maskDigits = false;
        }
    } unmask{this};

    const QString shown = QString::fromLocal8Bit(masked(command));
    // Pending bytes are read and dropped first, so an earlier answer is not taken for this one;
    // this also catches a waiting "NO CARRIER".
    readAnswer();
    // The "+++" escape must go without CR; every other command ends with CR.
    const QByteArray out = command == "+++" ? command : command + "\r";
    if (rawWrite(out) == 0) {
        m_mdmLog.add(QStringLiteral("Не удалось отправить команду ") + shown);
        return false;
    }
    m_mdmLog.add(QStringLiteral("отправляем: ") + shown);
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    bool ok = false;
    while (timer.elapsed() < timeoutMs) {
        m_comPort->waitForReadyRead(20);
        const QByteArray part = readAnswer();
        // The answer builds up across 20 ms polls, so a reply split between reads is matched as a
        // whole.
        answer += part;
        if (matches(answer, pattern, command)) {
            ok = true;
            break;
        }
        // A final failure code ends the wait: nothing else will come.
        const QByteArray last = answer.trimmed().split('\n').last();
        // Only the last line is checked, and only when new bytes arrived in this poll.
        if (!part.isEmpty() && isFinalFailure(simplifiedText(last)))
            break;
        // Runs events so the windows stay live through a dial wait of up to 30 s.
        QCoreApplication::processEvents();
    }
    if (!ok) {
        m_mdmLog.add(QStringLiteral("Не пришел ожидаемый ответ"));
        return false;
    }
    return true;
}

bool MdmPort::dial()
{
    MultiStageProgress progress(false, 1, false);
    // Points to this local progress only while dial runs, and is cleared on every exit.
    m_progress = &progress;
    progress.nextStage(QStringLiteral("Инициализация модема..."));
    QList<QByteArray> commands;
    // "ATE0V1" turns echo off and word result codes on, so the answers are codes such as "OK".
    commands << QByteArray("ATE0V1") << initCommands(m_options.line.initStr);
    m_mdmLog.add(QStringLiteral("Инициализация модема..."));
    try {
        for (const QByteArray &c : commands) {
            const QString shown = QString::fromLocal8Bit(masked(c));
            GEH_WARNING(QStringLiteral("-- Executing command ") + shown, QString());
            // Each command gets 5 s, and a CONNECT answer is accepted as well as OK.
            if (!sendCommand(c, 5000, QStringLiteral("(OK|CONNECT.*)"))) {
                m_mdmLog.addHex(QStringLiteral("Не удалось инициализировать модем"), QByteArray());
                m_progress = nullptr;
                GEH_WARNING(QStringLiteral("-- Command ") + shown + QStringLiteral(" was failed"), QString());
                return false;
            }
            GEH_WARNING(QStringLiteral("-- Command ") + shown + QStringLiteral(" was executed successfully"),
                        QString());
        }
        // Only a Csd line dials; other types end in Dialing and fail.
        if (m_options.line.type == CommSettings::Csd && m_state == Dialing) {
            const QByteArray dialCommand = "ATD" + m_options.line.number.toLocal8Bit();
            // Example: attempt 1 gets BUSY, attempt 2 gets "CONNECT 9600" and sets Connected, and
            // attempt 3 is skipped.
            for (int i = 1; i <= 3 && m_state == Dialing; ++i) {
                progress.nextStage(QStringLiteral("Набираем номер %1\n(попытка дозвона %2 из %3)")
                                       .arg(m_options.line.number)
                                       .arg(i)
                                       .arg(3));
                m_mdmLog.add(QStringLiteral("Попытка дозвона %1 из %2...").arg(i).arg(3));
                if (sendCommand(dialCommand, 30000, QStringLiteral("CONNECT.*"))) {
                    m_mdmLog.add(QStringLiteral("Соединение установлено"));
                    m_state = Connected;
                }
            }
        }
        if (m_state == Dialing)
            m_mdmLog.add(QStringLiteral("Дозвониться не удалось"));
    } catch (Exception) {
    }
    m_progress = nullptr;
    return m_state == Connected;
}

bool MdmPort::open(bool)
{
    GEH_ASSERT(m_state == Disconnected);
    GEH_ASSERT(!m_comPort->isOpen());
    m_tail.clear();
    if (!m_comPort->open(true)) {
        m_mdmLog.add(QStringLiteral("Не удалось открыть порт"));
        return false;
    }
    m_mdmLog.add(QStringLiteral("Открываем порт"));
    m_comPort->setReopenAllowed(false);
    if (!m_comPort->setup(m_options.line.serial)) {
        m_comPort->close();
        return false;
    }
    m_state = Dialing;
    // A dial failure is shown here; the state check below closes the port.
    if (!dial()) {
        GEH_SET_LAST_ERROR(QStringLiteral("Не удалось установить соединение через модем (порт %1)")
                               .arg(m_options.comPortName),
                           QString());
        GEH_SHOW_LAST_ERROR();
    }
    if (m_state != Connected) {
        // Does nothing after a LineBroken, where the state is already Disconnected; after a failed
        // dial it closes the serial port.
        close();
        return false;
    }
    return true;
}

bool MdmPort::hangUp()
{
    GEH_ASSERT(m_state == Connected);
    try {
        // HangingUp makes readAnswer log the modem's answers again, and a "NO CARRIER" throws into
        // the catch below.
        m_state = HangingUp;
        m_mdmLog.add(QStringLiteral("Переходим в режим AT-команд..."));
        protectedReadAll();
        // The modem needs a pause of silence before "+++" so that it takes the sequence as an
        // escape, not as data.
        QThread::msleep(2100);
        if (sendCommand("+++", 5000, QStringLiteral("OK"))) {
            QThread::msleep(100);
            m_mdmLog.add(QStringLiteral("Вешаем трубку..."));
            // Without an answer to ATH this returns false, still in HangingUp; close then sets
            // Disconnected and closes the port anyway.
            if (!sendCommand("ATH", 800, QStringLiteral("OK")))
                return false;
        }
    } catch (Exception) {
    }
    m_state = Disconnected;
    return true;
}

void MdmPort::close()
{
    if (m_state == Disconnected)
        return;
    // Hangs up only a Connected line whose serial port is still open.
    if (m_comPort->isOpen() && m_state == Connected)
        hangUp();
    m_mdmLog.add(QStringLiteral("Закрываем порт"));
    m_state = Disconnected;
    m_comPort->close();
}

bool MdmPort::waitForReadyRead(int ms)
{
    // Device reads wait only while the carrier holds.
    if (m_state != Connected || !m_comPort->isOpen())
        return false;
    return m_comPort->waitForReadyRead(ms);
}
