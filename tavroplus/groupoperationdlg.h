#ifndef TAVROPLUS_GROUPOPERATIONDLG_H
#define TAVROPLUS_GROUPOPERATIONDLG_H

#include "tavroplus/groupoperation.h"

#include "guiTools/basedialog.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class BaseGB;
class DevInfo;
class ParamsGroup;
class QDevice;

// "Групповая операция": the values of one parameter group edited once and
// written to the loops of one kind of many devices. On OK the box's values
// are checked once, the devices and loops to be written are listed for a
// confirmation, and then each device in turn is connected (when it is not),
// checked, read, given the edited values and written back, only the records
// that changed. A device counts as done only when every write to it
// succeeded; the devices that are not are listed with the reason, and the
// operation can be repeated for them alone.
class GroupOperationDlg : public QBaseDialog {
    Q_OBJECT
public:
    // What became of one device.
    struct Result {
        int code = 0;   // 0 none yet (checkDevice: the device fits)
        QString text;
    };
    enum Code { Fits = 0, ConnectFailed = 3, WriteFailed = 4, DoesNotFit = 5, Done = 6 };

    // The devices are not owned (the device list owns them).
    GroupOperationDlg(const GroupOperation &operation, int loopKind, const QList<QDevice *> &devices,
                      QWidget *parent = nullptr);

    // The choice of the operation for the loop kind, then the operation
    // dialog for the devices; both modal.
    static void run(int loopKind, const QList<QDevice *> &devices, QWidget *parent);

    GroupOperation operation() const { return m_operation; }
    int loopKind() const { return m_loopKind; }
    BaseGB *box() const { return m_box; }
    QList<QDevice *> devices() const { return m_devices; }

    // The box's values into a scratch record: false (after the box's own
    // warning) when the box refuses them. Touches no device.
    bool validate();
    // The question listing the devices and loops to be written and, apart,
    // the devices known to refuse the operation with their reasons; true on
    // Yes. When no device would be written, a warning instead and false.
    // The refused devices are left alone in the first pass.
    bool confirm();
    QString targetsText() const;
    // What the operation will make of a device as far as its identification
    // is known before connecting: code 0 when it fits or is not known yet,
    // else code 5 with the reason.
    Result precheck(QDevice *device) const;

    // Every device not done yet, then the summary; on failures the question
    // whether to repeat for them. True when it finished (always).
    bool applyToAll();
    // One device (its position in the list for the progress); true when done.
    bool doDevice(QDevice *device, int index);
    bool isDone(QDevice *device) const;
    Result deviceResult(QDevice *device) const { return m_results.value(device); }
    // "\"name\" - reason\n" for every device with a result other than done,
    // in list order.
    QString failedDevicesText() const;

    // Whether a device of that identification can take the operation for
    // that loop kind; configured is the identification stored with the
    // device when it was set up (family 0 when none). Code 0 when it fits,
    // else code 5 with the reason.
    static Result checkDevice(const DevInfo &info, const DevInfo &configured, int loopKind);
    Result checkDevice(QDevice *device) const;
    // checkDevice for the dialog's loop kind, and whether the device
    // exchanges the operation's group at all.
    Result checkOperation(const DevInfo &info, const DevInfo &configured) const;

public slots:
    void onOk() override;
    // The box's modified() lands here; nothing to do.
    void setModified();

private:
    ParamsGroup *newRecord() const;
    Result doLoop(QDevice *device, int loopNo);
    // Whether the target's own box for that loop takes the values of record
    // unchanged (its ranges and choices), given the values read.
    bool targetAccepts(QDevice *device, int loopNo, const ParamsGroup *read, const ParamsGroup *record);

    GroupOperation m_operation;
    int m_loopKind;
    BaseGB *m_box = nullptr;
    QList<QDevice *> m_devices;
    QHash<QDevice *, Result> m_results;
    QSet<QDevice *> m_refusedAtConfirmation;
};

#endif
