#include "guiTools/smallclasses.h"

#include "genTools/errorhandler.h"
#include "guiTools/smartlineedit.h"
#include "guiTools/smartsettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>

// ---------------------------------------------------------------- QSmartComboBox

QSmartComboBox::QSmartComboBox(QWidget *parent, bool withCompleter) : QComboBox(parent), m_canInsert(false)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaxVisibleItems(30);
    setInsertPolicy(QComboBox::NoInsert);
    if (withCompleter)
        addCompleter();
}

void QSmartComboBox::addCompleter()
{
    GEH_ASSERT(!completer());
    setEditable(true);
    // The combo owns its completer: it must not outlive the model it reads.
    QCompleter *c = new QCompleter(model(), this);
    c->setFilterMode(Qt::MatchContains);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setMaxVisibleItems(30);
    setCompleter(c);
}

void QSmartComboBox::removeCompleter()
{
    QCompleter *c = completer();
    if (c)
        setCompleter(nullptr);
    setEditable(false);
    if (c && c->parent() == this)
        delete c;
    setCanInsert(false);
}

void QSmartComboBox::setCanInsert(bool on)
{
    m_canInsert = on;
    setInsertPolicy(on ? QComboBox::InsertAtBottom : QComboBox::NoInsert);
}

bool QSmartComboBox::canInsert() const
{
    return m_canInsert;
}

bool QSmartComboBox::isValidNewValue(const QString &text) const
{
    return !text.isEmpty();
}

bool QSmartComboBox::insertValue(const QString &text)
{
    addItem(text);
    setCurrentIndex(count() - 1);
    return true;
}

void QSmartComboBox::showWarning(const QString &text)
{
    showValidationWarning(this, text.isEmpty() ? QStringLiteral("Необходимо выбрать значение") : text);
}

bool QSmartComboBox::checkValue()
{
    const QString text = currentText();
    if (currentIndex() >= 0) {
        if (!completer())
            return true;
        if (text == itemText(currentIndex()))
            return true;
    }
    if (isValidNewValue(text) && m_canInsert) {
        if (insertValue(text))
            return true;
        showWarning(QStringLiteral("Не удалось занести новое значение"));
        return false;
    }
    showWarning(QString());
    return false;
}

void QSmartComboBox::setCurrentData(const QVariant &value, int role)
{
    setCurrentIndex(findData(value, role));
}

void QSmartComboBox::setAllowedValues(const QList<QVariant> &values, int role)
{
    if (m_allItems.isEmpty()) {
        for (int i = 0; i < count(); ++i)
            m_allItems.append(qMakePair(itemData(i, role), itemText(i)));
    }
    const QVariant curData = currentIndex() >= 0 ? itemData(currentIndex(), role) : QVariant();
    const QString curText = currentText();

    clear();
    int newCurrent = -1;
    for (const auto &item : qAsConst(m_allItems)) {
        if (!values.contains(item.first))
            continue;
        addItem(item.second, item.first);
        if (item.first == curData && item.second == curText)
            newCurrent = count() - 1;
    }
    setCurrentIndex(newCurrent);
    if (count() == 1)
        setCurrentIndex(0);
}

void QSmartComboBox::saveCurrentData(const QString &key)
{
    SmartSettings(SmartSettings::Global).setValue(key, currentData(Qt::UserRole));
}

void QSmartComboBox::restoreCurrentData(const QString &key, const QVariant &defaultValue)
{
    QVariant v = SmartSettings(SmartSettings::Global).value(key);
    if (v.isNull())
        v = defaultValue;
    setCurrentData(v);
}

// ---------------------------------------------------------------- QSmartListBox

QSmartListBox::QSmartListBox(QWidget *parent) : QListWidget(parent) {}

void QSmartListBox::addItem(const QString &text, const QVariant &data)
{
    QListWidget::addItem(text);
    m_data.insert(count() - 1, data);
}

QVariant QSmartListBox::currentData() const
{
    return m_data.value(currentRow());
}

void QSmartListBox::showWarning(const QString &text)
{
    showValidationWarning(this, text.isEmpty() ? QStringLiteral("Необходимо выбрать хотя бы одно значение") : text);
}

bool QSmartListBox::checkValue()
{
    if (currentRow() >= 0)
        return true;
    showWarning(QString());
    return false;
}

QSize QSmartListBox::sizeHint() const
{
    int visible = 0;
    for (int i = 0; i < count(); ++i) {
        if (!isRowHidden(i))
            ++visible;
    }
    if (visible == 0)
        return QListWidget::sizeHint();
    const int w = qMax(0, sizeHintForColumn(0)) + 4;
    const int h = sizeHintForRow(0) * visible + 4;
    return QSize(w, h);
}

void QSmartListBox::setBestHeight()
{
    const int h = sizeHint().height();
    setMinimumHeight(h);
    setMaximumHeight(h);
}

// ---------------------------------------------------------------- CheckListBox

CheckListBox::CheckListBox(QWidget *parent) : QSmartListBox(parent) {}

void CheckListBox::addCheckItems(const QStringList &texts, const QSet<int> &checked)
{
    addItems(texts);
    for (int r = 0; r < texts.size() && r < count(); ++r)
        item(r)->setCheckState(checked.contains(r) ? Qt::Checked : Qt::Unchecked);
}

QSet<int> CheckListBox::checkedRows() const
{
    QSet<int> rows;
    for (int r = 0; r < count(); ++r) {
        if (item(r)->checkState() == Qt::Checked)
            rows.insert(r);
    }
    return rows;
}

// ---------------------------------------------------------------- SmartTabWidget

SmartTabWidget::SmartTabWidget(QWidget *parent) : QTabWidget(parent) {}

void SmartTabWidget::setTabVisibility(QWidget *w, bool visible)
{
    const int index = indexOf(w);
    if (!visible) {
        if (index < 0)
            return;
        m_tabTitles.insert(w, tabText(index));
        removeTab(index);
        return;
    }
    if (index >= 0)
        return;
    GEH_ASSERT(m_tabTitles.contains(w));
    addTab(w, m_tabTitles.value(w, QStringLiteral("...")));
}

// ---------------------------------------------------------------- QSmartSpinBox

QSmartSpinBox::QSmartSpinBox(QWidget *parent, int minimum, int maximum) : QSpinBox(parent)
{
    setRange(minimum, maximum);
}

// ---------------------------------------------------------------- WaitCursor

WaitCursor::WaitCursor() : m_released(0)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (m_released)
        return;
    QApplication::restoreOverrideCursor();
    m_released = 1;
}
