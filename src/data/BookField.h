// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five fields of tblMain, as criteria and the cursor name them.

#include <QStringView>
#include <optional>

enum class BookField { ID, Page, Body, Note, Roman };

// Field names are matched without regard to letter case ("ID", "id", "ROMAN").
std::optional<BookField> bookFieldFromName(QStringView name);
