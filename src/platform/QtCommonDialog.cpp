// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCommonDialog.h"

#include "PrintSink.h"
#include "PrintSupport.h"
#include "Prompter.h"
#include "QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
struct FilterEntry {
    QString description;
    QStringList patterns;
};

QList<FilterEntry> parseFilter(const QString& filter)
{
    QList<FilterEntry> entries;
    if (filter.trimmed().isEmpty())
        return entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        FilterEntry entry;
        entry.description = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : QString();
        for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!pattern.trimmed().isEmpty())
                entry.patterns.append(pattern.trimmed());
        }
        if (entry.patterns.isEmpty())
            entry.patterns.append(QStringLiteral("*"));
        if (entry.description.isEmpty())
            entry.description = entry.patterns.join(QLatin1Char(' '));
        entries.append(entry);
    }
    return entries;
}

// Qt filters by the last parenthesised group of a name filter, so the pattern
// after the bar must end the text; a description that already shows exactly
// those patterns ("Text File (*.txt)") is left as the reader should see it.
QString qtNameFilter(const FilterEntry& entry)
{
    const QString patterns = entry.patterns.join(QLatin1Char(' '));
    const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
    QString description = entry.description;
    if (description.endsWith(shown)) {
        description.chop(shown.size());
        description = description.trimmed();
    }
    return description.isEmpty() ? shown : description + QLatin1Char(' ') + shown;
}

// "*.txt" -> "txt": the extension a typed name without one is given.
QString suffixOf(const QStringList& patterns)
{
    static const QRegularExpression plainExtension(QStringLiteral("^\\*\\.([^*?\\[\\].]+)$"));
    const QRegularExpressionMatch match = plainExtension.match(patterns.value(0));
    return match.hasMatch() ? match.captured(1) : QString();
}
}

QtCommonDialog::QtCommonDialog(QWidget* parent)
    : m_parent(parent)
{
}

QtCommonDialog::~QtCommonDialog() = default;

QWidget* QtCommonDialog::dialogParent() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

namespace {
QString printingUnavailable(const QString& why)
{
    return QStringLiteral("Printing is not available: the program's print module could not be loaded (%1).")
        .arg(why);
}

// Where there is no print module: every print fails, and says why.
class UnavailablePrintSink final : public PrintSink {
public:
    explicit UnavailablePrintSink(QString why)
        : m_error(printingUnavailable(why))
    {
    }
    bool printText(const PrintJob&, const QString&) override { return false; }
    bool printImage(const PrintJob&, const QImage&) override { return false; }
    bool printPage(const PrintJob&, const PrintedPage&) override { return false; }
    bool endBatch() override { return false; }
    QString errorString() const override { return m_error; }

private:
    QString m_error;
};
}

QPrinter* QtCommonDialog::printer()
{
    if (!m_printer)
        if (PrintSupport* support = printSupport())
            m_printer = support->makePrinter();
    return m_printer.get();
}

std::unique_ptr<PrintSink> QtCommonDialog::printSink()
{
    QString why;
    PrintSupport* support = printSupport(&why);
    if (!support)
        return std::make_unique<UnavailablePrintSink>(why);
    return support->makeSink(printer());
}

QStringList QtCommonDialog::nameFilters(const QString& filter)
{
    QStringList filters;
    for (const FilterEntry& entry : parseFilter(filter))
        filters.append(qtNameFilter(entry));
    return filters;
}

QString QtCommonDialog::startFolder(const QString& initDir)
{
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:(?:[\\\\/](.*))?$"));
    const QString home = QDir::homePath();
    QString folder = initDir.trimmed();
    if (folder.isEmpty())
        return home;
    const QRegularExpressionMatch drive = drivePath.match(folder);
    if (drive.hasMatch()) {
        QString rest = drive.captured(1);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        folder = rest.isEmpty() ? home : QDir(home).filePath(rest);
    }
    const QFileInfo info(folder);
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : home;
}

bool QtCommonDialog::ShowPrinter()
{
    QString why;
    PrintSupport* support = printSupport(&why);
    if (!support) {
        QtPrompter().message(printingUnavailable(why), MsgIcon::Critical);
        return cancelled();
    }
    int copies = std::max(1, Copies);
    if (!support->choosePrinter(*printer(), dialogParent(), copies))
        return cancelled();
    Copies = copies;
    return true;
}

bool QtCommonDialog::ShowSave()
{
    const QList<FilterEntry> entries = parseFilter(Filter);
    QFileDialog dialog(dialogParent(), DialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The callers ask about an existing file themselves, in their own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!entries.isEmpty()) {
        QStringList filters;
        for (const FilterEntry& entry : entries)
            filters.append(qtNameFilter(entry));
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(suffixOf(entries.first().patterns));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, entries, filters](const QString& chosen) {
                const qsizetype index = filters.indexOf(chosen);
                if (index >= 0)
                    dialog.setDefaultSuffix(suffixOf(entries.at(index).patterns));
            });
    }
    return runFileDialog(dialog);
}

bool QtCommonDialog::runFileDialog(QFileDialog& dialog)
{
    dialog.setDirectory(startFolder(InitDir));
    // A name kept from the last choice opens where that file was, as the
    // desktop's own dialog does.
    if (!FileName.isEmpty()) {
        const QFileInfo previous(FileName);
        if (previous.isAbsolute() && previous.dir().exists())
            dialog.setDirectory(previous.absolutePath());
        dialog.selectFile(previous.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return cancelled();
    FileName = QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
    return true;
}

bool QtCommonDialog::ShowOpen()
{
    const QList<FilterEntry> entries = parseFilter(Filter);
    QFileDialog dialog(dialogParent(), DialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!entries.isEmpty()) {
        QStringList filters;
        for (const FilterEntry& entry : entries)
            filters.append(qtNameFilter(entry));
        dialog.setNameFilters(filters);
    }
    return runFileDialog(dialog);
}

bool QtCommonDialog::ShowFont()
{
    QFont preset = QApplication::font();
    if (!FontName.isEmpty())
        preset.setFamilies({ FontName });
    if (FontSize > 0)
        preset.setPointSizeF(FontSize);
    preset.setBold(FontBold);
    preset.setItalic(FontItalic);
    // A name the desktop knows only as an alias ("Times New Roman", which
    // fontconfig gives as Liberation Serif) is not in the dialog's list, and
    // the dialog would fall back to its own default: it opens on the family
    // the page is really set in.
    if (!FontName.isEmpty() && !QFontDatabase::families().contains(FontName, Qt::CaseInsensitive))
        preset.setFamilies({ QFontInfo(preset).family() });
    // Flags ask for screen and printer fonts; the desktop's font list is both.
    QFontDialog dialog(preset, dialogParent());
    // The dialog shows a family this desktop lacks as its nearest match, and
    // Qt's own dialog a fractional size as a whole one; what the reader leaves
    // alone keeps its preset value rather than the stand-in.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    const QFont chosen = dialog.selectedFont();
    if (FontName.isEmpty() || chosen.family() != shown.family())
        FontName = chosen.family();
    if (chosen.pointSizeF() > 0 && (FontSize <= 0 || chosen.pointSizeF() != shown.pointSizeF()))
        FontSize = chosen.pointSizeF();
    FontBold = chosen.bold();
    FontItalic = chosen.italic();
    return true;
}

bool QtCommonDialog::ShowColor()
{
    QColorDialog dialog(colorFromBgr(Color), dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    Color = bgrFromColor(dialog.selectedColor());
    return true;
}
