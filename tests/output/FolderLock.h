// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder in which no file can be made or replaced, even by root (who
// ignores permission bits, so the immutable attribute is used there).

#include "Unwritable.h"

// Locked while it lives, so a failing test leaves no folder it cannot remove.
class FolderLock {
public:
    explicit FolderLock(QString path)
        : m_path(std::move(path))
        , m_locked(setUnwritable(m_path, true))
    {
    }
    ~FolderLock()
    {
        if (m_locked)
            setUnwritable(m_path, false);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return m_locked; }

private:
    QString m_path;
    bool m_locked;
};
