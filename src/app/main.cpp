// Starts the program: Chinese texts for Qt's own dialogs, the main window, the event loop.

#include "game/adstrip.h"
#include "game/frmmain.h"
#include "store/puzzlestore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    kv::prepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvadore"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvadore"));

    // The interface is Simplified Chinese throughout, Qt's own buttons and dialogs too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    kv::frmMain window(kv::storeFolder());
    window.showCentred();
    return QApplication::exec();
}
