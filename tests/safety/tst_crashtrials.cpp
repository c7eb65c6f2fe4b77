// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookFixture.h"
#include "CrashTrialNote.h"
#include "Database.h"
#include "NoteRecovery.h"
#include "PrivateXServer.h"
#include "TestMain.h"
#include "Unwritable.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <map>

namespace {
constexpr int kTrials = 50;

struct Run {
    QProcess process;
    QByteArray out;
    QMap<QString, QString> extra; // more of the environment

    // display: an X server to run on; offscreen without one.
    bool start(const char* mode, const QString& book, const QString& settings, const QString& display = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
            display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
            // libxkbcommon-x11 gives strndup names that end at their length,
            // not at a NUL; strict string checks would report that.
            const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
            if (!asan.isEmpty())
                environment.insert(QStringLiteral("ASAN_OPTIONS"),
                    QString(asan).replace(
                        QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0")));
        }
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(CORVESSA_CRASHTRIAL), { QLatin1String(mode), book, settings });
        return process.waitForStarted(10000);
    }
    bool waitFor(const QByteArray& line, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(line + '\n')) {
            if (clock.elapsed() > ms || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
            out += process.readAllStandardOutput();
        }
        return true;
    }
    void finish()
    {
        process.waitForFinished(20000);
        out += process.readAllStandardOutput();
    }
};

QString quickCheck(const QString& path)
{
    // Opened as the program opens it, so that a journal left by the kill is rolled back first.
    Database db(path, Database::Mode::ReadWrite);
    Statement check = db.prepare("PRAGMA quick_check");
    return check.step() ? QString::fromUtf8(check.columnText(0)) : QStringLiteral("no answer");
}

QString describe(const QString& note)
{
    return note.isNull() ? QStringLiteral("(none)")
                         : note.left(20) + QStringLiteral("… %1 chars").arg(note.size());
}
}

// The program killed at random moments while it writes notes: each note is
// afterwards the old text or the new one, never a mixture, and the new one
// whenever its write had returned; the file passes SQLite's own check.
class TestCrashTrials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAtARandomMoment()
    {
        QRandomGenerator random(20261222);
        int writesSeen = 0;
        int killedMidWrite = 0;
        for (int trial = 1; trial <= kTrials; ++trial) {
            BookFixture book(BookFixture::numbered(6));
            QTemporaryDir settings;
            Run run;
            QVERIFY(run.start("write", book.path(), settings.path()));
            QVERIFY2(run.waitFor("ready"), run.out.constData());
            const int wait = int(random.bounded(400));
            QTest::qWait(wait);
            run.process.kill(); // SIGKILL
            run.finish();
            QVERIFY2(!run.out.contains("message"), run.out.constData());

            // The last write that returned, for each section, and the one in flight.
            std::map<int, int> returned;
            int last = 0;
            for (const QByteArray& line : run.out.split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 3 && words[0] == "wrote") {
                    returned[words[1].toInt()] = words[2].toInt();
                    last = words[2].toInt();
                }
            }
            writesSeen += last;
            const QString where
                = QStringLiteral("trial %1, killed after %2 ms and %3 writes").arg(trial).arg(wait).arg(last);
            QCOMPARE(quickCheck(book.path()), QStringLiteral("ok"));
            for (int section : { 1, 2 }) {
                const QString stored = book.storedNote(section);
                const QString old
                    = returned.count(section) ? CrashTrialNote::text(returned[section]) : QString();
                const int inFlight = last + 1;
                const bool maybeNew = CrashTrialNote::sectionOf(inFlight) == section;
                if (stored == old)
                    continue;
                QVERIFY2(maybeNew && stored == CrashTrialNote::text(inFlight),
                    qPrintable(
                        where + QStringLiteral(": section %1 holds %2").arg(section).arg(describe(stored))));
                ++killedMidWrite;
            }
        }
        qInfo("%d trials, %d writes returned, %d kills after a write had landed but before it was reported",
            kTrials, writesSeen, killedMidWrite);
        QVERIFY(writesSeen > kTrials); // the kills fell among writes, not all before the first
    }

    // Killed while the reader types on without a pause: the book holds what
    // was typed up to at most the longest wait before the kill (with a
    // generous second for a busy machine).
    void killedWhileTypingWithoutAPause()
    {
        // Four in the suite; CORVESSA_TYPING_TRIALS=30 repeats the longer
        // trial by hand.
        const int kTypingTrials = qEnvironmentVariableIsSet("CORVESSA_TYPING_TRIALS")
            ? std::max(1, qEnvironmentVariableIntValue("CORVESSA_TYPING_TRIALS"))
            : 4;
        constexpr qint64 kLongestWaitMs = 2000;
        QRandomGenerator random(20261225);
        qint64 worst = 0;
        for (int trial = 1; trial <= kTypingTrials; ++trial) {
            BookFixture book(BookFixture::numbered(6));
            QTemporaryDir settings;
            Run run;
            QVERIFY(run.start("typing", book.path(), settings.path()));
            QVERIFY2(run.waitFor("typed 1"), run.out.constData());
            // When each keystroke was seen here, which is no earlier than it was typed.
            QElapsedTimer clock;
            clock.start();
            QList<qint64> seenAt { 0 };
            // Later than the longest wait and its allowance: a program that
            // waits for a pause would have written nothing by then.
            const qint64 killAt = 3200 + random.bounded(1300);
            while (clock.elapsed() < killAt) {
                run.process.waitForReadyRead(20);
                run.out += run.process.readAllStandardOutput();
                while (run.out.contains(QByteArray("typed ") + QByteArray::number(seenAt.size() + 1) + '\n'))
                    seenAt.append(clock.elapsed());
            }
            run.process.kill(); // SIGKILL
            const qint64 killed = clock.elapsed();
            run.finish();
            QVERIFY2(!run.out.contains("message"), run.out.constData());
            QCOMPARE(quickCheck(book.path()), QStringLiteral("ok"));

            const QString stored = book.storedNote(1);
            const qsizetype kept = stored.size();
            QVERIFY2(stored == CrashTrialNote::typed(int(kept)),
                qPrintable(QStringLiteral("trial %1: the book holds %2").arg(trial).arg(describe(stored))));
            // The first keystroke the book lacks, and how long before the kill it was typed.
            const qint64 lost = kept < seenAt.size() ? killed - seenAt[kept] : 0;
            worst = std::max(worst, lost);
            {
                QVERIFY2(lost <= kLongestWaitMs + 1000,
                    qPrintable(
                        QStringLiteral("trial %1: killed after %2 ms, %3 keystrokes seen, %4 in the book: "
                                       "%5 ms of typing lost")
                            .arg(trial)
                            .arg(killed)
                            .arg(seenAt.size())
                            .arg(kept)
                            .arg(lost)));
            }
        }
        qInfo("%d trials, at most %lld ms of typing lost", kTypingTrials, worst);
    }

    void endedWithTheNoteInTheBox_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void endedWithTheNoteInTheBox()
    {
        QFETCH(int, signal);
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        Run run;
        QVERIFY(run.start("type", book.path(), settings.path()));
        QVERIFY2(run.waitFor("typed"), run.out.constData());
        QCOMPARE(book.storedNote(1), QString());
        ::kill(pid_t(run.process.processId()), signal);
        run.finish();
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY2(!run.out.contains("message"), run.out.constData());
        QCOMPARE(quickCheck(book.path()), QStringLiteral("ok"));
        QCOMPARE(book.storedNote(1), CrashTrialNote::text(1));
        QSettings ini(settings.filePath(QStringLiteral("vorlend.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Settings/BookMarkText0")).toString(),
            QStringLiteral("Kept at the end"));
        QVERIFY(
            !QFile::exists(NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini")))));
    }

    // Neither the book nor the settings folder takes a write when the
    // session ends the run: the note goes to the state folder, the end says
    // why, and its status is not a success.
    void endedWhereNothingCanBeWritten()
    {
        BookFixture book(BookFixture::numbered(6));
        QTemporaryDir settings;
        QTemporaryDir state;
        if (!book.setReadOnly(true) || !setUnwritable(settings.path(), true))
            QSKIP("this file system cannot make the book or the folder read-only");
        Run run;
        run.extra.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        // Nor the reader's data folder, where a copy of the book would take the note.
        run.extra.insert(QStringLiteral("XDG_DATA_HOME"), settings.path());
        QVERIFY(run.start("type", book.path(), settings.path()));
        QVERIFY2(run.waitFor("typed"), run.out.constData());
        ::kill(pid_t(run.process.processId()), SIGTERM);
        run.finish();
        const QByteArray said = run.process.readAllStandardError();
        setUnwritable(settings.path(), false);
        QVERIFY(book.setReadOnly(false));
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QVERIFY(run.process.exitCode() != 0);
        QVERIFY2(said.contains("your settings could not be saved"), said.constData());
        QVERIFY2(said.contains("the note could not be saved to the book"), said.constData());
        QCOMPARE(book.storedNote(1), QString());
        const QString kept = state.filePath(QStringLiteral("vorlend/vorlend-unsaved-notes.json"));
        QVERIFY(QFile::exists(kept));
        const QList<RecoveredNote> notes = NoteRecovery(
            NoteRecovery::besideSettings(settings.filePath(QStringLiteral("vorlend.ini"))), { kept })
                                               .notesFor(book.path());
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].text, CrashTrialNote::text(1));
    }

    // The display goes away under the program (the X server crashes, a
    // remote session drops): Qt ends the process, but only after what a
    // logout saves is saved.
    void displayLostWithTheNoteInTheBox()
    {
        constexpr int trials = 5;
        for (int trial = 1; trial <= trials; ++trial) {
            PrivateXServer server;
            QVERIFY2(server.running(), qPrintable(server.why()));
            BookFixture book(BookFixture::numbered(6));
            QTemporaryDir settings;
            Run run;
            QVERIFY(run.start("type", book.path(), settings.path(), server.display()));
            QVERIFY2(run.waitFor("typed"), run.out.constData());
            QCOMPARE(book.storedNote(1), QString());
            server.kill();
            run.finish();
            QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
            QVERIFY(run.process.exitCode() != 0); // ended by the loss, and says so
            QCOMPARE(quickCheck(book.path()), QStringLiteral("ok"));
            QVERIFY2(book.storedNote(1) == CrashTrialNote::text(1),
                qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(describe(book.storedNote(1)))));
            QSettings ini(settings.filePath(QStringLiteral("vorlend.ini")), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("Settings/BookMarkText0")).toString(),
                QStringLiteral("Kept at the end"));
        }
    }
};

CORVESSA_TEST(TestCrashTrials)
#include "tst_crashtrials.moc"
