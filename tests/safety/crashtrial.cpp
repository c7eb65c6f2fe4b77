// SPDX-License-Identifier: GPL-3.0-or-later
// corvessa-crashtrial: the program as main() wires it, driven from inside
// for the crash trials of the safety tests; the test kills it and looks at
// what the book holds afterwards. Built for the tests only.
//
//   corvessa-crashtrial write BOOK SETTINGS-FOLDER
//       types a note on section 1, leaves it for section 2, types a note
//       there, leaves it for section 1, and so on; after each write has
//       returned it prints "wrote SECTION N", N counting from 1.
//   corvessa-crashtrial typing BOOK SETTINGS-FOLDER
//       types into the note of section 1 without a pause, one character
//       every 20 ms, and prints "typed N" after the N-th, until killed.
//   corvessa-crashtrial type BOOK SETTINGS-FOLDER
//       sets bookmark 0, types a note on section 1 and prints "typed"; then
//       waits, with the note still in the box, for the end the test sends.

#include "AppContext.h"
#include "Book.h"
#include "Clock.h"
#include "DataControl.h"
#include "FillTables.h"
#include "NoteKeeper.h"
#include "PageView.h"
#include "ProgramControllers.h"
#include "Prompter.h"
#include "RecordCursor.h"
#include "Safeguards.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include "CrashTrialNote.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {
// Nobody reads a box here: it is printed, and the cautious answer given.
class PrintingPrompter final : public Prompter {
public:
    MsgAnswer message(const QString& text, MsgIcon, MsgButtons buttons, const QString&) override
    {
        std::printf("message %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    void beep() override { }
};

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void typeNote(QPlainTextEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Typed for a start, then pasted at length, as a reader often does.
    const qsizetype typed = std::min<qsizetype>(text.size(), 24);
    QTest::keyClicks(box, text.left(typed));
    box->insertPlainText(text.mid(typed));
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: corvessa-crashtrial write|type BOOK SETTINGS-FOLDER\n", stderr);
        return 2;
    }
    const QByteArray mode(argv[1]);

    PrintingPrompter prompter;
    SettingsStore store(QFile::decodeName(argv[3]) + QStringLiteral("/vorlend.ini"));
    SystemClock clock;
    AppContext ctx;
    ctx.prompter = &prompter;
    ctx.clock = &clock;
    ctx.store = &store;
    ctx.bookPath = QFile::decodeName(argv[2]);

    FillTables(ctx);
    store.LoadSettings(ctx.settings);
    Book book;
    frmMain window(ctx, book);
    if (!window.load())
        return 1;
    ProgramControllers controllers(ctx, book, window);
    PageView& page = controllers.page;
    NoteKeeper& noteKeeper = controllers.noteKeeper;
    if (!page.open())
        return 1;
    Safeguards safeguards(window);
    QTimer::singleShot(0, &noteKeeper, &NoteKeeper::checkAtStart);
    window.show();

    auto* next = window.controls().datMain->findChild<QToolButton*>(QStringLiteral("cmdNext"));
    auto* previous = window.controls().datMain->findChild<QToolButton*>(QStringLiteral("cmdPrevious"));
    if (mode == "write") {
        QTimer::singleShot(0, &window, [&] {
            say("ready");
            for (int n = 1;; ++n) {
                const int section = CrashTrialNote::sectionOf(n);
                typeNote(window.controls().txtNote, CrashTrialNote::text(n));
                QTest::mouseClick(section == 1 ? next : previous, Qt::LeftButton);
                if (book.cursor().hasPendingNote())
                    return; // the write failed: a message says why
                say("wrote " + QByteArray::number(section) + ' ' + QByteArray::number(n));
            }
        });
    } else if (mode == "typing") {
        auto* keys = new QTimer(&window);
        QObject::connect(keys, &QTimer::timeout, &window, [&window, n = 0]() mutable {
            ++n;
            QTest::keyClicks(window.controls().txtNote, CrashTrialNote::typed(n).right(1));
            say("typed " + QByteArray::number(n));
        });
        keys->start(20);
    } else if (mode == "type") {
        QTimer::singleShot(0, &window, [&] {
            ctx.settings.bookmarks[0] = BookmarkSlot { QStringLiteral("Kept at the end"), QStringLiteral("1"),
                QStringLiteral("1"), QStringLiteral("1") };
            typeNote(window.controls().txtNote, CrashTrialNote::text(1));
            say("typed");
        });
    } else {
        return 2;
    }
    const int status = app.exec();
    // A signal-driven end that could not keep everything is not a success.
    return status == 0 && (window.lostAtEnd() || noteKeeper.lostAtEnd()) ? 1 : status;
}
