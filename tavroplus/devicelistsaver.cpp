#include "tavroplus/devicelistsaver.h"

#include "tavroplus/mainwindow.h"
#include "tavroplus/qdevicemodel.h"
#include "tavroplus/qdeviceview.h"

#include <QApplication>

bool saveDeviceListOf(QDevice *d)
{
    // Looked up among the windows rather than through MainWindow::instance(),
    // which reports a missing window: a page may live without one.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<MainWindow *>(w);
        if (!main || !main->deviceView())
            continue;
        QDeviceModel *model = main->deviceView()->xmodel();
        if (model && model->rowOf(d) >= 0)
            return model->save();
    }
    return false;
}
