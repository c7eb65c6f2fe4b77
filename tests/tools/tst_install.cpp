#include "TestMain.h"

#include "BookWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    const QString& folder = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString valueOf(const QString& desktopFile, const QString& key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return QString();
}

}

class TestInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_prefix;
    QProcessEnvironment m_bare; // no display, no home of the tester's
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        const Run install = run(QStringLiteral(CORVESSA_CMAKE),
            { "--install", CORVESSA_BUILD_DIR, "--prefix", m_prefix.path() },
            QProcessEnvironment::systemEnvironment());
        QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));

        m_bare = QProcessEnvironment::systemEnvironment();
        for (const char* name :
            { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            m_bare.remove(name);
        m_bare.insert("HOME", m_home.path());
    }

    void holdsWhatItShould()
    {
        QStringList files = filesUnder(m_prefix.path());
        files.removeAll(QStringLiteral("share/vorlend/vorlend.mdb")); // a packager's book, when configured
        QCOMPARE(files,
            QStringList({ "bin/corvessa", "bin/corvessa-book",
                "share/applications/org.corvessa.Corvessa.desktop", "share/doc/corvessa/README.md",
                "share/doc/corvessa/book-format.md", "share/doc/corvessa/settings.md",
                "share/icons/hicolor/scalable/apps/org.corvessa.Corvessa.svg",
                "share/man/man1/corvessa-book.1", "share/man/man1/corvessa.1",
                "share/metainfo/org.corvessa.Corvessa.metainfo.xml" }));
        for (const char* program : { "bin/corvessa", "bin/corvessa-book" })
            QVERIFY2(QFileInfo(QDir(m_prefix.path()).filePath(program)).isExecutable(), program);

        // The entry starts the program installed and shows the icon installed.
        const QString entry = m_prefix.filePath("share/applications/org.corvessa.Corvessa.desktop");
        QCOMPARE(valueOf(entry, "Exec"), QStringLiteral("corvessa"));
        QCOMPARE(valueOf(entry, "Icon"), QStringLiteral("org.corvessa.Corvessa"));

        QFile icon(m_prefix.filePath("share/icons/hicolor/scalable/apps/org.corvessa.Corvessa.svg"));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QXmlStreamReader svg(&icon);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));

        QFile metainfo(m_prefix.filePath("share/metainfo/org.corvessa.Corvessa.metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">org.corvessa.Corvessa.desktop</launchable>"));
        QVERIFY(xml.contains("<release version=\"" CORVESSA_VERSION "\""));
    }

    void passesTheValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry")
            << "desktop-file-validate" << QStringList() << "share/applications/org.corvessa.Corvessa.desktop";
        QTest::newRow("AppStream metadata") << "appstreamcli" << QStringList { "validate", "--no-net" }
                                            << "share/metainfo/org.corvessa.Corvessa.metainfo.xml";
    }

    void passesTheValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(validator);
        if (program.isEmpty())
            QSKIP(qPrintable(
                validator + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        const Run result
            = run(program, arguments << m_prefix.filePath(file), QProcessEnvironment::systemEnvironment());
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QVERIFY2(!result.out.contains(QStringLiteral("warning"))
                && !result.err.contains(QStringLiteral("warning")),
            qPrintable(result.out + result.err));
    }

    // Help and version answer on the terminal: without a display, a window
    // could not even be tried.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("answer");
        QTest::newRow("corvessa --version") << "bin/corvessa"
                                            << "--version"
                                            << "Corvessa " CORVESSA_VERSION "\n";
        QTest::newRow("corvessa --help") << "bin/corvessa"
                                         << "--help"
                                         << "--book <PATH>";
        QTest::newRow("corvessa -h") << "bin/corvessa"
                                     << "-h"
                                     << "Corvessa: Study Tool";
        QTest::newRow("corvessa-book --version") << "bin/corvessa-book"
                                                 << "--version"
                                                 << "corvessa-book (Corvessa) " CORVESSA_VERSION "\n";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, argument);
        QFETCH(QString, answer);
        const Run result = run(m_prefix.filePath(program), { argument }, m_bare, m_home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(answer), qPrintable(result.out));
    }

    // The book in the installation's data folder is found by the program
    // installed beside it, with no book in the reader's folders.
    void findsTheInstalledBook()
    {
        QVERIFY(QDir(m_prefix.path()).mkpath("share/vorlend"));
        const QString book = m_prefix.filePath("share/vorlend/vorlend.mdb");
        QFile::remove(book);
        BookWriter::write("@page 1\n@section 1\nThe installed book.\n", book);

        QProcessEnvironment environment = m_bare;
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        const Run result = run(
            m_prefix.filePath("bin/corvessa"), { "--quit-after-first-page" }, environment, m_home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The probe says "painted" once the first page is on screen (and may go on to more figures).
        QVERIFY2(result.out.startsWith(QStringLiteral("painted\n")), qPrintable(result.out));
    }
};

CORVESSA_TEST(TestInstall)
#include "tst_install.moc"
