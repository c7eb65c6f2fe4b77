// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the zip containers that import reads: any bytes are
// read as EPUB, OpenDocument Text and Word, and either give a sound book or
// are refused.

#include "BookError.h"
#include "BookFormatError.h"
#include "DocumentImport.h"
#include "ImportPromises.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryImport([&] { return DocumentImport::epub(bytes); });
    tryImport([&] { return DocumentImport::odt(bytes); });
    tryImport([&] { return DocumentImport::docx(bytes); });
    return 0;
}
