// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Prompter for tests: records every message box and beep, and answers each
// box with the answer the test queued. A box nobody queued an answer for
// fails the running test.

#include "Prompter.h"

#include <QList>
#include <QStringList>

struct RecordedMessage {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString title;
    MsgAnswer answer = MsgAnswer::Ok; // what the box answered
};

class ScriptedPrompter final : public Prompter {
public:
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
        const QString& title = kTitle) override;
    void beep() override { ++beeps; }

    // Queues the reader's answer to the next box; answers are used in order.
    ScriptedPrompter& expect(MsgAnswer answer);
    int pendingAnswers() const { return int(m_answers.size()); }

    // Hands over the messages recorded so far and forgets them.
    QList<RecordedMessage> takeMessages();
    // The latest message; an empty one when there was none.
    RecordedMessage last() const;
    QStringList texts() const;

    // With failing off, a fault is only recorded in faults (for testing this
    // class itself); on by default, it also fails the running test.
    void setFailOnFault(bool fail) { m_failOnFault = fail; }
    bool hasFaults() const { return !faults.isEmpty(); }

    QList<RecordedMessage> messages;
    int beeps = 0;
    // A box with no queued answer, or an answer its buttons cannot give.
    QStringList faults;

private:
    void fault(const QString& what);

    QList<MsgAnswer> m_answers;
    bool m_failOnFault = true;
};

// Names for failure output; QCOMPARE finds the toString overloads by their
// argument's namespace and frees what they return.
const char* nameOf(MsgIcon icon);
const char* nameOf(MsgButtons buttons);
const char* nameOf(MsgAnswer answer);
char* toString(MsgIcon icon);
char* toString(MsgButtons buttons);
char* toString(MsgAnswer answer);
