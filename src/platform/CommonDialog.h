// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common dialog component: printer set-up, save-file, font and colour
// dialogs. Callers set the public properties, call an operation, and read the
// properties back, as with the desktop component the program was designed on.

#include <QColor>
#include <QString>
#include <stdexcept>

// Colours travel as 0x00BBGGRR values. The top byte, which flagged a system
// colour on the desktop the program was designed on, is ignored.
inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
inline quint32 bgrFromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | quint32(rgb.green()) << 8 | quint32(rgb.blue()) << 16;
}

// Thrown by an operation closed with Cancel while CancelError is on.
class DialogCancelled : public std::runtime_error {
public:
    DialogCancelled()
        : std::runtime_error("Cancel was selected.")
    {
    }
};

// What callers set before a dialog and read back after it.
struct CommonDialogProperties {
    bool CancelError = false;
    int Copies = 1;
    QString Filter; // "Text File (*.txt)|*.txt": description, bar, pattern
    QString InitDir;
    QString DialogTitle;
    QString FileName;
    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    int Flags = 0;
    quint32 Color = 0; // 0x00BBGGRR
};

class CommonDialog : public CommonDialogProperties {
public:
    virtual ~CommonDialog() = default;

    // Each returns true when the reader confirmed; on Cancel it throws
    // DialogCancelled if CancelError is on, else returns false and leaves the
    // properties as they were.
    virtual bool ShowPrinter() = 0;
    virtual bool ShowSave() = 0;
    virtual bool ShowOpen() = 0; // an existing file, named back in FileName
    virtual bool ShowFont() = 0;
    virtual bool ShowColor() = 0;

protected:
    bool cancelled()
    {
        if (CancelError)
            throw DialogCancelled();
        return false;
    }
};

// Cancel reporting on for one command and off again however it ends, so a
// later caller never meets a cancel thrown where it expected false.
class CancelReporting {
public:
    explicit CancelReporting(CommonDialog& dialog)
        : m_dialog(dialog)
    {
        m_dialog.CancelError = true;
    }
    ~CancelReporting() { m_dialog.CancelError = false; }
    CancelReporting(const CancelReporting&) = delete;
    CancelReporting& operator=(const CancelReporting&) = delete;

private:
    CommonDialog& m_dialog;
};
