// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedCommonDialog.h"

#include <QTest>

// The script is a queue: the choose, confirm and cancel methods append to it and return the object
// for chaining, and each Show* call asks take for the front entry. take records the call first,
// then hands out the choice if it was made for that dialog. A Show* method copies the values the
// choice carries into the dialog's properties and returns true, or returns what cancelled() gives
// when there is no choice. Queue choices before the code under test shows its dialogs.
ScriptedCommonDialog& ScriptedCommonDialog::queue(Choice choice)
{
    m_script.append(std::move(choice));
    return *this;
}

ScriptedCommonDialog& ScriptedCommonDialog::choosePrinter(int copies)
{
    Choice choice(DialogOp::Printer);
    choice.copies = copies;
    return queue(choice);
}

ScriptedCommonDialog& ScriptedCommonDialog::chooseSaveFile(const QString& path)
{
    Choice choice(DialogOp::Save);
    choice.fileName = path;
    return queue(choice);
}

ScriptedCommonDialog& ScriptedCommonDialog::chooseOpenFile(const QString& path)
{
    Choice choice(DialogOp::Open);
    choice.fileName = path;
    return queue(choice);
}

ScriptedCommonDialog& ScriptedCommonDialog::chooseFont(const FontChoice& font)
{
    Choice choice(DialogOp::Font);
    choice.font = font;
    return queue(choice);
}

ScriptedCommonDialog& ScriptedCommonDialog::chooseColor(quint32 bgr)
{
    Choice choice(DialogOp::Color);
    choice.color = bgr;
    return queue(choice);
}

ScriptedCommonDialog& ScriptedCommonDialog::confirm(DialogOp op)
{
    // No value is set, so the Show* method leaves the caller's properties as they were and still
    // returns true.
    return queue(Choice(op));
}

ScriptedCommonDialog& ScriptedCommonDialog::cancel(DialogOp op)
{
    return queue(Choice(op, false));
}

QList<DialogOp> ScriptedCommonDialog::operations() const
{
    QList<DialogOp> ops;
    for (const DialogCall& call : calls)
        ops.append(call.op);
    return ops;
}

std::optional<ScriptedCommonDialog::Choice> ScriptedCommonDialog::take(DialogOp op)
{
    DialogCall call;
    // Copies only the property part of this dialog, before Show* writes the choice into it, so the
    // record holds what the caller had set.
    static_cast<CommonDialogProperties&>(call) = *this;
    call.op = op;
    calls.append(call);
    QString fault;
    if (m_script.isEmpty())
        fault = QStringLiteral("unexpected %1 dialog").arg(QLatin1String(nameOf(op)));
    else if (m_script.first().op != op)
        fault = QStringLiteral("%1 dialog shown where the %2 dialog was scripted")
                    .arg(QLatin1String(nameOf(op)), QLatin1String(nameOf(m_script.first().op)));
    // Only a matching choice leaves the queue. After a mismatch it stays in front: a Save choice
    // met by ShowFont is still there for the next ShowSave.
    if (fault.isEmpty()) {
        Choice choice = m_script.takeFirst();
        if (choice.confirmed)
            return choice;
        return std::nullopt;
    }
    faults.append(fault);
    // Outside a running test there is no current function and nothing to fail, so the fault is
    // only recorded. qFail does not leave this function; the caller goes on as after a cancel.
    if (m_failOnFault && QTest::currentTestFunction())
        QTest::qFail(qPrintable(QStringLiteral("ScriptedCommonDialog: ") + fault), __FILE__, __LINE__);
    return std::nullopt;
}

bool ScriptedCommonDialog::ShowPrinter()
{
    const std::optional<Choice> choice = take(DialogOp::Printer);
    if (!choice)
        return cancelled();
    if (choice->copies)
        Copies = *choice->copies;
    return true;
}

bool ScriptedCommonDialog::ShowSave()
{
    const std::optional<Choice> choice = take(DialogOp::Save);
    if (!choice)
        return cancelled();
    if (choice->fileName)
        FileName = *choice->fileName;
    return true;
}

bool ScriptedCommonDialog::ShowOpen()
{
    const std::optional<Choice> choice = take(DialogOp::Open);
    if (!choice)
        return cancelled();
    if (choice->fileName)
        FileName = *choice->fileName;
    return true;
}

bool ScriptedCommonDialog::ShowFont()
{
    const std::optional<Choice> choice = take(DialogOp::Font);
    if (!choice)
        return cancelled();
    if (choice->font) {
        FontName = choice->font->name;
        FontSize = choice->font->size;
        FontBold = choice->font->bold;
        FontItalic = choice->font->italic;
    }
    return true;
}

bool ScriptedCommonDialog::ShowColor()
{
    const std::optional<Choice> choice = take(DialogOp::Color);
    if (!choice)
        return cancelled();
    if (choice->color)
        Color = *choice->color;
    return true;
}

const char* nameOf(DialogOp op)
{
    switch (op) {
    case DialogOp::Printer:
        return "Printer";
    case DialogOp::Save:
        return "Save";
    case DialogOp::Open:
        return "Open";
    case DialogOp::Font:
        return "Font";
    case DialogOp::Color:
        return "Color";
    }
    // Reached only by a value outside the enumeration, as the switch covers each named one.
    return "?";
}

char* toString(DialogOp op)
{
    // QTest frees the returned string with delete[], so it gets a heap copy rather than the
    // literal.
    return qstrdup(nameOf(op));
}
