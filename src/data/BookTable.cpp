// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookTable.h"

#include "BookDiagnosis.h"
#include "BookError.h"
#include "Database.h"
#include "JetDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {
// Enough for the first pages (at most ten sections and the one after) and a
// few turns of them; read before the window shows.
constexpr int kFirstRows = 64;

constexpr const char* kReadAll = "SELECT ID, page, body, note, roman FROM tblMain ORDER BY ID";
// The rest after the first rows: from the last ID read on, skipping the rows
// of that ID that were read already (IDs need not be unique in any file).
constexpr const char* kReadRest
    = "SELECT ID, page, body, note, roman FROM tblMain WHERE ID >= ?1 ORDER BY ID";

QString notABook(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 could not be opened as a book:\n%2")
        .arg(QFileInfo(path).absoluteFilePath(), reason);
}

void appendRow(const Statement& read, BookTable::Rows& rows)
{
    // Notes are written back by ID: one cut down to fit would name another record.
    const qint64 id = read.columnInt64(0);
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        throw BookError(QStringLiteral("The record ID %1 is too large for a section.").arg(id));
    rows.ids.push_back(int(id));
    rows.pages.push_back(read.columnInt(1));
    rows.bodies.append(read.columnText(2));
    rows.bodyNull.push_back(read.columnIsNull(2));
    if (!read.columnIsNull(3))
        rows.notes.emplace_hint(
            rows.notes.end(), int(rows.ids.size()) - 1, QString::fromUtf8(read.columnText(3)));
    rows.romanText.append(read.columnText(4));
    rows.romanStart.push_back(rows.romanText.size());
    rows.romanNull.push_back(read.columnIsNull(4));
}

// The connection notes are written through: a note the reader typed must
// survive a power cut once written.
std::unique_ptr<Database> notesConnection(const QString& path)
{
    auto db = std::make_unique<Database>(path, Database::Mode::ReadWrite);
    db->exec("PRAGMA synchronous = FULL");
    return db;
}

// A book's file as a message names it: in full, though it was given relative.
QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The same note, a Null note (none) told from an empty one.
bool sameNote(const QString& a, const QString& b)
{
    return a == b && a.isNull() == b.isNull();
}

QString textAt(
    const QByteArray& text, const std::vector<qsizetype>& start, const std::vector<char>& isNull, int row)
{
    if (isNull[size_t(row)])
        return QString();
    const qsizetype from = start[size_t(row)];
    const qsizetype length = start[size_t(row) + 1] - from;
    if (length == 0)
        return QString(QLatin1String(""));
    return QString::fromUtf8(text.constData() + from, length);
}

// The tests' hold on loads (BookTable::LoadHold).
struct HoldState {
    std::mutex mutex;
    std::condition_variable changed;
    int holds = 0;
    bool released = false;
    std::function<void()> whenWaiting;
    int shutGates = 0;
};
HoldState& holdState()
{
    static HoldState state;
    return state;
}
}

// What the opening thread and the worker share. The worker writes rows and
// error, then sets done under the mutex; the opening thread reads them only
// after seeing done.
struct BookTable::Load {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool held = false; // started under a LoadHold
    bool gated = false; // started while a LoadGate was shut
    bool needed = false; // under the hold state's mutex: a caller waits for it
    std::atomic<bool> cancel { false };
    Rows rows;
    QString error;
    std::thread worker;
};

BookTable::LoadHold::LoadHold()
{
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    ++state.holds;
    state.released = false;
}

BookTable::LoadHold::~LoadHold()
{
    release();
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    if (--state.holds == 0)
        state.whenWaiting = nullptr;
}

void BookTable::LoadHold::setWhenWaiting(std::function<void()> callback)
{
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    state.whenWaiting = std::move(callback);
}

void BookTable::LoadHold::release()
{
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    state.released = true;
    state.changed.notify_all();
}

BookTable::LoadGate::LoadGate()
{
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    ++state.shutGates;
}

BookTable::LoadGate::~LoadGate()
{
    open();
}

void BookTable::LoadGate::open()
{
    if (m_open)
        return;
    m_open = true;
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    --state.shutGates;
    state.changed.notify_all();
}

namespace {
std::shared_ptr<BookTable>& openedAhead()
{
    // Made after the loads' shared state, so that a table still held here
    // at exit goes before that state does.
    holdState();
    static std::shared_ptr<BookTable> table;
    return table;
}
}

std::weak_ptr<const BookTable> BookTable::openAhead(const QString& path)
{
    try {
        openedAhead() = open(path);
    } catch (const BookError&) {
        openedAhead().reset();
    }
    return openedAhead();
}

std::shared_ptr<BookTable> BookTable::open(const QString& path)
{
    if (std::shared_ptr<BookTable> ahead = std::exchange(openedAhead(), nullptr);
        ahead && ahead->m_path == path)
        return ahead;
    if (isJetDatabase(path))
        throw BookError(jetBookMessage(path));
    std::shared_ptr<BookTable> table(new BookTable);
    table->m_path = path;
    bool more = false;
    try {
        table->m_db = notesConnection(path);
        table->m_file = identityAt(path).value_or(FileIdentity {});
        // Names the columns the program relies on, so a file without them is
        // refused here, before anything is shown or written.
        Statement read = table->m_db->prepare(kReadAll);
        Rows& rows = table->m_rows;
        while (int(rows.ids.size()) < kFirstRows && read.step())
            appendRow(read, rows);
        more = int(rows.ids.size()) == kFirstRows && read.step();
    } catch (const BookError& error) {
        throw BookError(bookOpenFailure(path, error.message()));
    }
    if (more)
        table->startLoad();
    return table;
}

void BookTable::startLoad()
{
    auto load = std::make_shared<Load>();
    {
        const std::lock_guard lock(holdState().mutex);
        load->held = holdState().holds > 0 && !holdState().released;
        load->gated = holdState().shutGates > 0;
    }
    // The worker starts from a copy of the rows read so far; their notes are
    // taken over from this table when it hands the rest over, so an edit made
    // meanwhile is kept.
    Rows& rows = load->rows;
    // The file's size bounds its text, so the body buffer is never copied
    // as it grows; pages never written to cost no memory. The columns of
    // one number a row are sized from the rows read so far: grown by
    // doubling, they would leave each smaller copy behind in the worker's
    // heap, which the process keeps.
    const qsizetype fileBytes = QFileInfo(m_path).size();
    const qsizetype readBytes = m_rows.bodies.bytesOf(0, m_rows.bodies.rowCount()) + m_rows.romanText.size();
    // A row holds its ID and page beside its text: never under 32 bytes of the file.
    const qsizetype perRow
        = std::max<qsizetype>(32, readBytes / std::max<qsizetype>(1, qsizetype(m_rows.ids.size())));
    const size_t expected = size_t(std::min<qsizetype>(fileBytes / perRow * 5 / 4 + 64, 1 << 22));
    auto copy = [expected](auto& to, const auto& from) {
        to.reserve(std::max(expected, from.size()));
        to.assign(from.begin(), from.end());
    };
    copy(rows.ids, m_rows.ids);
    copy(rows.pages, m_rows.pages);
    copy(rows.bodyNull, m_rows.bodyNull);
    rows.romanText = m_rows.romanText;
    copy(rows.romanStart, m_rows.romanStart);
    copy(rows.romanNull, m_rows.romanNull);
    rows.bodies.reserve(fileBytes, int(expected));
    for (int row = 0; row < m_rows.bodies.rowCount(); ++row)
        rows.bodies.append(m_rows.bodies.text(row));
    const int lastId = m_rows.ids.back();
    const int readAlready = int(std::count(m_rows.ids.begin(), m_rows.ids.end(), lastId));

    const QPointer<QCoreApplication> app = QCoreApplication::instance();
    const std::weak_ptr<BookTable> self = weak_from_this();
    const QString path = m_path;
    load->worker = std::thread([load, app, self, path, lastId, readAlready] {
        pthread_setname_np(pthread_self(), "corvessa-book");
        if (load->gated) {
            HoldState& state = holdState();
            std::unique_lock lock(state.mutex);
            state.changed.wait(
                lock, [&] { return state.shutGates == 0 || load->needed || load->cancel.load(); });
        }
        QString error;
        try {
            Database db(path, Database::Mode::ReadOnly);
            // One pass over the file: a large page cache would only hold memory.
            db.exec("PRAGMA cache_size = -256");
            Statement read = db.prepare(kReadRest);
            read.bind(1, qint64(lastId));
            int skip = readAlready;
            while (!load->cancel.load(std::memory_order_relaxed) && read.step()) {
                if (skip > 0 && read.columnInt64(0) == lastId) {
                    --skip;
                    continue;
                }
                appendRow(read, load->rows);
            }
        } catch (const BookError& failure) {
            error = notABook(path, failure.message());
        } catch (const std::bad_alloc&) {
            error = notABook(path, QStringLiteral("There is not enough memory to hold the book."));
        }
        if (load->held) {
            HoldState& state = holdState();
            std::unique_lock lock(state.mutex);
            state.changed.wait(lock, [&] { return state.released || load->cancel.load(); });
        }
        {
            const std::lock_guard lock(load->mutex);
            load->error = error;
            load->done = true;
        }
        load->finished.notify_all();
        // Hands the rows over as soon as the opening thread is free, so that
        // a later wait finds them in place.
        if (app) {
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (const std::shared_ptr<BookTable> table = self.lock())
                        table->takeLoad();
                },
                Qt::QueuedConnection);
        }
    });
    m_load = std::move(load);
}

BookTable::~BookTable()
{
    if (m_load) {
        {
            // Under the mutex, so a worker between its test and its wait
            // cannot miss the wake.
            const std::lock_guard lock(holdState().mutex);
            m_load->cancel = true;
        }
        holdState().changed.notify_all();
        if (m_load->worker.joinable())
            m_load->worker.join();
    }
}

bool BookTable::isComplete() const
{
    if (!m_load)
        return true;
    const std::lock_guard lock(m_load->mutex);
    return m_load->done;
}

std::function<void(bool)>& BookTable::waitIndicator()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

void BookTable::setWaitIndicator(std::function<void(bool)> indicator)
{
    waitIndicator() = std::move(indicator);
}

void BookTable::waitComplete() const
{
    if (!m_load)
        return;
    bool done;
    {
        const std::lock_guard lock(m_load->mutex);
        done = m_load->done;
    }
    if (!done) {
        const std::function<void(bool)> indicator = waitIndicator();
        if (indicator)
            indicator(true);
        if (m_load->gated) {
            HoldState& state = holdState();
            const std::lock_guard lock(state.mutex);
            m_load->needed = true;
            state.changed.notify_all();
        }
        if (m_load->held) {
            HoldState& state = holdState();
            std::function<void()> whenWaiting;
            {
                const std::lock_guard lock(state.mutex);
                whenWaiting = state.whenWaiting;
            }
            if (whenWaiting)
                whenWaiting();
            const std::lock_guard lock(state.mutex);
            state.released = true;
            state.changed.notify_all();
        }
        std::unique_lock lock(m_load->mutex);
        m_load->finished.wait(lock, [&] { return m_load->done; });
        lock.unlock();
        if (indicator)
            indicator(false);
    }
    takeLoad();
}

void BookTable::takeLoad() const
{
    if (!m_load)
        return;
    {
        const std::lock_guard lock(m_load->mutex);
        if (!m_load->done)
            return;
    }
    const std::shared_ptr<Load> load = std::move(m_load);
    load->worker.join();
    if (!load->error.isEmpty()) {
        if (m_loadFailed)
            m_loadFailed(load->error);
        return;
    }
    Rows& rows = load->rows;
    for (auto& [row, text] : m_rows.notes)
        rows.notes.insert_or_assign(row, std::move(text));
    m_rows = std::move(rows);
    summarizeBodies();
}

void BookTable::summarizeBodies() const
{
    // The place on this thread, which searches; filled on the other.
    const std::shared_ptr<FoldedColumn::SummaryPlace> place = m_rows.bodies.placeForPairSummary();
    const FoldedColumn* bodies = &m_rows.bodies;
    m_summarizer = std::jthread([place, bodies](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "corvessa-pairs");
        // Only on a core nothing else wants: the reader's first clicks and
        // the display come first, and until it is done a find reads the
        // whole text as before.
        const sched_param idle {};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        bodies->fillPairSummary(*place, stop);
    });
}

void BookTable::setLoadFailedHandler(std::function<void(const QString&)> handler)
{
    m_loadFailed = std::move(handler);
}

bool BookTable::hasRow(int row) const
{
    if (row < 0)
        return false;
    return row < int(rows(row).ids.size());
}

int BookTable::rowCount() const
{
    waitComplete();
    return int(m_rows.ids.size());
}

int BookTable::intValue(BookField field, int row) const
{
    switch (field) {
    case BookField::ID:
        return id(row);
    case BookField::Page:
        return page(row);
    default:
        return 0;
    }
}

QString BookTable::textValue(BookField field, int row) const
{
    switch (field) {
    case BookField::Body:
        return body(row);
    case BookField::Note:
        return note(row);
    case BookField::Roman:
        return roman(row);
    case BookField::ID:
        return QString::number(id(row));
    case BookField::Page:
        return QString::number(page(row));
    }
    return QString();
}

const FoldedColumn& BookTable::folded(BookField field) const
{
    waitComplete();
    if (field != BookField::Note)
        return m_rows.bodies;
    if (!m_notesFolded) {
        // Row by row in one pass over the notes there are: most rows have
        // none, and a text for each of them would cost more than the search.
        const int rows = int(m_rows.ids.size());
        qsizetype bytes = rows;
        for (const auto& [row, text] : m_rows.notes)
            bytes += text.size() * 3;
        m_foldedNotes = FoldedColumn();
        m_foldedNotes.reserve(bytes, rows);
        int next = 0;
        for (const auto& [row, text] : m_rows.notes) {
            if (row < next || row >= rows)
                continue;
            m_foldedNotes.appendEmpty(row - next);
            m_foldedNotes.append(text.toUtf8());
            next = row + 1;
        }
        m_foldedNotes.appendEmpty(rows - next);
        m_notesFolded = true;
    }
    return m_foldedNotes;
}

QString BookTable::body(int row) const
{
    const Rows& all = rows(row);
    if (all.bodyNull[size_t(row)])
        return QString();
    const QByteArrayView text = all.bodies.text(row);
    return text.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(text);
}

QString BookTable::note(int row) const
{
    const Rows& all = rows(row);
    const auto at = all.notes.find(row);
    return at == all.notes.end() ? QString() : at->second;
}

QString BookTable::roman(int row) const
{
    const Rows& all = rows(row);
    return textAt(all.romanText, all.romanStart, all.romanNull, row);
}

void BookTable::setNote(int row, const QString& text)
{
    rows(row);
    // The first edit since the last write remembers what the book held then.
    const auto pending = m_pending.find(row);
    setNote(row, text, pending == m_pending.end() ? note(row) : pending->second.base);
}

void BookTable::setNote(int row, const QString& text, const QString& base)
{
    rows(row);
    holdNote(row, text);
    m_pending[row] = PendingNote { text, base };
}

QString BookTable::pendingBase(int row) const
{
    const auto pending = m_pending.find(row);
    return pending == m_pending.end() ? QString() : pending->second.base;
}

void BookTable::holdNote(int row, const QString& text)
{
    if (text.isNull())
        m_rows.notes.erase(row);
    else
        m_rows.notes.insert_or_assign(row, text);
    if (m_notesFolded)
        m_foldedNotes.setRow(row, text.toUtf8());
}

QString BookTable::mergedNote(const QString& theirs, const QString& mine)
{
    return theirs + QStringLiteral("\r\n\r\n") + mine;
}

std::vector<BookTable::MergedNote> BookTable::takeMerged()
{
    return std::exchange(m_merged, {});
}

std::optional<BookTable::FileIdentity> BookTable::identityAt(const QString& path)
{
    struct stat at { };
    if (::stat(QFile::encodeName(path).constData(), &at) != 0)
        return std::nullopt;
    return FileIdentity { quint64(at.st_dev), quint64(at.st_ino) };
}

void BookTable::reconnectForNotes(int shownRow)
{
    const std::optional<FileIdentity> now = identityAt(m_path);
    if (!now)
        throw BookError(QStringLiteral("The book file %1 is no longer there: it was moved or deleted while "
                                       "Corvessa had it open.")
                            .arg(shownPath(m_path)));
    if (*now != m_file) {
        std::unique_ptr<Database> there;
        try {
            there = notesConnection(m_path);
            // SQLite takes an empty file (a sync tool's conflict, say) for
            // an empty database: the columns a book has tell.
            there->prepare(kReadAll);
        } catch (const BookError& failure) {
            throw BookError(QStringLiteral("The book file %1 was replaced while Corvessa had it open, by a "
                                           "file that is not a book to write to: %2")
                                .arg(shownPath(m_path), failure.message()));
        }
        m_db = std::move(there);
        m_file = *now;
        m_checkedWhole = false;
        takeNotesOfTheFile(shownRow);
        return;
    }
    // SQLite opens a write-protected book for reading alone, and that
    // connection stays so: once the file can be written (the reader has
    // changed its rights), a connection of its own takes the notes.
    if (sqlite3_db_readonly(m_db->handle(), "main") != 1)
        return;
    try {
        std::unique_ptr<Database> again = notesConnection(m_path);
        if (sqlite3_db_readonly(again->handle(), "main") == 0)
            m_db = std::move(again);
    } catch (const BookError&) {
        // Still not to be opened: the write fails and says so.
    }
}

void BookTable::takeNotesOfTheFile(int shownRow)
{
    // Rows still being read take their notes from the file the load reads.
    if (m_load)
        return;
    try {
        Statement read = m_db->prepare("SELECT ID, note, body FROM tblMain WHERE ID IN "
                                       "(SELECT ID FROM tblMain GROUP BY ID HAVING count(*) = 1)");
        const std::vector<int>& ids = m_rows.ids; // in ID order
        while (read.step()) {
            const qint64 id = read.columnInt64(0);
            const auto [first, last] = std::equal_range(ids.begin(), ids.end(), id);
            if (last - first != 1)
                continue;
            const int row = int(first - ids.begin());
            if (row == shownRow || m_pending.count(row) || read.columnText(2) != m_rows.bodies.text(row))
                continue;
            const QString there = read.columnIsNull(1) ? QString() : QString::fromUtf8(read.columnText(1));
            if (!sameNote(there, note(row)))
                holdNote(row, there);
        }
    } catch (const BookError&) {
        // The notes shown stay as they were; a write still compares with the file.
    }
}

bool BookTable::flushPending(QString* error, int shownRow)
{
    if (m_pending.empty())
        return true;
    try {
        reconnectForNotes(shownRow);
    } catch (const BookError& failure) {
        if (error)
            *error = failure.message();
        return false;
    }
    bool allWritten = true;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        try {
            const int row = it->first;
            const qint64 id = m_rows.ids[size_t(row)];
            std::optional<MergedNote> merged;
            // Read and written under one write lock, so no other program can
            // come between the comparison and the write.
            m_db->exec("BEGIN IMMEDIATE");
            try {
                // A write into a damaged page can change other sections'
                // texts; the whole file is checked once (milliseconds even
                // for a long book) before the first note goes in.
                if (!m_checkedWhole) {
                    Statement check = m_db->prepare("PRAGMA quick_check(1)");
                    const QString verdict = check.step() ? QString::fromUtf8(check.columnText(0)) : QString();
                    if (verdict != QLatin1String("ok"))
                        throw BookError(
                            QStringLiteral("The book is damaged (%1), so no note is written to it "
                                           "that could spread the damage. A copy from a backup "
                                           "may be whole.")
                                .arg(verdict));
                    m_checkedWhole = true;
                }
                QString text = it->second.text;
                Statement read = m_db->prepare("SELECT note, body FROM tblMain WHERE ID = ?1");
                read.bind(1, id);
                if (read.step()) {
                    // A file put in the book's place, or copied over it, may
                    // be another book or another edition: a section that now
                    // reads otherwise than the one the reader wrote on takes
                    // no note.
                    if (read.columnText(1) != m_rows.bodies.text(row))
                        throw BookError(
                            QStringLiteral("The section with the record ID %1 reads otherwise in the book "
                                           "file %2 than when Corvessa read it (the file was replaced or "
                                           "changed while open), so the note is not written into it.")
                                .arg(id)
                                .arg(shownPath(m_path)));
                    const QString inBook
                        = read.columnIsNull(0) ? QString() : QString::fromUtf8(read.columnText(0));
                    const QString& base = it->second.base;
                    const bool unchanged = sameNote(inBook, base);
                    // Another program's text is kept unless it is what this
                    // one writes anyway, or nothing at all.
                    if (!unchanged && !inBook.isEmpty() && inBook != text) {
                        merged = MergedNote { row, inBook, text, mergedNote(inBook, text) };
                        text = merged->kept;
                    }
                }
                read.reset();
                Statement write = m_db->prepare("UPDATE tblMain SET note = ?1 WHERE ID = ?2");
                write.bind(1, text);
                write.bind(2, id);
                write.step();
                // A record deleted by another program, or an ID that several
                // records share, would lose the note or overwrite others.
                const int changed = sqlite3_changes(m_db->handle());
                if (changed != 1)
                    throw BookError(changed == 0
                            ? QStringLiteral("The section with the record ID %1 is no longer in the book.")
                                  .arg(m_rows.ids[size_t(it->first)])
                            : QStringLiteral("Several sections of the book share the record ID %1.")
                                  .arg(m_rows.ids[size_t(it->first)]));
                m_db->exec("COMMIT");
                if (merged) {
                    holdNote(row, merged->kept);
                    m_merged.push_back(*merged);
                }
            } catch (const BookError&) {
                try {
                    m_db->exec("ROLLBACK");
                } catch (const BookError&) {
                }
                throw;
            }
            it = m_pending.erase(it);
        } catch (const BookError& failure) {
            if (allWritten && error)
                *error = sqlite3_db_readonly(m_db->handle(), "main") == 1
                    ? QStringLiteral("The book file is read-only: the note is written as soon as the file "
                                     "can be written.")
                    : failure.message();
            allWritten = false;
            ++it;
        }
    }
    return allWritten;
}
