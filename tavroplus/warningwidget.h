#ifndef TAVROPLUS_WARNINGWIDGET_H
#define TAVROPLUS_WARNINGWIDGET_H

#include "tavrocommon/device/devfailurestate.h"

#include <QFont>
#include <QRect>
#include <QWidget>

class QDevice;

// The yellow notice over the data area while the followed device (the
// current one of the device list) has failures that nobody acknowledged yet.
// It names the device, lists its failures, fades in and out, and a click in
// its frame acknowledges the failures. One per process, a child of the data
// area.
class WarningWidget : public QWidget {
    Q_OBJECT
public:
    enum State { Hidden = 0, FadingIn = 1, FadingOut = 2, Shown = 3 };

    // Opacity of the shown overlay; it never becomes fully opaque.
    static constexpr double MaxOpacity = 0.8;
    static constexpr double OpacityStep = 0.02;
    static const int TickMs = 25;

    // Builds the overlay as a child of parent and keeps it as the one overlay.
    static WarningWidget *init(QWidget *parent);
    // The overlay; null (after an assertion) before init.
    static WarningWidget *get();
    // The overlay or null, without a report (for callers that may run without
    // a main window, such as a data area on its own).
    static WarningWidget *existing() { return m_instance; }

    explicit WarningWidget(QWidget *parent);
    ~WarningWidget() override;

    // Follows another device (null: none). The failures of the device
    // followed so far are acknowledged as the overlay last saw them.
    void setDevice(QDevice *d);
    // Fades out when fading in or shown.
    void hideAnimated();
    // Centres the overlay in its parent again unless it is hidden; it stays
    // within the parent's width, eliding the device name and wrapping the
    // failure lines when they are too wide.
    void updatePosition();
    void setState(int state);
    QString title() const;

    QDevice *device() const { return m_dev; }
    int state() const { return m_state; }
    double opacity() const { return m_opacity; }
    int timerId() const { return m_timerId; }
    const DevFailureState &failureState() const { return m_fs; }

    // Geometry of one layout computation, in widget coordinates.
    struct Layout {
        QSize size;
        QRect frame;
        QRect heading;
        QRect body;
        // The heading as painted (the device name may be elided).
        QString headingText;
    };
    Layout calcLayout() const;
    static QFont makeFont(bool heading);

    QSize sizeHint() const override;

public slots:
    void onDeviceDataChanged(QDevice *d);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The box of a text at its natural size, or wrapped at maxWidth (0: no
    // limit) when it is wider.
    QRect textBox(const QFont &font, const QString &text, int maxWidth) const;
    // The heading as painted: the device name elided so that the heading
    // takes at most maxWidth (0: no limit).
    QString shownTitle(int maxWidth) const;
    // The overlay is showing a failure of a followed device (heading and
    // body can be built).
    bool hasContent() const;
    void placeInParent();
    void stopTimer();

    static WarningWidget *m_instance;

    QDevice *m_dev = nullptr;
    DevFailureState m_fs;
    int m_timerId = 0;
    int m_state = Hidden;
    double m_opacity = 0.0;
    // The parent's width when the overlay was last placed: the overlay
    // stays within it (0: no limit).
    int m_room = 0;
};

#endif
