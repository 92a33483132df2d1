#ifndef TAVROPLUS_PAGES_MEMORYPAGE_H
#define TAVROPLUS_PAGES_MEMORYPAGE_H

#include "tavroplus/pages/defaulthardjobpage.h"

#include <QByteArray>

class MemDumpGrid;
class QLabel;
class QPushButton;
class QRadioButton;
class QSmartLineEdit;
class QSmartTextEdit;
class QTextEdit;

// "Память": the memories of an Orvex controller as a dump with the changed
// bytes marked and a byte search, and a console that sends one datagram
// typed in hexadecimal and shows the raw answer.
class MemoryPage : public DefaultHardJobPage {
    Q_OBJECT
public:
    MemoryPage(QDevice *d, QWidget *parent);

    // Reads the first dump.
    void load() override;

    // Two upper-case hexadecimal digits per byte, separated by blanks, a line
    // break after every 16th byte.
    static QString hexText(const QByteArray &bytes);

    MemDumpGrid *grid() const { return m_grid; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QRadioButton *hexButton() const { return m_hex; }
    QRadioButton *decButton() const { return m_dec; }
    QSmartLineEdit *searchEdit() const { return m_search; }
    QLabel *invalidLabel() const { return m_invalid; }
    QSmartTextEdit *queryEdit() const { return m_query; }
    QPushButton *sendButton() const { return m_send; }
    QTextEdit *answerView() const { return m_answer; }

public slots:
    void reload();
    void search();
    void changeFormat();
    void formatQuery();
    void sendQuery();

private:
    // The number typed, in the base; false when it does not parse.
    static bool parse(const QString &text, int base, qlonglong *value);

    MemDumpGrid *m_grid;
    QPushButton *m_reloadButton;
    QRadioButton *m_hex;
    QRadioButton *m_dec;
    QSmartLineEdit *m_search;
    QLabel *m_invalid;
    QSmartTextEdit *m_query;
    QPushButton *m_send;
    QTextEdit *m_answer;
};

#endif
