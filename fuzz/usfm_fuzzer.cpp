// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the USFM reader of import.

#include "BookError.h"
#include "BookFormatError.h"
#include "ImportPromises.h"
#include "ScriptureImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryImport([&] { return ScriptureImport::usfm(bytes, QStringLiteral("book.usfm")); });
    return 0;
}
