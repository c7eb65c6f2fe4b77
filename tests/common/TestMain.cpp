// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include "QtPrintSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct Entry {
    const char* name;
    std::function<QObject*()> make;
};
std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}
}

void TestMain::registerClass(const char* name, std::function<QObject*()> make)
{
    registry().push_back({ name, std::move(make) });
}

int TestMain::run(int argc, char** argv)
{
    // Whatever a test makes in the reader's data folder (a copy of a book
    // that cannot be written) lands in a folder of the run's own.
    QTemporaryDir dataHome;
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    // Qt Print Support is linked in: the module stays beside the program.
    QtPrintSupport printSupport;
    useLinkedPrintSupport(&printSupport);
    QString only;
    std::vector<char*> args { argv[0] };
    int first = 1;
    if (argc > 1 && argv[1][0] != '-') {
        only = QString::fromLocal8Bit(argv[1]);
        first = 2;
    }
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);

    int failures = 0;
    bool ran = false;
    for (const Entry& entry : registry()) {
        if (!only.isEmpty() && only != QLatin1String(entry.name))
            continue;
        ran = true;
        std::unique_ptr<QObject> test(entry.make());
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    if (!ran) {
        std::fprintf(stderr, "no test class named %s\n", qPrintable(only));
        return 2;
    }
    return failures;
}

int main(int argc, char** argv)
{
    return TestMain::run(argc, argv);
}
