// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeastOutput.h"

#include "AppContext.h"
#include "BookLocator.h"
#include "CommonDialog.h"
#include "FeastProgramme.h"
#include "PrintText.h"
#include "Prompter.h"
#include "TextFile.h"

#include <QFileInfo>

namespace {
// PrintText tells the reader itself when the printer refuses a page. Its
// first message ends the printing, so a refusing printer is reported once
// rather than once for each writing.
class WatchingPrompter final : public Prompter {
public:
    explicit WatchingPrompter(Prompter* inner)
        : m_inner(inner)
    {
    }
    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title) override
    {
        told = true;
        return m_inner ? m_inner->message(text, icon, buttons, title) : MsgAnswer::Ok;
    }
    void beep() override
    {
        if (m_inner)
            m_inner->beep();
    }
    bool told = false;

private:
    Prompter* m_inner;
};

struct PrompterSwap {
    PrompterSwap(AppContext& context, Prompter* stand)
        : m_context(context)
        , m_was(context.prompter)
    {
        context.prompter = stand;
    }
    ~PrompterSwap() { m_context.prompter = m_was; }
    AppContext& m_context;
    Prompter* m_was;
};
}

void printFeastWritings(AppContext& context, const QStringList& gFeastWritings)
{
    CommonDialog& cdlPrint = *context.cdlPrint;
    CancelReporting reporting(cdlPrint);
    try {
        if (!cdlPrint.ShowPrinter())
            return;
    } catch (const DialogCancelled&) {
        return;
    }
    // PrintText lets other events run for a moment; the programme printed is
    // the one that stood when the reader chose Print.
    const QStringList writings = gFeastWritings;
    WatchingPrompter watching(context.prompter);
    PrompterSwap swap(context, &watching);
    // Printed to a file, the programme is one file rather than the last writing alone.
    PrintBatch batch(context);
    for (const QString& writing : writings) {
        PrintText(context, writing);
        if (watching.told)
            break;
    }
    batch.end();
}

FeastSave savetofile(AppContext& context, const QStringList& gFeastWritings)
{
    CommonDialog& cdlPrint = *context.cdlPrint;
    QString path;
    {
        CancelReporting reporting(cdlPrint);
        cdlPrint.Filter = QStringLiteral("Text File (*.txt)|*.txt");
        cdlPrint.InitDir = QStringLiteral("c:\\");
        cdlPrint.DialogTitle = QStringLiteral("Save Feast Writings");
        try {
            if (!cdlPrint.ShowSave())
                return FeastSave::NotWritten;
        } catch (const DialogCancelled&) {
            return FeastSave::NotWritten;
        }
        path = cdlPrint.FileName;
    }
    if (path.isEmpty())
        return FeastSave::NotWritten;
    // A folder is not a file to overwrite; the write below says why it fails.
    if (FileExists(path) && !QFileInfo(path).isDir()
        && context.prompter->message(
               QStringLiteral("File Exists. Overwrite it?"), MsgIcon::Question, MsgButtons::YesNo)
            != MsgAnswer::Yes)
        return FeastSave::NotWritten;
    try {
        writeTextFile(path, feastProgrammeFile(gFeastWritings));
    } catch (const TextFileError& error) {
        context.prompter->message(
            QStringLiteral("The feast writings could not be saved in the file \"%1\".\r\n\r\n%2")
                .arg(error.path(), error.reason()),
            MsgIcon::Exclamation);
        return FeastSave::Failed;
    }
    context.prompter->message(
        QStringLiteral(
            "Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word Pro, "
            "or WordPerfect etc. and load the file: \r\n\r\n")
            + path + QStringLiteral(" to edit it."),
        MsgIcon::Information);
    return FeastSave::Written;
}
