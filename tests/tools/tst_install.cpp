// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "BookWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// A default-made Run stands for a program that gave no result: -1 matches none of the exit codes
// the tests expect (0, 1 and 2), so such a run fails them.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program, blocks until it ends and returns its exit code with both streams read as
// UTF-8. A program that cannot start, crashes or outlives the limit gives a default Run, with
// whatever it printed dropped, so the failure message is then empty.
Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
    const QString& folder = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With no folder given, the program inherits the working directory of the test itself.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The limit is in milliseconds, so a minute. The second wait lets the killed process end
    // before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // After a crash the exit code means nothing, so it is not passed on.
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are listed too, so a stray dot file in the installation shows up in the
    // comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the caller compares with a fixed list. The sort goes by
    // character code: capitals come before small letters, and "corvessa-book.1" before
    // "corvessa.1", since '-' is lower than '.'.
    files.sort();
    return files;
}

// Gives what follows "key=" on the first line that begins so, whatever group that line is in. A
// file that cannot be opened and a key that is absent both give an empty string.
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

// Installs the build once into a temporary prefix, then checks that one tree from several sides.
// Qt Test runs the slots in the order declared, and that matters: the list of files is compared
// before later slots write a book into the prefix or remove it. A slot ending in _data supplies
// the rows for the slot of the same name. If initTestCase fails, Qt Test runs none of the tests.
class TestInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_prefix;
    QProcessEnvironment m_bare; // no display, no home of the tester's
    // Serves the started programs as home and working folder, and holds their data and
    // configuration folders and the book that opensTheFileNamed writes.
    QTemporaryDir m_home;
    QTemporaryDir m_mime;
    // Empty once the file-type database is built; otherwise the reason fileTypeOfABook gives for
    // skipping its rows.
    QString m_mimeSkip;

private Q_SLOTS:
    void initTestCase()
    {
        // The --prefix argument overrides the prefix the build was configured with, so nothing
        // lands in the real one.
        const Run install = run(QStringLiteral(CORVESSA_CMAKE),
            { "--install", CORVESSA_BUILD_DIR, "--prefix", m_prefix.path() },
            QProcessEnvironment::systemEnvironment());
        QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));

        // This is a copy, taken before XDG_DATA_DIRS and XDG_DATA_HOME are changed below, so
        // programs started with m_bare do not see those changes. A test that needs a platform or
        // its own XDG folders adds them to its own copy.
        m_bare = QProcessEnvironment::systemEnvironment();
        for (const char* name :
            { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            m_bare.remove(name);
        m_bare.insert("HOME", m_home.path());

        // The file-type database a desktop makes from the installed types and
        // the common ones; read by this process only from here on.
        const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        const QString common = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        // A missing tool or missing common types skip one test and leave the others to run,
        // whereas a failed check here would stop them all.
        if (update.isEmpty() || !QFileInfo::exists(common)) {
            m_mimeSkip = QStringLiteral("update-mime-database or the common types are not installed "
                                        "(shared-mime-info; scripts/install-deps.sh installs it)");
        } else {
            // The tool takes the mime folder and reads the definitions from its packages
            // subfolder, so the copies go one level below the path it is given.
            const QString packages = m_mime.filePath(QStringLiteral("mime/packages"));
            QVERIFY(QDir().mkpath(packages));
            QVERIFY(QFile::copy(common, packages + QStringLiteral("/freedesktop.org.xml")));
            QVERIFY(QFile::copy(m_prefix.filePath("share/mime/packages/org.corvessa.Corvessa.xml"),
                packages + QStringLiteral("/org.corvessa.Corvessa.xml")));
            const Run made = run(update, { m_mime.filePath(QStringLiteral("mime")) },
                QProcessEnvironment::systemEnvironment());
            QVERIFY2(made.exitCode == 0, qPrintable(made.out + made.err));
            // The data folder is the parent of "mime", not "mime" itself. Both variables must be
            // set before fileTypeOfABook asks QMimeDatabase, which looks through these folders.
            qputenv("XDG_DATA_DIRS", m_mime.path().toLocal8Bit());
            // Names a folder that is never made, so file types the tester has defined at home
            // cannot change the answers.
            qputenv("XDG_DATA_HOME", m_mime.filePath(QStringLiteral("none")).toLocal8Bit());
        }
    }

    void holdsWhatItShould()
    {
        QStringList files = filesUnder(m_prefix.path());
        files.removeAll(QStringLiteral("share/vorlend/vorlend.mdb")); // a packager's book, when configured
        // Qt Print Support's module, where the program installed looks for it.
        const QString printModule = QStringLiteral(CORVESSA_INSTALL_LIBDIR "/corvessa/libcorvessa-print.so");
        // The library folder depends on how the build was configured, so the module cannot stand
        // in the fixed list below. removeAll returns how many entries it took out, so this one
        // call both requires the module and drops it from the list.
        QVERIFY2(files.removeAll(printModule) == 1, qPrintable(files.join(u' ')));
        // The configured path is taken relative to bin, as the program would see it, and
        // canonicalFilePath resolves it to the real file. It gives an empty string for a missing
        // file, but the check above has already shown the module to be there, so two empty strings
        // cannot pass as equal.
        QCOMPARE(QFileInfo(m_prefix.filePath(QStringLiteral("bin/" CORVESSA_PRINT_MODULE_INSTALLED)))
                     .canonicalFilePath(),
            QFileInfo(m_prefix.filePath(printModule)).canonicalFilePath());
        // The lists must match exactly: an extra file fails as well as a missing one. Whoever
        // installs a new file must add it here, in its sorted place.
        QCOMPARE(files,
            QStringList(
                { "bin/corvessa", "bin/corvessa-book", "share/applications/org.corvessa.Corvessa.desktop",
                    "share/doc/corvessa/LICENSE", "share/doc/corvessa/README.md",
                    "share/doc/corvessa/book-format.md", "share/doc/corvessa/settings.md",
                    "share/icons/hicolor/128x128/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/16x16/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/22x22/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/24x24/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/256x256/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/32x32/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/48x48/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/64x64/apps/org.corvessa.Corvessa.png",
                    "share/icons/hicolor/scalable/apps/org.corvessa.Corvessa.svg",
                    "share/man/man1/corvessa-book.1", "share/man/man1/corvessa.1",
                    "share/metainfo/org.corvessa.Corvessa.metainfo.xml",
                    "share/mime/packages/org.corvessa.Corvessa.xml" }));
        // The list above proves the names but not the permissions.
        for (const char* program : { "bin/corvessa", "bin/corvessa-book" })
            QVERIFY2(QFileInfo(QDir(m_prefix.path()).filePath(program)).isExecutable(), program);

        // The entry starts the program installed on the file opened, for the
        // book's own file type, and shows the icon installed.
        const QString entry = m_prefix.filePath("share/applications/org.corvessa.Corvessa.desktop");
        QCOMPARE(valueOf(entry, "Exec"), QStringLiteral("corvessa %f"));
        // The semicolon ends each item of a list in a desktop entry, so it is part of the value.
        QCOMPARE(valueOf(entry, "MimeType"), QStringLiteral("application/x-corvessa-book;"));
        QCOMPARE(valueOf(entry, "Icon"), QStringLiteral("org.corvessa.Corvessa"));

        // Each size an icon theme looks for, drawn at that size.
        for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
            // arg() fills both places of %1, so 16 gives "16x16".
            const QString name
                = QStringLiteral("share/icons/hicolor/%1x%1/apps/org.corvessa.Corvessa.png").arg(size);
            const QImage png(m_prefix.filePath(name));
            // QImage is null when the file is missing or cannot be decoded.
            QVERIFY2(!png.isNull(), qPrintable(name));
            QCOMPARE(png.size(), QSize(size, size));
            // The middle must be fully opaque, which catches a blank, transparent picture of the
            // right size. For size 16 the pixel looked at is (8, 8).
            QVERIFY2(
                png.hasAlphaChannel() && png.pixelColor(size / 2, size / 2).alpha() == 255, qPrintable(name));
        }

        QFile icon(m_prefix.filePath("share/icons/hicolor/scalable/apps/org.corvessa.Corvessa.svg"));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QXmlStreamReader svg(&icon);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        // Reads to the end so that broken XML anywhere in the file is found, not just in the root
        // tag. atEnd() is also true after an error, so the loop ends then too, and hasError()
        // tells the two apart.
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));

        QFile metainfo(m_prefix.filePath("share/metainfo/org.corvessa.Corvessa.metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray xml = metainfo.readAll();
        QVERIFY(xml.contains("<id>org.corvessa.corvessa</id>"));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">org.corvessa.Corvessa.desktop</launchable>"));
        // Ties the metadata to the build: raising the version without adding a release entry fails
        // here. The closing quote keeps 1.2 from matching 1.20. The search is by bytes, so version
        // must be the first attribute, one space after the tag name.
        QVERIFY(xml.contains("<release version=\"" CORVESSA_VERSION "\""));
        QVERIFY(xml.contains("<project_license>GPL-3.0-or-later</project_license>"));
        QVERIFY(xml.contains("<metadata_license>CC0-1.0</metadata_license>"));
    }

    void passesTheValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry")
            << "desktop-file-validate" << QStringList() << "share/applications/org.corvessa.Corvessa.desktop";
        QTest::newRow("AppStream metadata")
            << "appstreamcli" << QStringList { "validate", "--pedantic", "--no-net" }
            << "share/metainfo/org.corvessa.Corvessa.metainfo.xml";
    }

    void passesTheValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(validator);
        // A validator that is not installed skips its own row; the other row still runs.
        if (program.isEmpty())
            QSKIP(qPrintable(
                validator + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)")));
        const Run result
            = run(program, arguments << m_prefix.filePath(file), QProcessEnvironment::systemEnvironment());
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        // Every remark fails, the pedantic ones included.
        for (const QString& line : (result.out + result.err).split(QLatin1Char('\n'))) {
            // The exit code alone is not enough, as a validator may end with 0 and still print
            // remarks. Besides the two words, a line tagged with a letter counts: "P: ..." is a
            // pedantic remark, "I: ..." an informational one.
            const bool remark = line.contains(QStringLiteral("warning"))
                || line.contains(QStringLiteral("error"))
                || QRegularExpression(QStringLiteral("^[EWIP]: ")).match(line).hasMatch();
            QVERIFY2(!remark, qPrintable(line));
        }
    }

    // Help and version answer on the terminal: without a display, a window
    // could not even be tried.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        // The answer need only occur somewhere in the output. The line end in the version rows
        // makes sure the version stops there, so 1.2 does not pass for 1.20.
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
        // m_bare has QT_QPA_PLATFORM removed as well, so no offscreen platform helps the program
        // out.
        const Run result = run(m_prefix.filePath(program), { argument }, m_bare, m_home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(answer), qPrintable(result.out));
    }

    // Options are checked before a display is looked for: a mistake is told
    // on the terminal, with the usage, wherever the program is started.
    void refusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Holds the first line of the message alone; the usage that follows is the same for each
        // row and is added in the test.
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown option") << QStringList { "--bogus" } << "corvessa: Unknown option 'bogus'.";
        QTest::newRow("--book without a value")
            << QStringList { "--book" } << "corvessa: Missing value after '--book'.";
        QTest::newRow("two files") << QStringList { "a.mdb", "b.mdb" }
                                   << "corvessa: only one book can be opened; 2 files were named.";
        QTest::newRow("--book and a file") << QStringList { "--book", "a.mdb",
            "b.mdb" } << "corvessa: name the book once: with --book or as FILE, not both.";
    }

    void refusesBadOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // Runs each mistake without a platform and with the offscreen one. The first run expects
        // 2, not the 1 that saysThereIsNoDisplay expects, which shows that the options are judged
        // first.
        for (const bool display : { false, true }) {
            QProcessEnvironment environment = m_bare;
            if (display)
                environment.insert("QT_QPA_PLATFORM", "offscreen");
            const Run result = run(m_prefix.filePath("bin/corvessa"), arguments, environment, m_home.path());
            QCOMPARE(result.exitCode, 2);
            QCOMPARE(result.out, QString());
            // Compared whole, so any further line on the error stream, such as a warning from Qt,
            // fails the row.
            QCOMPARE(result.err,
                error
                    + QStringLiteral(
                        "\nUsage: corvessa [options] [FILE]\nTry 'corvessa --help' for more.\n"));
        }
    }

    // Where no display is reachable, one line says so; Qt's plug-in message
    // (which speaks of reinstalling) is never reached.
    void saysThereIsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // An empty platform leaves QT_QPA_PLATFORM unset.
        QTest::addColumn<QString>("platform");
        QTest::newRow("no arguments") << QStringList() << QString();
        QTest::newRow("a book named") << QStringList { "--book", "vorlend.mdb" } << QString();
        QTest::newRow("X asked for") << QStringList { "vorlend.mdb" } << "xcb";
        QTest::newRow("Wayland asked for") << QStringList() << "wayland";
        QTest::newRow("-platform xcb") << QStringList { "-platform", "xcb" } << QString();
    }

    void saysThereIsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QProcessEnvironment environment = m_bare;
        environment.remove("XDG_RUNTIME_DIR"); // where a compositor's socket might be
        if (!platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", platform);
        const Run result = run(m_prefix.filePath("bin/corvessa"), arguments, environment, m_home.path());
        // 1 marks the missing display, as against 2 for bad options.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        // Exactly one line end means one line; its beginning is fixed below and the rest may vary.
        QCOMPARE(result.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(result.err.startsWith(QStringLiteral("corvessa: there is no display to show the window on")),
            qPrintable(result.err));
    }

    // `corvessa FILE`, as a file manager starts it from the desktop entry,
    // opens that file, wherever it is and whatever it is called.
    void opensTheFileNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "@" stands for the path of the book, which the test fills in.
        QTest::newRow("FILE") << QStringList { "@" };
        QTest::newRow("--book FILE") << QStringList { "--book", "@" };
        QTest::newRow("FILE after an option") << QStringList { "--quit-after-first-page", "@" };
    }

    void opensTheFileNamed()
    {
        QFETCH(QStringList, arguments);
        // Takes away any book in the installation, so that the program cannot paint that one when
        // it fails to open the one named. findsTheInstalledBook comes later and writes its own.
        QFile::remove(m_prefix.filePath("share/vorlend/vorlend.mdb"));
        // The space in the name and a folder other than the working one test that the path arrives
        // whole.
        const QString book = m_home.filePath("elsewhere/a book.mdb");
        // The rows share one book: the first to run writes it and the others find it there.
        if (!QFileInfo::exists(book)) {
            QVERIFY(QDir(m_home.path()).mkpath("elsewhere"));
            BookWriter::write("@page 1\n@section 1\nThe book named.\n", book);
        }
        arguments.replaceInStrings(QStringLiteral("@"), book);
        // Without this option the program would not end by itself and run() would kill it. The
        // third row already has it, to test the order, so it is added just to the others:
        // "--book", "@" becomes "--quit-after-first-page", "--book" and the path.
        if (!arguments.contains(QStringLiteral("--quit-after-first-page")))
            arguments.prepend(QStringLiteral("--quit-after-first-page"));

        QProcessEnvironment environment = m_bare;
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        const Run result = run(m_prefix.filePath("bin/corvessa"), arguments, environment, m_home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.startsWith(QStringLiteral("painted\n")), qPrintable(result.out));
    }

    // The book's file type, in the desktop's file-type database as installed:
    // a file named vorlend.mdb that begins with SQLite's header, and neither
    // an older Access book of that name nor any other SQLite file.
    void fileTypeOfABook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("type");
        // The sizes are given because both headers contain zero bytes, at which a QByteArray made
        // from a plain literal would stop. Here 15 characters and the final zero make 16.
        const QByteArray sqlite("SQLite format 3\0", 16);
        // Four bytes, the 15 characters of the name and a zero make 20. Without the size this
        // array would be empty, as its first byte is zero.
        const QByteArray jet("\0\x01\0\0Standard Jet DB\0", 20);
        // Just this row has both the name and the header, and gets the book's type. Change the
        // header and the name's ending decides for Access; change the name and the common types
        // decide, by ending or by content.
        QTest::newRow("SQLite vorlend.mdb") << "vorlend.mdb" << sqlite << "application/x-corvessa-book";
        QTest::newRow("Access vorlend.mdb") << "vorlend.mdb" << jet << "application/vnd.ms-access";
        QTest::newRow("SQLite other.mdb") << "other.mdb" << sqlite << "application/vnd.ms-access";
        QTest::newRow("SQLite other.sqlite3") << "other.sqlite3" << sqlite << "application/vnd.sqlite3";
        QTest::newRow("SQLite without a name") << "" << sqlite << "application/vnd.sqlite3";
    }

    void fileTypeOfABook()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        QFETCH(QString, type);
        if (m_mimeSkip.size())
            QSKIP(qPrintable(m_mimeSkip));
        // Fills the data up to 4096 bytes: 4080 times 'x' after the SQLite header, 4076 after the
        // other.
        const QByteArray data = start + QByteArray(4096 - start.size(), 'x');
        QMimeDatabase mime;
        // With no name to go by, the content alone decides.
        const QMimeType found
            = name.isEmpty() ? mime.mimeTypeForData(data) : mime.mimeTypeForFileNameAndData(name, data);
        QCOMPARE(found.name(), type);
    }

    // The book in the installation's data folder is found by the program
    // installed beside it, with no book in the reader's folders.
    void findsTheInstalledBook()
    {
        // mkpath also succeeds when the folder is already there, as it is when a packager's book
        // was installed.
        QVERIFY(QDir(m_prefix.path()).mkpath("share/vorlend"));
        const QString book = m_prefix.filePath("share/vorlend/vorlend.mdb");
        // Clears a book left by the installation, so that the one painted is the one written here.
        QFile::remove(book);
        BookWriter::write("@page 1\n@section 1\nThe installed book.\n", book);

        QProcessEnvironment environment = m_bare;
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // These folders are in the temporary home, where the tests put no book, so the installed
        // one is left to be found.
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        const Run result = run(
            m_prefix.filePath("bin/corvessa"), { "--quit-after-first-page" }, environment, m_home.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The probe says "painted" once the first page is on screen (and may go on to more figures).
        QVERIFY2(result.out.startsWith(QStringLiteral("painted\n")), qPrintable(result.out));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc file must be included after it;
// without that, its meta-object would be undefined when linking.
CORVESSA_TEST(TestInstall)
#include "tst_install.moc"
