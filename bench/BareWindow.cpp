// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the program's start-up: a bare Qt window that reads one page
// of ten sections from the same book file with plain SQLite and paints it in
// a text box as large as the main window's. It prints "painted" once the page
// is painted, then its peak memory, and ends.

#include "PeakMemory.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {
class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("painted\ncpu-ms %.1f\n", threadCpuMs());
                std::printf("peak-kib %ld\n", peakMemoryKib());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvessa-bare-window BOOK\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY ID LIMIT 10", -1, &read, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    QString page;
    while (sqlite3_step(read) == SQLITE_ROW) {
        page += QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_bytes(read, 0));
        page += QLatin1String("\n\n");
    }
    sqlite3_finalize(read);

    QPlainTextEdit box;
    box.setPlainText(page);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.setGeometry(area.x(), area.y(), qRound(area.width() * 0.98), qRound(area.height() * 0.95));
    }
    FirstPaint probe;
    box.viewport()->installEventFilter(&probe);
    box.show();
    const int result = app.exec();
    sqlite3_close(db);
    return result;
}
