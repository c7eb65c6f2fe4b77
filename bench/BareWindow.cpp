// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the program's start-up: a bare Qt window that reads one page
// of ten sections from the same book file with plain SQLite and paints it in
// a text box as large as the main window's. It prints "painted" once the page
// is painted, then its peak memory, and ends.
//
// With --stay it stays open as the floor for the reader's actions, seen from
// outside: Shift+F1 to Shift+F9 show that many sections (a new page), F5,
// Ctrl+O and Ctrl+Y open a small dialog, Ctrl+H a list of 500 lines, Alt+N
// a message box, a click shows the page from the next section, and Esc
// closes a dialog or the box.

#include "PeakMemory.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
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

// A click answered as Next is: the page from the next section on.
class NextOnClick : public QObject {
public:
    NextOnClick(QPlainTextEdit& box, const QStringList& bodies)
        : QObject(&box)
        , m_box(box)
        , m_bodies(bodies)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            ++m_first;
            QString text;
            for (int i = m_first; i < m_first + 4 && i < m_bodies.size(); ++i)
                text += m_bodies[i] + QLatin1String("\n\n");
            m_box.setPlainText(text);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit& m_box;
    const QStringList& m_bodies;
    int m_first = 0;
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool stay = argc >= 3 && QByteArray(argv[1]) == "--stay";
    if (stay) {
        ++argv;
        --argc;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvessa-bare-window [--stay] BOOK\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT body FROM tblMain ORDER BY ID LIMIT 500", -1, &read, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    QString page;
    QStringList bodies;
    while (sqlite3_step(read) == SQLITE_ROW) {
        bodies << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_bytes(read, 0));
        if (bodies.size() <= 10)
            page += bodies.back() + QLatin1String("\n\n");
        if (!stay && bodies.size() == 10)
            break;
    }
    sqlite3_finalize(read);

    QPlainTextEdit box;
    box.setPlainText(page);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.setGeometry(area.x(), area.y(), qRound(area.width() * 0.98), qRound(area.height() * 0.95));
    }
    FirstPaint probe;
    if (stay) {
        for (int n = 1; n <= 9; ++n) {
            auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + n - 1)), &box);
            QObject::connect(shortcut, &QShortcut::activated, &box, [&box, &bodies, n] {
                QString text;
                for (int i = 0; i < n && i < bodies.size(); ++i)
                    text += bodies[i] + QLatin1String("\n\n");
                box.setPlainText(text);
            });
        }
        auto dialog = [&box](bool list, const QStringList& lines) {
            auto* window = new QDialog(&box);
            window->setAttribute(Qt::WA_DeleteOnClose);
            auto* layout = new QVBoxLayout(window);
            if (list) {
                auto* entries = new QListWidget(window);
                for (const QString& line : lines)
                    entries->addItem(line.left(60));
                layout->addWidget(entries);
                window->resize(600, 500);
            } else {
                layout->addWidget(new QLabel(QStringLiteral("A small dialog"), window));
                layout->addWidget(new QLineEdit(window));
            }
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, window);
            QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
            QObject::connect(buttons, &QDialogButtonBox::accepted, window, &QDialog::accept);
            layout->addWidget(buttons);
            window->show();
        };
        for (const QKeySequence& key : { QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_O),
                 QKeySequence(Qt::CTRL | Qt::Key_Y) }) {
            auto* shortcut = new QShortcut(key, &box);
            QObject::connect(shortcut, &QShortcut::activated, &box, [dialog] { dialog(false, {}); });
        }
        auto* message = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), &box);
        QObject::connect(message, &QShortcut::activated, &box,
            [&box] { QMessageBox::information(&box, QStringLiteral("Bare"), QStringLiteral("A message.")); });
        box.viewport()->installEventFilter(new NextOnClick(box, bodies));
        auto* headers = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), &box);
        QObject::connect(headers, &QShortcut::activated, &box, [dialog, &bodies] { dialog(true, bodies); });
    } else {
        box.viewport()->installEventFilter(&probe);
    }
    box.show();
    const int result = app.exec();
    sqlite3_close(db);
    return result;
}
