// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small RAII wrapper over one SQLite connection and its prepared
// statements. Only fixed statements with bound parameters run through it.

#include "BookError.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class Statement {
public:
    Statement(sqlite3* db, const char* sql); // throws BookError
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    void bind(int index, qint64 value);
    void bind(int index, QByteArrayView utf8);
    void bind(int index, const QString& text);
    void bindNull(int index);
    bool step(); // true while a row is ready; throws BookError on failure
    void reset();

    int columnInt(int column) const;
    qint64 columnInt64(int column) const;
    bool columnIsNull(int column) const;
    QByteArrayView columnText(int column) const; // valid until the next step
    int columnCount() const;
    QByteArray columnName(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class Database {
public:
    // ReadWrite never creates: a missing file must not become an empty book.
    // Immutable reads the file alone, without locks, journal or WAL: for a
    // file that holds all its content itself and that nothing writes to.
    enum class Mode { ReadOnly, ReadWrite, Create, Immutable };
    Database(const QString& path, Mode mode); // throws BookError
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    void exec(const char* sql); // a fixed statement; throws BookError
    Statement prepare(const char* sql) { return Statement(m_db, sql); }
    QString path() const { return m_path; }
    QString lastError() const;
    sqlite3* handle() const { return m_db; }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};
