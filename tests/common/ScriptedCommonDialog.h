// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common dialog for tests: each Show* takes the next scripted choice (the
// reader confirms with given values, or cancels) and honours CancelError as
// the real dialogs do. Every call is recorded with the properties it saw.

#include "CommonDialog.h"

#include <QList>
#include <QStringList>
#include <optional>

enum class DialogOp { Printer, Save, Font, Color, Open };

// The properties as the caller had set them when it showed a dialog.
struct DialogCall : CommonDialogProperties {
    DialogOp op = DialogOp::Printer;
};

struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
};

class ScriptedCommonDialog final : public CommonDialog {
public:
    bool ShowPrinter() override;
    bool ShowSave() override;
    bool ShowOpen() override;
    bool ShowFont() override;
    bool ShowColor() override;

    // The reader's next choices, taken in order; each must meet the dialog it
    // was scripted for.
    ScriptedCommonDialog& choosePrinter(int copies);
    ScriptedCommonDialog& chooseSaveFile(const QString& path);
    ScriptedCommonDialog& chooseOpenFile(const QString& path);
    ScriptedCommonDialog& chooseFont(const FontChoice& font);
    ScriptedCommonDialog& chooseColor(quint32 bgr);
    // The reader presses OK without changing anything.
    ScriptedCommonDialog& confirm(DialogOp op);
    ScriptedCommonDialog& cancel(DialogOp op);
    int pendingChoices() const { return int(m_script.size()); }

    QList<DialogOp> operations() const;
    DialogCall lastCall() const { return calls.isEmpty() ? DialogCall {} : calls.last(); }

    // With failing off, a fault is only recorded (for testing this class).
    void setFailOnFault(bool fail) { m_failOnFault = fail; }
    bool hasFaults() const { return !faults.isEmpty(); }

    QList<DialogCall> calls;
    // A dialog shown with no choice scripted for it, or another one's choice next.
    QStringList faults;

private:
    struct Choice {
        explicit Choice(DialogOp o, bool c = true)
            : op(o)
            , confirmed(c)
        {
        }
        DialogOp op;
        bool confirmed;
        std::optional<int> copies;
        std::optional<QString> fileName;
        std::optional<FontChoice> font;
        std::optional<quint32> color;
    };

    // Records the call and hands out its choice; no choice means Cancel.
    std::optional<Choice> take(DialogOp op);
    ScriptedCommonDialog& queue(Choice choice);

    QList<Choice> m_script;
    bool m_failOnFault = true;
};

const char* nameOf(DialogOp op);
char* toString(DialogOp op);
