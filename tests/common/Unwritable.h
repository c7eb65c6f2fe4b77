// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a file or folder refuse writes from the user running the tests, so the
// paths that report a failed write are tried whoever that is. Root ignores
// permission bits, so there the immutable attribute is used instead. False
// when this file system cannot do it.

#include <QString>

bool setUnwritable(const QString& path, bool unwritable);
