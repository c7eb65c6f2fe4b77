// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the Markdown and plain-text readers of import.

#include "BookError.h"
#include "BookFormatError.h"
#include "DocumentImport.h"
#include "ImportPromises.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryImport([&] { return DocumentImport::markdown(bytes); });
    tryImport([&] { return DocumentImport::plainText(bytes); });
    return 0;
}
