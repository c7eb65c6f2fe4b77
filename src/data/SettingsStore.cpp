// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "SettingsRescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace {

const QString kGroup = QStringLiteral("Settings");

// Qt's own font dialog accepts 1 to 512 points; a larger stored size can only be a damaged value.
constexpr qint64 kLargestFontSize = 512;
constexpr qint64 kLargestColor = 0x00FFFFFF;
using SettingsRescue::kLargestFile;
constexpr qint64 kLargestShort = std::numeric_limits<qint16>::max();
constexpr qint64 kSmallestShort = std::numeric_limits<qint16>::min();

QString bookmarkKey(const char* prefix, int slot)
{
    return QLatin1String(prefix) + QString::number(slot);
}

// QSettings compares INI key names with letter case on this desktop, so the store finds each key
// among the section's names itself.
class KeyReader {
public:
    explicit KeyReader(QSettings& settings)
        : m_settings(settings)
        , m_keys(settings.childKeys())
    {
    }

    // The stored text, or nothing when the key is missing or holds no text.
    std::optional<QString> text(const QString& name) const
    {
        const QString key = storedName(name);
        if (key.isEmpty())
            return std::nullopt;
        const QVariant value = m_settings.value(key);
        // A hand-written value with a bare comma comes back from QSettings as a list.
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(QStringLiteral(", "));
        if (value.typeId() == QMetaType::QString || value.canConvert<QString>())
            return value.toString();
        return std::nullopt;
    }

private:
    // The exact spelling wins when a hand-edited file holds several.
    QString storedName(const QString& name) const
    {
        if (m_keys.contains(name))
            return name;
        for (const QString& key : m_keys) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return key;
        }
        return {};
    }

    QSettings& m_settings;
    QStringList m_keys;
};

class KeyWriter {
public:
    explicit KeyWriter(QSettings& settings)
        : m_settings(settings)
        , m_keys(settings.childKeys())
    {
    }

    // Every other spelling of the name is the same value, so it goes.
    void write(const QString& name, const QString& text)
    {
        for (const QString& key : std::as_const(m_keys)) {
            if (key != name && key.compare(name, Qt::CaseInsensitive) == 0)
                m_settings.remove(key);
        }
        m_settings.setValue(name, text);
    }
    // A key that only exists while it has a value (a recent book).
    void writeOrDrop(const QString& name, const QString& text)
    {
        if (!text.isEmpty()) {
            write(name, text);
            return;
        }
        for (const QString& key : std::as_const(m_keys)) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                m_settings.remove(key);
        }
    }

private:
    QSettings& m_settings;
    QStringList m_keys;
};

std::optional<qint64> toInteger(const std::optional<QString>& text, qint64 smallest, qint64 largest)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    if (!ok || value < smallest || value > largest)
        return std::nullopt;
    return value;
}

std::optional<bool> toTrueFalse(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// Bold and italic are 16-bit numbers, -1 for true; any other nonzero number reads as true too.
std::optional<bool> toFontFlag(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    if (const auto word = toTrueFalse(text->trimmed()))
        return word;
    if (const auto number = toInteger(text, kSmallestShort, kLargestShort))
        return *number != 0;
    return std::nullopt;
}

std::optional<bool> toViewNote(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (const auto word = toTrueFalse(trimmed))
        return word;
    if (trimmed == QLatin1String("-1") || trimmed == QLatin1String("1"))
        return true;
    if (trimmed == QLatin1String("0"))
        return false;
    return std::nullopt;
}

template <typename Field> void takeNumber(Field& field, const std::optional<qint64>& value)
{
    if (value)
        field = static_cast<Field>(*value);
}

template <typename Field> void take(Field& field, const std::optional<Field>& value)
{
    if (value)
        field = *value;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why a write failed, as far as the file system tells; empty when it does not.
QString writeFailureReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("A folder of that name is in the way.");
    if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString() + QLatin1Char('.');
        return {};
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("The folder is read-only.");
    return {};
}

// What the file system says when a file of about this size is written beside
// the settings (a full disk, a quota); empty when that write works.
QString trialWriteFailure(const QString& path, qint64 size)
{
    QTemporaryFile trial(QFileInfo(path).absolutePath() + QStringLiteral("/.vorlend-XXXXXX"));
    if (!trial.open())
        return trial.errorString() + QLatin1Char('.');
    const QByteArray block(4096, ' ');
    for (qint64 written = 0; written < size; written += block.size()) {
        if (trial.write(block) != block.size() || !trial.flush())
            return trial.errorString() + QLatin1Char('.');
    }
    return {};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeKeys(const QString& path, QString& error, const std::function<void(KeyWriter&)>& fill)
{
    error.clear();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder \"%1\" for the settings could not be created.")
                    .arg(nativePath(folder));
        return false;
    }

    QSettings settings(path, QSettings::IniFormat);
    // A damaged, far too large file is not read at start either: written afresh.
    if (QFileInfo(path).size() > kLargestFile)
        settings.clear();
    // QSettings keeps the first error it meets, so a file it could not parse hides a failed write
    // behind FormatError; then only the file's bytes tell (a rewritten file always parses, so it differs).
    // It parses sections lazily: asking for every key brings any FormatError forward.
    settings.allKeys();
    const bool unparsed = settings.status() == QSettings::FormatError;
    const QByteArray before = unparsed ? fileBytes(path) : QByteArray();

    settings.beginGroup(kGroup);
    KeyWriter writer(settings);
    fill(writer);
    settings.endGroup();
    settings.sync();

    const QSettings::Status status = settings.status();
    const bool written = status == QSettings::NoError
        || (unparsed && status == QSettings::FormatError && fileBytes(path) != before);
    if (written)
        return true;

    error = QStringLiteral("The settings could not be saved to \"%1\".").arg(nativePath(path));
    QString reason = writeFailureReason(path);
    if (reason.isEmpty())
        reason = trialWriteFailure(path, std::clamp<qint64>(QFileInfo(path).size(), 8192, kLargestFile));
    if (!reason.isEmpty())
        error += QLatin1Char(' ') + reason;
    return false;
}

} // namespace

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/vorlend/vorlend.ini");
}

SettingsStore::SettingsStore(QString iniPath)
    : m_path(std::move(iniPath))
{
}

void SettingsStore::LoadSettings(StoredSettings& settings) const
{
    settings = StoredSettings {};
    // A settings file is a few kilobytes; one far larger is damaged, and reading
    // it whole would hold up the start.
    if (QFileInfo(m_path).size() > kLargestFile)
        return;
    QSettings store(m_path, QSettings::IniFormat);
    store.beginGroup(kGroup);
    const KeyReader keys(store);

    DisplaySettings& display = settings.display;
    // A blank font name would leave the boxes in whatever font the desktop picks.
    if (const auto name = keys.text(QStringLiteral("FontName")); name && !name->trimmed().isEmpty())
        display.FontName = *name;
    takeNumber(display.FontSize, toInteger(keys.text(QStringLiteral("FontSize")), 1, kLargestFontSize));
    take(display.FontBold, toFontFlag(keys.text(QStringLiteral("FontBold"))));
    take(display.FontItalic, toFontFlag(keys.text(QStringLiteral("FontItalic"))));
    takeNumber(display.ParagraphsPerPage, toInteger(keys.text(QStringLiteral("ParagraphsPerPage")), 1, 10));
    takeNumber(display.ForeColor, toInteger(keys.text(QStringLiteral("Forecolor")), 0, kLargestColor));
    takeNumber(display.BackColor, toInteger(keys.text(QStringLiteral("BackColor")), 0, kLargestColor));
    takeNumber(display.NoteHeight, toInteger(keys.text(QStringLiteral("NoteHeight")), 1, kLargestShort));
    take(display.ViewNote, toViewNote(keys.text(QStringLiteral("ViewNote"))));
    take(settings.communityName, keys.text(QStringLiteral("CommunityName")));

    for (int n = 0; n < kBookmarkSlots; ++n) {
        BookmarkSlot& slot = settings.bookmarks[n];
        take(slot.Text, keys.text(bookmarkKey("BookMarkText", n)));
        take(slot.Section, keys.text(bookmarkKey("BookMarkSection", n)));
        take(slot.Page, keys.text(bookmarkKey("BookMarkPage", n)));
        take(slot.ID, keys.text(bookmarkKey("BookMarkID", n)));
    }
    settings.recentBooks.clear();
    for (int n = 1; n <= StoredSettings::kRecentBooks; ++n) {
        const auto book = keys.text(QStringLiteral("RecentBook%1").arg(n));
        if (book && !book->trimmed().isEmpty() && !settings.recentBooks.contains(*book))
            settings.recentBooks.append(*book);
    }
    store.endGroup();
}

bool SettingsStore::refuseKeptOff()
{
    if (!m_keepOff)
        return false;
    m_error = QStringLiteral("The settings were not saved: the file \"%1\" could not be read back whole, "
                             "and it is left as it is.")
                  .arg(nativePath(m_path));
    return true;
}

QString SettingsStore::setAsideIfUnreadable()
{
    const SettingsRescue::Outcome outcome = SettingsRescue::rescue(m_path, QDateTime::currentDateTime());
    m_keepOff = outcome.keepOff;
    return outcome.message;
}

bool SettingsStore::SaveSettings(const StoredSettings& settings)
{
    if (refuseKeptOff())
        return false;
    return writeKeys(m_path, m_error, [&settings](KeyWriter& keys) {
        const DisplaySettings& display = settings.display;
        keys.write(QStringLiteral("ForeColor"), QString::number(display.ForeColor));
        keys.write(QStringLiteral("BackColor"), QString::number(display.BackColor));
        keys.write(QStringLiteral("FontName"), display.FontName);
        keys.write(QStringLiteral("FontSize"), QString::number(display.FontSize));
        keys.write(QStringLiteral("FontBold"), flagText(display.FontBold));
        keys.write(QStringLiteral("FontItalic"), flagText(display.FontItalic));
        keys.write(QStringLiteral("ParagraphsPerPage"), QString::number(display.ParagraphsPerPage));
        keys.write(QStringLiteral("NoteHeight"), QString::number(display.NoteHeight));
        keys.write(
            QStringLiteral("ViewNote"), display.ViewNote ? QStringLiteral("True") : QStringLiteral("False"));
        keys.write(QStringLiteral("Communityname"), settings.communityName);

        for (int n = 0; n < kBookmarkSlots; ++n) {
            const BookmarkSlot& slot = settings.bookmarks[n];
            keys.write(bookmarkKey("BookMarkText", n), slot.Text);
            keys.write(bookmarkKey("BookMarkSection", n), slot.Section);
            keys.write(bookmarkKey("BookMarkPage", n), slot.Page);
            keys.write(bookmarkKey("BookMarkID", n), slot.ID);
        }
        for (int n = 1; n <= StoredSettings::kRecentBooks; ++n)
            keys.writeOrDrop(QStringLiteral("RecentBook%1").arg(n), settings.recentBooks.value(n - 1));
    });
}

bool SettingsStore::saveCommunityName(const QString& name)
{
    if (refuseKeptOff())
        return false;
    return writeKeys(
        m_path, m_error, [&name](KeyWriter& keys) { keys.write(QStringLiteral("Communityname"), name); });
}
