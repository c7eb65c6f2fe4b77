// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace {
// Copies the message at once, since SQLite may overwrite its buffer on the next call on this
// connection.
QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}
}

Statement::Statement(sqlite3* db, const char* sql)
    : m_db(db)
{
    // Compiles only the first statement in sql. The destructor does not run when a constructor
    // throws, so the failure path finalizes here, after taking the message.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        const QString message = errorOf(db);
        sqlite3_finalize(m_stmt);
        throw BookError(message);
    }
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // Leaves the source with null, which sqlite3_finalize ignores, so the statement is finalized
    // once.
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bind(int index, QByteArrayView utf8)
{
    // SQLite binds NULL for a null pointer, so an empty view passes "" to stay an empty text.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which the QString overload needs because its
    // UTF-8 buffer is a temporary.
    sqlite3_bind_text(m_stmt, index, utf8.data() ? utf8.data() : "", int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const QString& text)
{
    if (text.isNull())
        bindNull(index);
    else
        bind(index, QByteArrayView(text.toUtf8()));
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is taken before the reset, which leaves the statement ready to run again with
    // its bindings kept.
    const QString message = errorOf(m_db);
    sqlite3_reset(m_stmt);
    throw BookError(message);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the old values; after this, a parameter not bound again reads as
    // NULL.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnInt(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

qint64 Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::columnIsNull(int column) const
{
    // Tells NULL from a real 0, which columnInt() returns for both. Ask before reading the value,
    // as the type is undefined once SQLite has converted it.
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QByteArrayView Statement::columnText(int column) const
{
    // The text is fetched before its length, so the byte count is that of the UTF-8 form. A NULL
    // column gives a null view of size 0.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QByteArray Statement::columnName(int column) const
{
    return QByteArray(sqlite3_column_name(m_stmt, column));
}

Database::Database(const QString& path, Mode mode)
    : m_path(path)
{
    // NOMUTEX leaves out the connection's own lock, so two threads must not use it or its
    // statements at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::Immutable:
        // With the URI flag, "/books/a?b.db" is opened as "file:/books/a%3Fb.db?immutable=1";
        // unescaped, its own question mark would start the parameters.
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        break;
    }
    // Only a URI carries "immutable"; every other character of the path is
    // taken as written.
    const QByteArray name = mode == Mode::Immutable
        ? "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1"
        : path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null only when SQLite could not allocate one.
        const QString message = m_db ? errorOf(m_db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw BookError(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited for up to about two seconds before a call fails
    // as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // A book is data: whatever its schema holds (triggers, views, functions
    // in a column's default) must never run when a note is written or the
    // book is read, nor may a statement reshape the file's own structures.
    const bool contained = sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK
        && sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) == SQLITE_OK
        && sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK
        && sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK
        && sqlite3_exec(m_db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr) == SQLITE_OK
        // A damaged page is refused when it is read, before a write to a
        // neighbouring cell could spread the damage into other sections.
        && sqlite3_exec(m_db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The chain stops at the first setting refused, and the connection is then closed rather than
    // used half configured.
    if (!contained) {
        const QString message = errorOf(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw BookError(message);
    }
}

Database::~Database()
{
    // Statements made by prepare() must be gone by now: sqlite3_close refuses, and leaves the
    // connection open, while one is unfinalized.
    sqlite3_close(m_db);
}

void Database::exec(const char* sql)
{
    char* error = nullptr;
    // Runs every statement in sql in turn and stops at the first failure; outside a transaction,
    // the earlier ones stay in effect. The error text belongs to the caller, so it is copied and
    // then freed before the throw.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw BookError(message);
    }
}

QString Database::lastError() const
{
    return errorOf(m_db);
}
