// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common dialog component on the desktop: Qt's print, save-file, font
// and colour dialogs behind the properties the program's windows set and read.
// It keeps the printer the reader set up, for the printing that follows.

#include "CommonDialog.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class PrintSink;
class QPrinter;

class QFileDialog;

class QtCommonDialog final : public CommonDialog {
public:
    // Dialogs open over parent, or over the active window when there is none.
    explicit QtCommonDialog(QWidget* parent = nullptr);
    ~QtCommonDialog() override;

    bool ShowPrinter() override;
    bool ShowSave() override;
    bool ShowOpen() override;
    bool ShowFont() override;
    bool ShowColor() override;

    // The printer chosen in ShowPrinter (the system's default until then);
    // print on this one so the reader's choice and its settings hold. None
    // where the print module cannot be loaded.
    QPrinter* printer();
    // A sink printing on printer(); where the print module cannot be loaded,
    // one that prints nothing and says why.
    std::unique_ptr<PrintSink> printSink();

    // "Text File (*.txt)|*.txt|All|*.*" -> {"Text File (*.txt)", "All (*.*)"}:
    // description and pattern pairs as Qt name filters.
    static QStringList nameFilters(const QString& filter);
    // The folder a save dialog starts in. A drive-letter path means nothing on
    // this desktop: it names the home folder (or the folder of that name in it).
    static QString startFolder(const QString& initDir);

private:
    QWidget* dialogParent() const;
    // Opens where the last chosen file was (or InitDir), and keeps the choice
    // in FileName.
    bool runFileDialog(QFileDialog& dialog);

    QPointer<QWidget> m_parent;
    std::shared_ptr<QPrinter> m_printer;
};
