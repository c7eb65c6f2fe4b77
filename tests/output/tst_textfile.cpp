// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderLock.h"
#include "TestMain.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// An unreadable file gives a marker instead of an empty array, so it cannot pass for a file that
// is merely empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}

// Checks the bytes of encodeTextFile() without touching the disk, then writeTextFile() in
// temporary folders, both when it replaces a file and when it has to throw TextFileError.
class TestTextFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("codeset");
        QTest::addColumn<QByteArray>("bytes");
        // The accented letters are U+00E1 and U+00ED: two bytes each in UTF-8 (C3 A1, C3 AD) and
        // one each in Latin-1 (E1, ED).
        const QString bahai = QStringLiteral("Bah\u00e1'\u00ed");
        QTest::newRow("UTF-8 locale") << bahai << QByteArray("UTF-8") << QByteArray("Bah\xc3\xa1'\xc3\xad");
        // ANSI_X3.4-1968 is the name glibc gives the ASCII codeset of the C locale, which has no
        // accented letters.
        QTest::newRow("C locale keeps the letters in UTF-8")
            << bahai << QByteArray("ANSI_X3.4-1968") << QByteArray("Bah\xc3\xa1'\xc3\xad");
        QTest::newRow("Latin-1 locale") << bahai << QByteArray("ISO-8859-1") << QByteArray("Bah\xe1'\xed");
        QTest::newRow("Latin-1 cannot hold it: UTF-8")
            << QStringLiteral("\u05d0 and \u00e1") << QByteArray("ISO-8859-1")
            << QByteArray("\xd7\x90 and \xc3\xa1");
        // LF, CR LF and a lone CR each become one CR LF. The pair is not doubled, and the two line
        // feeds at the end stay two line ends.
        QTest::newRow("every line end becomes CR LF") << QStringLiteral(
            "a\nb\r\nc\rd\n\n") << QByteArray("UTF-8") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n");
    }
    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, codeset);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeTextFile(text, codeset), bytes);
    }

    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.txt"));
        // Longer than the second text, so a tail left over from it would show in the comparison.
        writeTextFile(path, QStringLiteral("first\nversion, quite a bit longer than the second"));
        writeTextFile(path, QStringLiteral("second\n"));
        QCOMPARE(readAll(path), QByteArray("second\r\n"));
        // Nothing left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("page.txt") });
    }

    void failureNamesTheFileAndKeepsIt_data()
    {
        QTest::addColumn<QString>("target"); // relative to a fresh folder
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("in a missing folder") << QStringLiteral("missing/page.txt");
        QTest::newRow("in a folder that takes no files") << QStringLiteral("locked/page.txt");
    }
    void failureNamesTheFileAndKeepsIt()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        const QString path = dir.filePath(target);
        const QString kept = dir.filePath(QStringLiteral("locked/page.txt"));
        {
            // The block closes the file, which puts its content on disk before the folder is
            // locked.
            QFile old(kept);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old content\r\n");
        }
        // Declared after the temporary folder, so it is released before that folder is removed.
        FolderLock lock(dir.filePath(QStringLiteral("locked")));
        if (!lock.locked())
            QSKIP("this file system cannot lock a folder");
        bool thrown = false;
        try {
            writeTextFile(path, QStringLiteral("new text"));
        } catch (const TextFileError& error) {
            thrown = true;
            // The error must name the path exactly as the caller passed it.
            QCOMPARE(error.path(), path);
            QVERIFY(!error.reason().isEmpty());
        }
        QVERIFY(thrown);
        // In the last row this file is the target itself; in the others it is a bystander.
        QCOMPARE(readAll(kept), QByteArray("the old content\r\n"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    }
};

CORVESSA_TEST(TestTextFile)
#include "tst_textfile.moc"
