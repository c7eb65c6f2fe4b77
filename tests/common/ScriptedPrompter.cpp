// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedPrompter.h"

#include <QTest>

// Answers wait in a queue that expect fills and message empties from the front, one for each box.
// message checks the answer against the box's buttons, falls back to a cautious one when it is
// missing or does not fit, and records the box with the answer it really gave. Both failures go
// through fault, which keeps the text and may fail the running test.
ScriptedPrompter& ScriptedPrompter::expect(MsgAnswer answer)
{
    m_answers.append(answer);
    return *this;
}

MsgAnswer ScriptedPrompter::message(
    const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    RecordedMessage recorded { text, icon, buttons, title, MsgAnswer::Ok };
    // Without a script the cautious answer, as if the reader pressed Esc.
    const MsgAnswer cautious = buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    if (m_answers.isEmpty()) {
        fault(QStringLiteral("unexpected message box: \"%1\"").arg(text));
        recorded.answer = cautious;
    } else {
        // Taken before the check, so an answer that does not fit is used up and the next box gets
        // the one after it.
        const MsgAnswer answer = m_answers.takeFirst();
        // Ok queued for a YesNo box does not fit and the box answers No; Yes queued for an Ok box
        // does not fit either and it answers Ok.
        const bool fits = buttons == MsgButtons::YesNo ? answer != MsgAnswer::Ok : answer == MsgAnswer::Ok;
        if (fits) {
            recorded.answer = answer;
        } else {
            fault(QStringLiteral("answer %1 queued for a box with %2 buttons: \"%3\"")
                      .arg(QLatin1String(nameOf(answer)), QLatin1String(nameOf(buttons)), text));
            recorded.answer = cautious;
        }
    }
    messages.append(recorded);
    return recorded.answer;
}

void ScriptedPrompter::fault(const QString& what)
{
    faults.append(what);
    // qFail marks the test as failed but returns here, so message still has to give its caller an
    // answer.
    if (m_failOnFault && QTest::currentTestFunction())
        QTest::qFail(qPrintable(QStringLiteral("ScriptedPrompter: ") + what), __FILE__, __LINE__);
}

QList<RecordedMessage> ScriptedPrompter::takeMessages()
{
    QList<RecordedMessage> taken;
    // The swap leaves messages empty; beeps, faults and queued answers stay.
    taken.swap(messages);
    return taken;
}

RecordedMessage ScriptedPrompter::last() const
{
    return messages.isEmpty() ? RecordedMessage {} : messages.last();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const RecordedMessage& message : messages)
        result.append(message.text);
    return result;
}

const char* nameOf(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return "None";
    case MsgIcon::Information:
        return "Information";
    case MsgIcon::Exclamation:
        return "Exclamation";
    case MsgIcon::Question:
        return "Question";
    case MsgIcon::Critical:
        return "Critical";
    }
    return "?";
}

const char* nameOf(MsgButtons buttons)
{
    return buttons == MsgButtons::YesNo ? "YesNo" : "Ok";
}

const char* nameOf(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok:
        return "Ok";
    case MsgAnswer::Yes:
        return "Yes";
    case MsgAnswer::No:
        return "No";
    case MsgAnswer::None:
        return "None";
    }
    return "?";
}

char* toString(MsgIcon icon)
{
    // A heap copy, since the caller frees it and nameOf returns a literal.
    return qstrdup(nameOf(icon));
}
char* toString(MsgButtons buttons)
{
    return qstrdup(nameOf(buttons));
}
char* toString(MsgAnswer answer)
{
    return qstrdup(nameOf(answer));
}
