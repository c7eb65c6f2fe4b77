// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user settings store: application "vorlend", section "Settings",
// one text value per key, key names compared without regard to letter case.
// On this desktop an INI file read and written through QSettings.

#include "DisplaySettings.h"

#include <QString>

class SettingsStore {
public:
    // The file used when none is named: <user config folder>/vorlend/vorlend.ini.
    static QString defaultPath();
    explicit SettingsStore(QString iniPath = defaultPath());

    QString path() const { return m_path; }

    // Run once at start, before LoadSettings: a file that cannot be read back
    // whole is moved aside and what can be read of it carried over. Returns
    // the message for the reader, empty when the file was sound.
    QString setAsideIfUnreadable();

    // Reads every key; a missing key, or one whose text does not convert or is
    // out of range, keeps its default alone. Never fails.
    void LoadSettings(StoredSettings& settings) const;
    // Writes every key. Returns false (with errorString()) when the file could
    // not be written.
    bool SaveSettings(const StoredSettings& settings);
    // The feast wizard saves the community name at once.
    bool saveCommunityName(const QString& name);
    QString errorString() const { return m_error; }

private:
    bool refuseKeptOff();

    QString m_path;
    QString m_error;
    bool m_keepOff = false; // an unreadable file that could not be moved aside
};
