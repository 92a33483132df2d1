#ifndef GUITOOLS_BASEAPP_H
#define GUITOOLS_BASEAPP_H

#include <QApplication>
#include <QString>

class QThread;

// Version of the programs and their library: "7.02".
QString libraryVersionText();

// Application base of both programs. The entry point builds the program's
// application object and calls init() at once: console banner, text codec,
// message-box printer as the error handler's default printer, the program's
// own initApplication(), language, font and style.
class BaseApp : public QApplication {
    Q_OBJECT
public:
    BaseApp(int &argc, char **argv);
    ~BaseApp() override;

    virtual bool init();
    virtual void uninit();
    virtual void initCodec();
    virtual void initStyle();
    virtual void initFont();
    virtual void initApplication() = 0;
    // Russian whatever the system locale: the default locale (month names
    // of dates and charts, number forms of the widgets made from now on) and
    // Qt's own Russian translation (standard buttons, file, folder and print
    // dialogs). Without the translation file the program goes on in Qt's
    // English, with a warning on the console and in the log.
    void initLanguage();

public slots:
    // Moves an object of the GUI thread to another thread; worker threads
    // call it with a blocking queued call so that the owner does the move.
    void moveObjectToThread(QObject *o, QThread *thread);
};

#endif
