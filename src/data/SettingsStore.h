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
    QString m_path;
    QString m_error;
};
