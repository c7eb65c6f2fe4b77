// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the XML and HTML readers of import: any bytes are read
// as a web page and as OSIS, and either give a sound book or are refused.

#include "BookError.h"
#include "BookFormatError.h"
#include "DocumentImport.h"
#include "ImportPromises.h"
#include "ScriptureImport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryImport([&] { return DocumentImport::html(bytes, QStringLiteral("page.html")); });
    tryImport([&] { return ScriptureImport::osis(bytes, QStringLiteral("bible.xml")); });
    return 0;
}
