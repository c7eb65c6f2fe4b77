// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookLocator.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks the order in which places are tried for vorlend.mdb, which copy is chosen, what is
// reported when there is none and what passes for an existing file. Before a case, init() makes a
// temporary folder, moves the process into its cwd subfolder and names two roots in m_where, which
// the tests hand to the search functions. The roots are mere names until touch() makes the folders
// for a file. cleanup() has to move back out, since the current folder belongs to the whole
// process.
void touch(const QString& path)
{
    // For a bare name QFileInfo::path() gives ".", so files in the current folder go the same way.
    // A failed QVERIFY below ends this helper and marks the test failed, yet the calling test runs
    // on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
}

// Every case runs in a fresh folder that serves as the current folder and
// holds the two roots, so nothing outside it is ever looked at.
class TestBookLocator : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_previous;
    BookLocations m_where;

private Q_SLOTS:
    void init()
    {
        // The folder of the case before is removed, with its files, when the new one takes its
        // place; cleanup() has left it by then.
        m_dir = QTemporaryDir();
        QVERIFY(m_dir.isValid());
        m_previous = QDir::currentPath();
        const QString cwd = m_dir.filePath(QStringLiteral("cwd"));
        // setCurrent() fails on a folder that does not exist, so mkpath() comes first.
        QVERIFY(QDir().mkpath(cwd) && QDir::setCurrent(cwd));
        m_where = BookLocations { m_dir.filePath(QStringLiteral("user")),
            m_dir.filePath(QStringLiteral("system")) };
    }
    void cleanup() { QDir::setCurrent(m_previous); }

    void candidatesInOrder()
    {
        // Asked of the system, not built from m_dir: where the temporary folder is reached through
        // a symbolic link, the two can be spelt differently.
        const QString cwd = QDir::currentPath();
        const QString u = m_where.userRoot, s = m_where.systemRoot;
        const QStringList expected {
            u + QStringLiteral("/vorlend/vorlend.mdb"),
            s + QStringLiteral("/vorlend/vorlend.mdb"),
            QStringLiteral("vorlend.mdb"),
            cwd + QStringLiteral("/vorlend.mdb"),
            u + QStringLiteral("/mirvane/vorlend/vorlend.mdb"),
            s + QStringLiteral("/mirvane/vorlend/vorlend.mdb"),
            u + QStringLiteral("/dolvith/vorlend/vorlend.mdb"),
            s + QStringLiteral("/dolvith/vorlend/vorlend.mdb"),
            u + QStringLiteral("/pevrask/vorlend/vorlend.mdb"),
            s + QStringLiteral("/pevrask/vorlend/vorlend.mdb"),
        };
        QCOMPARE(bookCandidates(m_where), expected);
    }

    // Each candidate wins over every later one: with copies at candidate k
    // and at every place after it, candidate k is chosen.
    void firstCandidateWins_data()
    {
        QTest::addColumn<int>("first");
        for (int k = 0; k < 10; ++k)
            QTest::addRow("try %d", k + 1) << k;
    }
    // With first = 5 there are files at indexes 5 to 9 and index 5 must be the answer. With first
    // = 3 the file also satisfies index 2, the bare name, so that earlier spelling is expected.
    void firstCandidateWins()
    {
        QFETCH(int, first);
        const QStringList candidates = bookCandidates(m_where);
        for (int k = first; k < candidates.size(); ++k)
            if (k != 3) // the current-folder candidate is the same file as try 3
                touch(candidates[k]);
        if (first == 3)
            touch(candidates[3]);
        const QString expected = first == 3 ? candidates[2] : candidates[first];
        QCOMPARE(findBook(m_where), expected);
    }

    void relativeNameKeptAsTested()
    {
        touch(QStringLiteral("vorlend.mdb"));
        QCOMPARE(findBook(m_where), QStringLiteral("vorlend.mdb"));
    }

    // A folder of the right name sits at the third and fourth tries. The search has to pass it by
    // and go on to the tenth, where the one real file is.
    void folderIsNotABook()
    {
        QVERIFY(QDir().mkpath(QStringLiteral("vorlend.mdb")));
        const QString last = m_where.systemRoot + QStringLiteral("/pevrask/vorlend/vorlend.mdb");
        touch(last);
        QCOMPARE(findBook(m_where), last);
        QVERIFY(!FileExists(QStringLiteral("vorlend.mdb")));
    }

    void nothingAnywhere()
    {
        QCOMPARE(findBook(m_where), QString());
        const QString cwd = QDir::currentPath();
        const QString u = m_where.userRoot, s = m_where.systemRoot;
        // Tries 3 and 4 are one file, listed once, by its full path.
        QCOMPARE(bookNotFoundMessage(m_where),
            QStringLiteral("Unable to find: vorlend.mdb\r\n\r\n"
                           "Please make sure it is in the same directory as this program.\r\n\r\n"
                           "Places searched:\r\n")
                + QStringList(
                    { u + QStringLiteral("/vorlend/vorlend.mdb"), s + QStringLiteral("/vorlend/vorlend.mdb"),
                        cwd + QStringLiteral("/vorlend.mdb"),
                        u + QStringLiteral("/mirvane/vorlend/vorlend.mdb"),
                        s + QStringLiteral("/mirvane/vorlend/vorlend.mdb"),
                        u + QStringLiteral("/dolvith/vorlend/vorlend.mdb"),
                        s + QStringLiteral("/dolvith/vorlend/vorlend.mdb"),
                        u + QStringLiteral("/pevrask/vorlend/vorlend.mdb"),
                        s + QStringLiteral("/pevrask/vorlend/vorlend.mdb") })
                      .join(QStringLiteral("\r\n")));
        QVERIFY(!QDir(m_where.userRoot).exists()); // the search creates nothing
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty name") << QString() << false;
        QTest::newRow("no such file") << QStringLiteral("nothing.mdb") << false;
        QTest::newRow("no such folder") << QStringLiteral("none/vorlend.mdb") << false;
        QTest::newRow("a folder") << QStringLiteral(".") << false;
        QTest::newRow("a file") << QStringLiteral("here.mdb") << true;
        // What counts is that the file is there, not that it can be opened.
        QTest::newRow("unreadable file") << QStringLiteral("locked.mdb") << true;
    }
    void fileExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        touch(QStringLiteral("here.mdb"));
        touch(QStringLiteral("locked.mdb"));
        // Comes after touch(), which has to open the file for writing.
        QFile::setPermissions(QStringLiteral("locked.mdb"), QFileDevice::Permissions());
        QCOMPARE(FileExists(path), exists);
        // The owner's rights come back before the folder is deleted, as some systems refuse to
        // delete a file without write permission.
        QFile::setPermissions(QStringLiteral("locked.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

CORVESSA_TEST(TestBookLocator)
#include "tst_booklocator.moc"
