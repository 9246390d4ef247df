// Starts the program: Chinese texts for Qt's own dialogs, the main window, the event loop.

#include "game/ui/frmmain.h"
#include "store/puzzlestore.h"
#include "widgets/chinese.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvadore"));

    // The interface is Simplified Chinese throughout, Qt's own buttons and dialogs too.
    kv::installChineseTexts(app);

    kv::frmMain window(kv::storeFolders());
    window.showCentred();
    return QApplication::exec();
}
