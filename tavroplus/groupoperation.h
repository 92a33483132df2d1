#ifndef TAVROPLUS_GROUPOPERATION_H
#define TAVROPLUS_GROUPOPERATION_H

#include <QList>
#include <QSet>
#include <QString>

class BaseGB;
class DevInfo;
class QWidget;

// One parameter group that a group operation writes to many devices: its
// id, its name and the loop kinds it applies to. The fourteen operations
// form one list, built once per process.
class GroupOperation {
public:
    int type = 0;
    QString name;
    QSet<int> loopKinds;

    bool isNull() const { return type == 0; }
    // Operations 11 to 14 write one variable (a SingleParam) instead of the
    // loop's whole parameter record.
    bool isSingleParam() const { return type >= 11 && type <= 14; }

    // Whether a device of that identification exchanges the operation's
    // group at all (the pumps of a Tavro 110 with two loops are not).
    bool appliesTo(const DevInfo &info) const;

    // Every operation, in list order.
    static const QList<GroupOperation> &all();
    // The operations for a loop kind, in list order; each call writes the
    // list to the application log.
    static QList<GroupOperation> list(int loopKind);
    // The operation of an id; an unknown id is reported and gives an empty one.
    static GroupOperation findByType(int type);

    // The device the boxes are built for: a Tavro 210 with firmware 3 and the
    // program of the loop kind (1 -> 22, 2 -> 11, 3 -> 40, 4 -> 50, 5 -> 33).
    // A loop kind outside 1 to 5 is reported and gives program 0.
    static DevInfo templateInfo(int loopKind);
    // The loop number the template's boxes get: 2 for ventilation, else 1.
    static int templateLoopNo(int loopKind);

    // The operation's box for the template device, the parent receiving its
    // modified() signal; null (after an assertion) for an unknown id.
    BaseGB *createGroupBox(int loopKind, QWidget *parent) const;
    // The same box built for a given device and loop number, with that
    // device's own ranges and choices.
    BaseGB *createGroupBox(const DevInfo &info, int loopKind, int loopNo, QWidget *parent) const;

private:
    BaseGB *createGroupBox(const DevInfo &info, int loopKind, int loopNo, QWidget *parent, int chartLoopNo) const;
};

#endif
