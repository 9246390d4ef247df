/*
 * Runs the message box and the open-file dialog behind replaceable handlers. Both entry points
 * look at a process-wide handler on every call: when one is set it answers instead, otherwise the
 * real Qt dialog runs modally. The setters swap the handler and hand back the old one, so a caller
 * can put it back afterwards.
 */
#include "widgets/seams.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>
#include <utility>

namespace kv {

namespace {

// Built on first use, so it exists even if a setter runs during another file's static
// initialisation. Returned by reference because the setter replaces it in place.
MessageHandler& messageHandler() {
    static MessageHandler handler;
    return handler;
}

OpenFileHandler& openFileHandler() {
    static OpenFileHandler handler;
    return handler;
}

MessageAnswer realMessage(QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons) {
    const std::unique_ptr<QMessageBox> box = createMessageBox(parent, text, title, buttons);
    const int answer = box->exec();
    // For an Ok box the result isn't looked at, so closing it and pressing OK give the same
    // answer.
    if (buttons == MessageButtons::YesNo)
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

QString realOpenFile(QWidget* parent, const QString& filterLabel, const QString& pattern) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt takes the patterns from the brackets: "Pictures" and "*.jpg" become "Pictures (*.jpg)".
    dialog.setNameFilter(filterLabel + QStringLiteral(" (") + pattern + u')');
    // Qt's own dialog matches name filters without regard to case, as Windows does.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString messageWindowTitle(const QString& title) {
    // Qt puts the application name into a window title that is empty; a single blank keeps
    // the title bar empty.
    return title.isEmpty() ? QStringLiteral(" ") : title;
}

std::unique_ptr<QMessageBox> createMessageBox(QWidget* parent, const QString& text,
                                              const QString& title, MessageButtons buttons) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(messageWindowTitle(title));
    box->setText(text);
    if (buttons == MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        // Escape and the title bar's close button then count as No, although Yes is the default
        // for Enter.
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons) {
    if (messageHandler())
        return messageHandler()(parent, text, title, buttons);
    return realMessage(parent, text, title, buttons);
}

MessageHandler setMessageHandler(MessageHandler handler) {
    return std::exchange(messageHandler(), std::move(handler));
}

QString chooseOpenFile(QWidget* parent, const QString& filterLabel, const QString& pattern) {
    if (openFileHandler())
        return openFileHandler()(parent, filterLabel, pattern);
    return realOpenFile(parent, filterLabel, pattern);
}

OpenFileHandler setOpenFileHandler(OpenFileHandler handler) {
    return std::exchange(openFileHandler(), std::move(handler));
}

} // namespace kv
