#pragma once
// Stand-ins for the modal dialogs and the mouse: recorders that answer the message box and
// the open-file dialog, and a mouse event sent straight to a widget.

#include "widgets/seams.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>

namespace kvtest {

// Sends one mouse event of `type` at `pos` (logical pixels of `target`).
inline void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Message {
    QString text;
    QString title;
    kv::MessageButtons buttons;
};

// Records every message instead of showing it, from its making to its end (the handler it
// replaced comes back then). Ok boxes are answered Ok, Yes/No boxes `yesNoAnswer`.
class MessageRecorder {
  public:
    MessageRecorder() {
        previous_ = kv::setMessageHandler([this](QWidget*, const QString& text,
                                                 const QString& title, kv::MessageButtons buttons) {
            messages.append({text, title, buttons});
            return buttons == kv::MessageButtons::YesNo ? yesNoAnswer : kv::MessageAnswer::Ok;
        });
    }
    ~MessageRecorder() { kv::setMessageHandler(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The texts of the messages so far, in order.
    QStringList texts() const {
        QStringList list;
        for (const Message& m : messages)
            list << m.text;
        return list;
    }

    QList<Message> messages;
    // How Yes/No questions are answered.
    kv::MessageAnswer yesNoAnswer = kv::MessageAnswer::Yes;

  private:
    kv::MessageHandler previous_;
};

// Answers open-file dialogs from a queue of paths ("" = cancelled) and records the filter
// each dialog was asked for.
class OpenFileQueue {
  public:
    OpenFileQueue() {
        previous_ =
            kv::setOpenFileHandler([this](QWidget*, const QString& label, const QString& pattern) {
                filters.push_back(label + u'|' + pattern);
                if (answers.empty())
                    return QString();
                QString next = answers.front();
                answers.pop_front();
                return next;
            });
    }
    ~OpenFileQueue() { kv::setOpenFileHandler(previous_); }
    OpenFileQueue(const OpenFileQueue&) = delete;
    OpenFileQueue& operator=(const OpenFileQueue&) = delete;

    std::deque<QString> answers;
    QStringList filters;

  private:
    kv::OpenFileHandler previous_;
};

} // namespace kvtest
