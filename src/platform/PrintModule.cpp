// SPDX-License-Identifier: GPL-3.0-or-later
// The print module's entry point (see PrintSupport.h), the one name it shows.

#include "QtPrintSupport.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT PrintSupport* corvessa_print_support()
{
    static QtPrintSupport support;
    return &support;
}
