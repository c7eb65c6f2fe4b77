// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copying a text box's selection to the clipboard, as the Copy commands of
// the main window and of the text window do: a selection of fewer than two
// characters is too short, and the reader is told so instead.

#include <QString>

struct AppContext;
class QPlainTextEdit;

// Puts the selection of box on the clipboard, with the desktop's line ends,
// and returns true; or shows tooShort (information icon) and leaves the
// clipboard as it was.
bool CopySelection(AppContext& ctx, const QPlainTextEdit* box, const QString& tooShort);

// The selected text of box, its line breaks as LF.
QString selectedText(const QPlainTextEdit* box);
