// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The part of `import` that makes books from documents and scripture; CSV
// and the Access book stay with the command itself.

#include <QString>
#include <optional>

namespace ImportCommand {
// The exit status once the input was a document or scripture source and has
// been imported (or refused); no value when the input is for the CSV path.
std::optional<int> fromSource(const QString& input, const QString& output, bool force);
}
