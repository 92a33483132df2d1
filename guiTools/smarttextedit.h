#ifndef GUITOOLS_SMARTTEXTEDIT_H
#define GUITOOLS_SMARTTEXTEDIT_H

#include <QTextEdit>

// Multi-line input that shows a grey italic hint in place of an empty content
// while it has no focus. The hint is rich text: markup in it takes effect.
class QSmartTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit QSmartTextEdit(QWidget *parent = nullptr);

    void setHint(const QString &text);
    QString hint() const { return m_hint; }
    bool isHintShown() const { return m_hintShown; }

    QString value() const;
    QString htmlValue() const;
    void setHtmlValue(const QString &html);
    void setPlainValue(const QString &text);

    bool checkValue();

    void showHint();
    void hideHint();
    void setHtmlSilently(const QString &html);

signals:
    void gotFocus();
    void leftFocus();

public slots:
    void onTextReallyChanged();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QString m_hint;
    bool m_hintShown;
};

#endif
