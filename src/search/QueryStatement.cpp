// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueryStatement.h"

namespace {
// Wraps one term as a contains-pattern. Only the double quote is escaped; every other character
// reaches the pattern as typed.
QString likeBody(QString term)
{
    // Doubled before the outer quotes are added, or those would be doubled too: say "hi" becomes
    // body LIKE "*say ""hi""*".
    term.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("body LIKE \"*") + term + QStringLiteral("*\"");
}
}

QString QueryStatement::build(const Terms& terms, const Connectors& connectors)
{
    // With one condition always present, each later term can simply be prefixed by its connector.
    QString statement = QStringLiteral("SELECT * FROM tblMain WHERE ") + likeBody(terms[0]);
    for (size_t k = 1; k < terms.size(); ++k) {
        // Terms a, empty, b with connectors AND, OR give a OR b: the skipped term takes the
        // connector before it along.
        if (terms[k].isEmpty())
            continue;
        // Only the two words of the list ever reach the statement.
        const bool orJoin = connectors[k - 1].compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
        statement += orJoin ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        statement += likeBody(terms[k]);
    }
    return statement;
}

QString QueryStatement::numberFoundMessage(int count)
{
    // The count with its sign place: one blank between the words and the digits.
    const QString number
        = (count < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(qAbs(count));
    // No blank ends "There were", since number brings its own: 12 reads "There were 12".
    return QStringLiteral("Query Results:\r\n\r\nThere were") + number
        + QStringLiteral(" paragraph/sections found.\r\n\r\n")
        + QStringLiteral(
            "To see a nice list of their headers choose the VIEW menu then the HEADERS INDEX option.");
}

QString QueryStatement::errorMessage(const QString& reason)
{
    return QStringLiteral("Error in Displaying Query: ") + QLatin1Char('\n') + QLatin1Char('\n') + reason;
}
