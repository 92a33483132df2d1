#ifndef TAVROPLUS_PAGES_BASEPARAMWIDGET_H
#define TAVROPLUS_PAGES_BASEPARAMWIDGET_H

#include <QList>
#include <QWidget>

class BaseGB;
class ParamsGroup;
class QDevice;
class QXmlStreamWriter;

// One tab of the parameters page: its own parameter record, the group boxes
// that edit it, and the copy of the values last exchanged with the device,
// against which a write sends only what changed.
class BaseParamWidget : public QWidget {
    Q_OBJECT
public:
    BaseParamWidget(QDevice *device, int loopNo, QWidget *parent);
    ~BaseParamWidget() override;

    // The boxes into the record, then a write; false at the first box that
    // refuses or when the write fails. Refused before the tab was read once:
    // a write without the values last read would send every record.
    bool apply();
    // A read; on success the boxes show the values read.
    bool reload();
    // Factory values into the record and the boxes; nothing is sent.
    bool reset();
    virtual bool exchange(int write);

    // The tab's record into a history document; a failure is shown.
    bool saveToXml(QXmlStreamWriter *xml);
    QString caption(bool forMessage) const;
    bool wasSynced() const { return m_lastSynced != nullptr; }
    int loopNo() const { return m_loopNo; }
    ParamsGroup *params() const { return m_params; }
    const ParamsGroup *lastSynced() const { return m_lastSynced; }
    QDevice *device() const { return m_device; }
    QList<BaseGB *> boxes() const { return m_boxes; }

    // Only the tab on show asks the page for room: a short tab then keeps its
    // buttons in view beside a tall one. A tab built alone asks for it.
    void setShown(bool shown);
    bool isShownTab() const { return m_shown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void modified(bool yes);

public slots:
    void setModified();

protected:
    QDevice *m_device;
    ParamsGroup *m_params = nullptr;
    int m_loopNo;
    QList<BaseGB *> m_boxes;
    ParamsGroup *m_lastSynced = nullptr;

private:
    bool m_shown = true;
};

#endif
