// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookField.h"

#include <QString>

// Compares the whole name with each entry in turn, so "NOTE" finds Note, while "notes" or an empty
// name gives nullopt.
std::optional<BookField> bookFieldFromName(QStringView name)
{
    struct Entry {
        QLatin1StringView name;
        BookField field;
    };
    // A field added to the enum cannot be found by name until it has an entry here.
    static constexpr Entry fields[] = {
        { QLatin1StringView("ID"), BookField::ID },
        { QLatin1StringView("page"), BookField::Page },
        { QLatin1StringView("body"), BookField::Body },
        { QLatin1StringView("note"), BookField::Note },
        { QLatin1StringView("roman"), BookField::Roman },
    };
    for (const Entry& entry : fields) {
        if (name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return entry.field;
    }
    return std::nullopt;
}
