#include "guiTools/filterbox.h"

#include "guiTools/smartsettings.h"

#include <QGridLayout>
#include <QPushButton>

#include <cstdio>

// ---------------------------------------------------------------- QFilterBox

QFilterBox::QFilterBox(const QString &title, QWidget *parent, const QString &name)
    : QFrame(parent), m_stdResetBtn(nullptr), m_stdApplyBtn(nullptr)
{
    QString group = name;
    if (group.isEmpty() && parent)
        group = QString::fromLatin1(parent->metaObject()->className());
    setObjectName(title + QLatin1Char(' ') + group);
    QGridLayout *g = new QGridLayout(this);
    // Width beyond what the controls need goes to the controls (the single
    // controls and both edits of a range), not to the gap before "по".
    g->setColumnStretch(2, 1);
    g->setColumnStretch(4, 1);
    setContentsMargins(0, 0, 0, 0);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

QFilterBox::~QFilterBox()
{
    // The item widgets are children of the box and still alive here.
    for (QFilterItem *item : qAsConst(m_items))
        item->saveState();
    qDeleteAll(m_items);
    m_items.clear();
}

QGridLayout *QFilterBox::grid() const
{
    return CAST<QGridLayout>(layout());
}

void QFilterBox::addResetButton()
{
    GEH_ASSERT(!m_stdResetBtn);
    QGridLayout *g = grid();
    m_stdResetBtn = new QPushButton(QStringLiteral("Сбросить"), this);
    if (g)
        g->addWidget(m_stdResetBtn, g->rowCount(), 3, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(m_stdResetBtn, &QPushButton::clicked, this, &QFilterBox::reset);
}

void QFilterBox::addButtons()
{
    GEH_ASSERT(!m_stdResetBtn && !m_stdApplyBtn);
    QGridLayout *g = grid();
    m_stdApplyBtn = new QPushButton(QStringLiteral("Применить"), this);
    // Nothing to apply until the user changes something.
    m_stdApplyBtn->setEnabled(false);
    m_stdResetBtn = new QPushButton(QStringLiteral("Сбросить"), this);
    if (g) {
        const int row = g->rowCount();
        g->addWidget(m_stdApplyBtn, row, 3, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(m_stdResetBtn, row, 4, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    QObject::connect(m_stdResetBtn, &QPushButton::clicked, this, &QFilterBox::reset);
    QObject::connect(m_stdApplyBtn, &QPushButton::clicked, this, &QFilterBox::apply);
}

void QFilterBox::connectItems(bool on)
{
    for (QFilterItem *item : qAsConst(m_items))
        item->connect(on);
}

void QFilterBox::reset()
{
    connectItems(false);
    for (QFilterItem *item : qAsConst(m_items))
        item->reset();
    connectItems(true);
    onFilterChanged();
}

void QFilterBox::restoreState()
{
    connectItems(false);
    for (QFilterItem *item : qAsConst(m_items))
        item->restoreState();
    connectItems(true);
    // What the box shows at start is what the list shows: the restored
    // state is applied at once, also when changes wait for "Применить".
    if (m_stdApplyBtn) {
        emit filterChanged();
        m_stdApplyBtn->setEnabled(false);
        return;
    }
    onFilterChanged();
}

void QFilterBox::apply()
{
    GEH_ASSERT(m_stdApplyBtn);
    emit filterChanged();
    if (m_stdApplyBtn)
        m_stdApplyBtn->setEnabled(false);
}

void QFilterBox::onFilterChanged()
{
    if (m_stdApplyBtn) {
        m_stdApplyBtn->setEnabled(true);
        return;
    }
    emit filterChanged();
}

// ---------------------------------------------------------------- QFilterItem

QFilterItem::QFilterItem(QFilterBox *box, const QString &caption) : QObject(nullptr), m_box(box)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    name.remove(QLatin1Char(':'));
    setObjectName(name);
    if (GEH_CHECK(box))
        box->m_items.append(this);
}

QFilterItem::~QFilterItem() = default;

int QFilterItem::newRow() const
{
    QGridLayout *g = m_box ? m_box->grid() : nullptr;
    return g ? g->rowCount() : 0;
}

void QFilterItem::setEnabled(bool on)
{
    for (QWidget *w : qAsConst(m_widgets))
        w->setEnabled(on);
}

void QFilterItem::setVisible(bool on)
{
    for (QWidget *w : qAsConst(m_widgets))
        w->setVisible(on);
}

bool QFilterItem::isVisible() const
{
    // Whether a widget would show with the box, so that the answer does not
    // depend on the box being on screen.
    int count = 0;
    for (QWidget *w : qAsConst(m_widgets))
        count += w->isVisibleTo(m_box) ? 1 : -1;
    return count > 0;
}

QString QFilterItem::settingsKey() const
{
    return QStringLiteral("FilterState/") + (m_box ? m_box->objectName() : QString()) + QLatin1Char('/') +
           objectName();
}

void QFilterItem::saveState()
{
    SmartSettings(SmartSettings::Global).setValue(settingsKey(), state());
}

void QFilterItem::restoreState()
{
    const QVariant v = SmartSettings(SmartSettings::Global).value(settingsKey(), QVariant());
    // Nothing stored yet (first start, new item): the item's own defaults,
    // as "Сбросить" gives them.
    if (!v.isValid()) {
        reset();
        return;
    }
    setState(v);
}

QVariant QFilterItem::state() const
{
    const QByteArray line =
        QByteArray("meta..=") + metaObject()->className() + QByteArray(" trash!!!\r\n");
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    GEH_PURE_VIRTUAL();
    return QVariant();
}

void QFilterItem::setState(const QVariant &)
{
    GEH_PURE_VIRTUAL();
}
