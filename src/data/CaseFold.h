#pragma once
// Case folding for letter-case-blind matching. Every character is folded on
// its own (one UTF-16 unit in, one out), so folded text keeps its length in
// characters; ASCII takes a fast path.

#include <QByteArray>
#include <QString>

namespace CaseFold {
QString fold(QStringView text);
// The folded text as UTF-8; for pure ASCII input a byte-wise lower-casing.
QByteArray foldToUtf8(QStringView text);
QByteArray foldUtf8(QByteArrayView utf8);
}
