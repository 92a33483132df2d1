#ifndef TAVROCOMMON_NQUEUE_H
#define TAVROCOMMON_NQUEUE_H

#include "genTools/errorhandler.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// Reports a violated precondition with its text as the queue names it.
#define NQUEUE_FAILED(text) geh::ErrorHandler::instance()->assertFailed(GEH_CONTEXT, QStringLiteral(text))

// Heap storage of n constructed elements: what a queue's slots live in. It
// can also take elements that a reader constructed in place (adopt), for
// example from several threads at once.
template <class T>
class NQueueSlots {
public:
    NQueueSlots() = default;
    NQueueSlots(size_t n, const T &fill) : m_items(allocate(n)), m_size(n), m_room(n)
    {
        std::uninitialized_fill_n(m_items, n, fill);
    }
    NQueueSlots(const NQueueSlots &other) : m_items(allocate(other.m_size)), m_size(other.m_size), m_room(m_size)
    {
        std::uninitialized_copy_n(other.m_items, m_size, m_items);
    }
    NQueueSlots(NQueueSlots &&other) noexcept { swap(other); }
    NQueueSlots &operator=(NQueueSlots other) noexcept
    {
        swap(other);
        return *this;
    }
    ~NQueueSlots()
    {
        std::destroy_n(m_items, m_size);
        deallocate(m_items, m_room);
    }

    // Room for n elements, none constructed, and giving it back.
    static T *allocate(size_t n) { return n ? std::allocator<T>().allocate(n) : nullptr; }
    static void deallocate(T *items, size_t n)
    {
        if (items)
            std::allocator<T>().deallocate(items, n);
    }
    // Takes `items` from allocate(room) with its first n elements
    // constructed; the slots after them stay unused.
    static NQueueSlots adopt(T *items, size_t n, size_t room)
    {
        NQueueSlots taken;
        taken.m_items = items;
        taken.m_size = n;
        taken.m_room = room;
        return taken;
    }

    void swap(NQueueSlots &other) noexcept
    {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_room, other.m_room);
    }
    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_items[i]; }
    const T &operator[](size_t i) const { return m_items[i]; }

private:
    T *m_items = nullptr;
    size_t m_size = 0; // constructed
    size_t m_room = 0; // allocated
};

// Fixed-capacity ring queue. The storage is allocated once per capacity and
// reused; appending to a full queue overwrites the oldest element. Element 0
// is the oldest. A slot that holds no element holds T() (or the fill value it
// was allocated with), so released elements keep no resources.
//
// Violated preconditions are reported as assertions; the queue then stays as
// it was and nothing outside its storage is read or written.
template <class T>
class NQueue {
public:
    NQueue() = default;
    NQueue(const NQueue &other);
    NQueue(NQueue &&other) noexcept { swap(other); }
    NQueue &operator=(NQueue other) noexcept
    {
        swap(other);
        return *this;
    }
    ~NQueue() = default;

    void swap(NQueue &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        std::swap(m_head, other.m_head);
    }

    int count() const { return m_size; }
    int capacity() const { return m_capacity; }
    bool isNull() const { return m_capacity == 0; }
    bool isValid() const { return m_capacity != 0; }

    void setCapacity(int n, const T &fill = T());
    void append(const T &value);
    T takeFirst();
    T &at(int i);
    const T &at(int i) const;
    T &operator[](int i) { return at(i); }
    const T &operator[](int i) const { return at(i); }
    void removeAt(int i);
    // Keeps the oldest n elements and releases the others; nothing happens
    // when n is not below the count. With at() to move the elements that
    // stay forward, a run of removals costs one pass.
    void truncate(int n);
    void clear();
    void setFromList(const QList<T> &list);
    // Takes the elements as a full queue of that capacity, without copying.
    void setFrom(NQueueSlots<T> &&items);

    // Self-test over a queue of texts; every failed check is reported as an
    // assertion with the check's text. The configurator runs it at start.
    static void testAll();

private:
    // Storage index of element i, for 0 <= i <= capacity (no division: a
    // long log is walked element by element).
    int slot(int i) const
    {
        const int s = m_head + i;
        return s >= m_capacity ? s - m_capacity : s;
    }
    bool checkIndex(int i) const
    {
        if (i >= 0 && i < m_size)
            return true;
        reportIndex(i);
        return false;
    }
    void reportIndex(int i) const;

    NQueueSlots<T> m_data;
    int m_capacity = 0;
    int m_size = 0;
    int m_head = 0;
    // What an out-of-range at() hands back: reset before every such use, so
    // a caller that writes through it changes nothing of the queue.
    mutable T m_outOfRange = T();
};

template <class T>
NQueue<T>::NQueue(const NQueue &other)
    : m_data(other.m_data), m_capacity(other.m_capacity), m_size(other.m_size), m_head(other.m_head)
{
}

template <class T>
void NQueue<T>::setCapacity(int n, const T &fill)
{
    if (n == m_capacity)
        return;
    if (n < 0) {
        NQUEUE_FAILED("n >= 0");
        return;
    }
    if (n == 0) {
        NQueueSlots<T>().swap(m_data);
        m_capacity = m_size = m_head = 0;
        return;
    }
    if (isValid()) {
        if (m_size > n)
            NQUEUE_FAILED("size <= n"); // goes on and keeps the newest n elements
        NQueue<T> moved;
        moved.setCapacity(n, fill);
        const T blank = T();
        while (m_size > 0) {
            T &from = m_data[m_head];
            moved.append(from);
            from = blank;
            m_head = (m_head + 1) % m_capacity;
            --m_size;
        }
        swap(moved);
        return;
    }
    // Copies of the fill value: no default construction per slot.
    NQueueSlots<T>(size_t(n), fill).swap(m_data);
    m_capacity = n;
    m_size = m_head = 0;
}

template <class T>
void NQueue<T>::append(const T &value)
{
    if (!isValid()) {
        NQUEUE_FAILED("isValid()");
        return;
    }
    m_data[slot(m_size)] = value;
    if (m_size < m_capacity)
        ++m_size;
    else
        m_head = (m_head + 1) % m_capacity;
}

template <class T>
T NQueue<T>::takeFirst()
{
    if (!m_size) {
        NQUEUE_FAILED("size");
        return T();
    }
    T result = std::move(m_data[m_head]);
    m_data[m_head] = T();
    m_head = (m_head + 1) % m_capacity;
    --m_size;
    return result;
}

template <class T>
void NQueue<T>::reportIndex(int i) const
{
    geh::ErrorHandler::instance()->assertFailed(
        GEH_CONTEXT, QStringLiteral("i >= 0 && i < size\ni=%1, size=%2").arg(i).arg(m_size));
}

template <class T>
T &NQueue<T>::at(int i)
{
    if (!checkIndex(i)) {
        m_outOfRange = T();
        return m_outOfRange;
    }
    return m_data[slot(i)];
}

template <class T>
const T &NQueue<T>::at(int i) const
{
    if (!checkIndex(i)) {
        m_outOfRange = T();
        return m_outOfRange;
    }
    return m_data[slot(i)];
}

template <class T>
void NQueue<T>::removeAt(int i)
{
    if (!(i >= 0 && i < m_size)) {
        NQUEUE_FAILED("i >= 0 && i < size");
        return;
    }
    if (i == 0) {
        m_data[m_head] = T();
        m_head = (m_head + 1) % m_capacity;
    } else {
        for (int k = i; k < m_size - 1; ++k)
            m_data[slot(k)] = m_data[slot(k + 1)];
        m_data[slot(m_size - 1)] = T();
    }
    --m_size;
}

template <class T>
void NQueue<T>::truncate(int n)
{
    if (n < 0) {
        NQUEUE_FAILED("n >= 0");
        return;
    }
    if (n >= m_size)
        return;
    const T blank = T();
    for (int k = n; k < m_size; ++k)
        m_data[slot(k)] = blank;
    m_size = n;
}

template <class T>
void NQueue<T>::clear()
{
    if (isNull())
        return;
    const T blank = T();
    for (int k = 0; k < m_size; ++k)
        m_data[slot(k)] = blank;
    m_size = m_head = 0;
}

template <class T>
void NQueue<T>::setFromList(const QList<T> &list)
{
    const int n = list.count();
    if (m_capacity < n) {
        setCapacity(0, T());
        setCapacity(n, T());
    } else {
        clear();
    }
    for (int j = 0; j < n; ++j)
        m_data[j] = list.at(j);
    m_size = n;
    m_head = 0;
}

template <class T>
void NQueue<T>::setFrom(NQueueSlots<T> &&items)
{
    m_data = std::move(items);
    m_capacity = m_size = int(m_data.size());
    m_head = 0;
}

template <class T>
void NQueue<T>::testAll()
{
    NQueue<QString> q;
    q.setCapacity(3, QStringLiteral("a"));
    GEH_ASSERT(q.count() == 0);
    q.append(QStringLiteral("b"));
    GEH_ASSERT(q.count() == 1);
    q.append(QStringLiteral("c"));
    q.append(QStringLiteral("d"));
    GEH_ASSERT(q[0] == "b");
    q.setCapacity(4, QStringLiteral("z"));
    GEH_ASSERT(q[2] == "d");
    q.append(QStringLiteral("e"));
    GEH_ASSERT(q[3] == "e");
    q.append(QStringLiteral("f"));
    q.removeAt(1);
    GEH_ASSERT(q[0] == "c");
    GEH_ASSERT(q.count() == 3);
    GEH_ASSERT(q.takeFirst() == "c");
    GEH_ASSERT(q.count() == 2);
    q.setFromList(QList<QString>{QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("m"),
                                 QStringLiteral("n"), QStringLiteral("o")});
    GEH_ASSERT(q[4] == "o");
    GEH_ASSERT(q.count() == 5);
    q.setCapacity(0, QString());
    GEH_ASSERT(q.isNull());
    q.setCapacity(100, QString());
    for (int i = 0; i < 10000; ++i)
        q.append(QString::number(i));
    GEH_ASSERT(q[0] == "9900");
    GEH_ASSERT(q[99] == "9999");
}

#undef NQUEUE_FAILED

#endif
