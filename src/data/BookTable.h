// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The book's one table, held in memory: the whole book is a few megabytes, so
// it is read once and every find scans memory. Opening reads the first rows
// at once, enough for the first pages, and the rest on a worker thread of its
// own; whatever needs a row beyond those, or the whole table, waits for the
// worker (under the hourglass) and then sees the whole book, so no caller can
// tell the difference but by the speed. The note column is the only one
// written; an edited note stays pending until its write succeeds.

#include "CriteriaTable.h"
#include "FoldedColumn.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class Database;

class BookTable final : public CriteriaTable, public std::enable_shared_from_this<BookTable> {
public:
    // Throws BookError naming the file when it cannot be opened or is not a
    // book, or when its first rows cannot be read.
    static std::shared_ptr<BookTable> open(const QString& path);
    // Opens path now, for the next open() of the same path on this thread
    // to take; the next open() of another path lets it go. Whatever opening
    // it ahead could not do, that open() does again and reports as ever.
    // Start-up opens the book here while another core makes the font list,
    // before the splash asks for its font. Returns the table opened (none
    // where it could not be).
    static std::weak_ptr<const BookTable> openAhead(const QString& path);
    ~BookTable() override; // stops a load that still runs

    QString path() const { return m_path; }

    int rowCount() const override; // the whole book: waits for it
    int intValue(BookField field, int row) const override;
    QString textValue(BookField field, int row) const override;
    const FoldedColumn& folded(BookField field) const override; // waits for the whole book

    // True when the row exists; waits for the whole book only for a row
    // beyond those read so far.
    bool hasRow(int row) const;
    // The rows in memory so far, and whether the whole book is.
    int loadedRows() const { return int(m_rows.ids.size()); }
    bool isComplete() const;
    // A load that fails after opening (the rest of the file is unreadable)
    // leaves the table with the rows read so far and calls this once, on the
    // thread that opened the table, with a message naming the file.
    void setLoadFailedHandler(std::function<void(const QString&)> handler);

    int id(int row) const { return rows(row).ids[size_t(row)]; }
    int page(int row) const { return rows(row).pages[size_t(row)]; }
    QString body(int row) const;
    QString roman(int row) const;
    QString note(int row) const;

    // Changes the note in memory and holds it for writing.
    void setNote(int row, const QString& text);
    // The same for a text begun over another note than the one in memory
    // (a note kept from an earlier run, begun over what the book held then):
    // it is written only over that base, and kept with whatever else the
    // book holds by then.
    void setNote(int row, const QString& text, const QString& base);
    // What the book held when the pending note on the row was begun (Null
    // where none is pending).
    QString pendingBase(int row) const;
    bool hasPending() const { return !m_pending.empty(); }
    int pendingCount() const { return int(m_pending.size()); }
    bool isPending(int row) const { return m_pending.count(row) != 0; }
    // Writes each pending note in its own transaction, and only over the
    // note this table last read or wrote for that record: another program
    // (another copy of Corvessa) may have written the book since. When it
    // has, nothing is lost: the note becomes the other text, an empty line
    // and this one, and the merge is listed for takeMerged(). A note whose
    // write fails stays pending. Returns false with the first error in *error.
    // shownRow is the row whose note the reader sees (none: -1).
    bool flushPending(QString* error, int shownRow = -1);

    // A note that another program had changed under a pending one.
    struct MergedNote {
        int row = 0;
        QString theirs; // what the book held
        QString mine; // what was pending
        QString kept; // what the note is now, in the book and here
    };
    // The merges since the last call, oldest first.
    std::vector<MergedNote> takeMerged();
    // How two texts of one note are kept together.
    static QString mergedNote(const QString& theirs, const QString& mine);

    // While one is shut, a load started reads nothing of the rest of the
    // book until it opens, or until a caller begins to wait for the load.
    // Start-up keeps one shut until the first page is painted, so the read
    // does not take the processor from the window and the display server
    // on a machine with few cores. Opens when destroyed.
    class LoadGate {
    public:
        LoadGate();
        ~LoadGate();
        LoadGate(const LoadGate&) = delete;
        LoadGate& operator=(const LoadGate&) = delete;
        void open();

    private:
        bool m_open = false;
    };

    // For tests: while one lives, every load started holds back before it
    // hands the rest of the book over, until release() or until a caller
    // begins to wait for it (after whenWaiting has run, on the caller's
    // thread). So a test can make an operation arrive while the load runs.
    class LoadHold {
    public:
        LoadHold();
        ~LoadHold();
        void release();
        void setWhenWaiting(std::function<void()> callback);
    };

    // Told true as a caller begins to wait for the rest of the book, false
    // when it is there: the window shows its hourglass meanwhile. The data
    // layer has no window of its own, so the program installs it once.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);

    // One part of the book as read.
    struct Rows {
        std::vector<int> ids;
        std::vector<int> pages;
        FoldedColumn bodies; // bodies are read-only: held once, as UTF-8
        std::vector<char> bodyNull;
        QByteArray romanText;
        std::vector<qsizetype> romanStart { 0 };
        std::vector<char> romanNull;
        std::map<int, QString> notes; // row -> note; a Null note is not there
    };
    struct Load;

private:
    BookTable() = default;
    // The rows as they stand, waiting for the whole book first when row is
    // beyond them.
    const Rows& rows(int row) const
    {
        if (row >= int(m_rows.ids.size()))
            waitComplete();
        return m_rows;
    }
    static std::function<void(bool)>& waitIndicator();
    void startLoad();
    void waitComplete() const;
    void takeLoad() const; // on the opening thread, once the worker is done
    void summarizeBodies() const;

    QString m_path;
    std::unique_ptr<Database> m_db;
    mutable Rows m_rows;
    mutable std::shared_ptr<Load> m_load; // while the rest of the book is read
    std::function<void(const QString&)> m_loadFailed;
    mutable FoldedColumn m_foldedNotes;
    mutable bool m_notesFolded = false;
    struct PendingNote {
        QString text;
        QString base; // the note as last read or written, which the book must still hold
    };
    std::map<int, PendingNote> m_pending; // by row
    std::vector<MergedNote> m_merged;
    bool m_checkedWhole = false; // the file found undamaged before its first write
    // Which file stands at the book's place. A sync tool or a restored
    // backup may put another there, and a move or a deletion take it away;
    // SQLite then refuses to write to the file this connection opened, so
    // the notes go to the file now at the place.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identityAt(const QString& path);
    // Connects again to the book's place where this connection cannot take
    // the notes there; throws BookError when the place holds no file.
    void reconnectForNotes(int shownRow);
    // After another file came to the book's place: its notes, where its
    // sections read as this table's do, are the notes from now on (a sync
    // tool brings those written on another machine). A note that waits to
    // be written stays as typed, and so does the one the reader sees: an
    // edit of it goes on from what the reader saw, and is merged with the
    // file's.
    void takeNotesOfTheFile(int shownRow);
    // The note in memory, and in the folded copy the note search reads.
    void holdNote(int row, const QString& text);
    FileIdentity m_file;
    // Makes the bodies' pair summary while nothing else wants the cores;
    // last, so that it is stopped and joined before the rows go.
    mutable std::jthread m_summarizer;
};
