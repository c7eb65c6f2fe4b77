// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsRescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>

namespace {

// A settings file is a few kilobytes; one past these limits is damaged.
using SettingsRescue::kLargestFile;
constexpr qsizetype kLongestLine = 256 * 1024;

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool hasControl(QByteArrayView line)
{
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

QByteArrayView withoutEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    return line;
}

// A line a settings file is made of: blank, a comment, [section] or key=value.
bool isSettingsLine(QByteArrayView line)
{
    const QByteArray trimmed = line.toByteArray().trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
        return true;
    if (trimmed.startsWith('['))
        return trimmed.endsWith(']') && trimmed.size() > 2;
    const qsizetype equals = trimmed.indexOf('=');
    return equals > 0;
}

template <typename Each> void eachLine(const QByteArray& bytes, Each each)
{
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        end = end < 0 ? bytes.size() : end + 1;
        each(QByteArrayView(bytes).sliced(from, end - from));
        from = end;
    }
}

// Windows editors begin a UTF-8 file with a byte-order mark, which QSettings
// passes over; so does the rescue, or the first section would be no section.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

QByteArray withoutByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith(kByteOrderMark) ? bytes.sliced(3) : bytes;
}

// Quoting and escapes that QSettings cannot parse. It reads past a
// byte-order mark but calls the file malformed for it, so the file is
// checked without one.
bool parsesWhole(const QString& path, const QByteArray& bytes)
{
    QString checked = path;
    QTemporaryFile copy;
    if (bytes.startsWith(kByteOrderMark)) {
        const QByteArray rest = withoutByteOrderMark(bytes);
        if (!copy.open() || copy.write(rest) != rest.size() || !copy.flush())
            return true; // nothing to check it in; the load reads it as QSettings can
        checked = copy.fileName();
    }
    QSettings parsed(checked, QSettings::IniFormat);
    parsed.allKeys();
    return parsed.status() != QSettings::FormatError;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}

QString SettingsRescue::problemOf(const QByteArray& file)
{
    const QByteArray bytes = withoutByteOrderMark(file);
    if (bytes.size() > kLargestFile)
        return QStringLiteral("it is %1 bytes long, far more than settings take").arg(bytes.size());
    QString problem;
    eachLine(bytes, [&problem](QByteArrayView whole) {
        if (!problem.isEmpty())
            return;
        const QByteArrayView line = withoutEnd(whole);
        if (line.size() > kLongestLine)
            problem = QStringLiteral("it holds a line of %1 bytes").arg(line.size());
        else if (hasControl(line))
            problem = QStringLiteral("it holds bytes that are not text");
        else if (!isUtf8(line))
            problem = QStringLiteral("it holds text in another code page than UTF-8");
        else if (!isSettingsLine(line))
            problem = QStringLiteral("it holds lines that are not settings");
    });
    return problem;
}

QByteArray SettingsRescue::carriedOver(const QByteArray& file)
{
    QByteArray kept;
    eachLine(withoutByteOrderMark(file), [&kept](QByteArrayView whole) {
        const QByteArrayView line = withoutEnd(whole);
        // Blank lines carry nothing; and what is carried must itself be a
        // file that is kept next time (a line after the first that begins
        // with a byte-order mark would begin the new file with one).
        if (line.trimmed().isEmpty() || line.size() > kLongestLine || hasControl(line)
            || !isSettingsLine(line) || line.startsWith(kByteOrderMark)
            || kept.size() + line.size() + 1 > kLargestFile)
            return;
        if (isUtf8(line)) {
            kept += line;
        } else {
            QStringDecoder latin1(QStringDecoder::Latin1);
            kept += QString(latin1.decode(line)).toUtf8();
        }
        kept += '\n';
    });
    return kept;
}

SettingsRescue::Outcome SettingsRescue::rescue(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // the save at exit says why it cannot be written
    // Enough to tell a far too large file, without reading all of it.
    const QByteArray bytes = file.read(kLargestFile + 1);
    file.close();
    QString problem = problemOf(bytes);
    if (problem.isEmpty() && !parsesWhole(path, bytes))
        problem = QStringLiteral("it holds lines that are not settings");
    if (problem.isEmpty())
        return {};

    const QByteArray whole = info.size() > kLargestFile ? [&] {
        QFile again(path);
        return again.open(QIODevice::ReadOnly) ? again.readAll() : bytes;
    }()
                                                        : bytes;
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + QStringLiteral("-%1").arg(n);

    Outcome outcome;
    // The new file is complete before the old one moves, so neither a full
    // disk nor a crash between the two steps leaves the reader without one.
    QSaveFile fresh(path + QStringLiteral(".carried"));
    const QByteArray carried = carriedOver(whole);
    const bool written
        = fresh.open(QIODevice::WriteOnly) && fresh.write(carried) == carried.size() && fresh.commit();
    if (!written || !QFile::rename(path, aside)) {
        QFile::remove(path + QStringLiteral(".carried"));
        outcome.keepOff = true;
        outcome.message = QStringLiteral("The settings file %1 cannot be read back whole (%2), and it could "
                                         "not be moved aside. It is left as it is: the settings of this run "
                                         "will not be saved over it.")
                              .arg(native(path), problem);
        return outcome;
    }
    QFile::rename(path + QStringLiteral(".carried"), path);
    outcome.message
        = QStringLiteral("The settings file %1 cannot be read back whole (%2).\r\n\r\nIt has been "
                         "moved aside, unchanged, to %3. The settings that could be read from it "
                         "were carried over to a new %4.")
              .arg(native(path), problem, native(aside), QFileInfo(path).fileName());
    return outcome;
}
