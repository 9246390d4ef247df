#pragma once
// Seams around the modal dialogs, so that tests can answer them without a person.
// The program itself always uses the real dialogs.

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace kv {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Shows a modal message box with no icon and waits for the answer. A box closed without
// choosing answers Ok (for Ok boxes) or No (for Yes/No boxes).
MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons = MessageButtons::Ok);

// The real message box showMessage runs (not yet shown): no icon, `title` as given (an
// empty title stays empty, see messageWindowTitle), OK or Yes/No with Yes the default.
std::unique_ptr<QMessageBox> createMessageBox(QWidget* parent, const QString& text,
                                              const QString& title, MessageButtons buttons);
// The window title a message box gets for `title`: the title itself, or a single blank for
// an empty one, because the window system would show the application name instead.
QString messageWindowTitle(const QString& title);

using MessageHandler = std::function<MessageAnswer(QWidget* parent, const QString& text,
                                                   const QString& title, MessageButtons buttons)>;
// Replaces what showMessage does; an empty handler restores the real message box.
// Returns the previous handler.
MessageHandler setMessageHandler(MessageHandler handler);

// Shows a modal open-file dialog for one existing file, filtered to `pattern` under the
// label `filterLabel` (the pattern matches without regard to letter case). Returns the
// chosen file's full path, or an empty text when nothing was chosen.
QString chooseOpenFile(QWidget* parent, const QString& filterLabel, const QString& pattern);

using OpenFileHandler =
    std::function<QString(QWidget* parent, const QString& filterLabel, const QString& pattern)>;
// Replaces what chooseOpenFile does; an empty handler restores the real dialog.
// Returns the previous handler.
OpenFileHandler setOpenFileHandler(OpenFileHandler handler);

} // namespace kv
