#pragma once
// Seams around the modal dialogs, so that tests can answer them without a person.
// The program itself always uses the real dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace kv {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Shows a modal message box with no icon and waits for the answer. A box closed without
// choosing answers Ok (for Ok boxes) or No (for Yes/No boxes).
MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& title,
                          MessageButtons buttons = MessageButtons::Ok);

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
