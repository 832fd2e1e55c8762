// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "study/TClassReport.h"
#include "study/TProfiles.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class TFormMain;
class TStudyRecorder;

/// File → Profili…: the candidates who share this computer, each with a study history of their
/// own. The first profile is the history in the data folder, as a candidate at home has it; the
/// others are TProfiles. With one profile the window's title and the sheets stay as they were.
class TDlgProfiles : public QDialog
{
public:
    /// DataFolder: where the histories live. MainName: the first profile's name ("Principale"
    /// when empty).
    TDlgProfiles(TFormMain& Main, TStudyRecorder& Study, const std::filesystem::path& DataFolder,
                 const QString& MainName);

    /// Uses the profile Name from the start, making it first when it does not exist yet; an empty
    /// Name, or one that cannot be a profile's, keeps the first profile. Refused names are said.
    void Start(const QString& Name, bool bCreate);

    /// Every profile, the first one first, then the others in order of their names.
    QStringList Names() const;
    /// The profile in use.
    QString Current() const { return m_Current; }
    /// True for the first profile, the history in the data folder itself.
    bool IsFirst(const QString& Name) const { return IsMain(Name); }

    /// The commands behind the buttons; each throws EFileError (Italian) when it cannot be done.
    void CreateProfile(const QString& Name);
    void RenameProfile(const QString& From, const QString& To);
    /// Offers first to export the profile's progress as a dated sheet, then asks; false when the
    /// candidate says no, or cancels the export. The profile in use and the first one stay.
    bool DeleteProfile(const QString& Name);
    /// Every candidate of this computer on the open bank at nAtMs: the first profile, then the
    /// others by name. Throws EFileError when no bank is open.
    TClassReport ClassReport(int64_t nAtMs) const;
    void UseProfile(const QString& Name);

    /// Told the profile in use after every change, and the first profile's name when it is renamed,
    /// so that the next start finds them.
    std::function<void(const QString&)> OnUsed;
    std::function<void(const QString&)> OnMainRenamed;
    /// Told a profile's old and new names when it is renamed, and a profile's name when deleted.
    std::function<void(const QString&, const QString&)> OnRenamed;
    std::function<void(const QString&)> OnDeleted;
    /// Told the school's name when it is changed, so that the next start finds it.
    std::function<void(const QString&)> OnSchoolChanged;

    /// The school's name, one for the computer: shown for editing, printed on every sheet.
    void SetSchool(const QString& Name);
    QString School() const;

    // Event handlers.
    void ButtonNewClick();
    void ButtonRenameClick();
    void ButtonDeleteClick();
    void ButtonUseClick();
    /// Opens the class's table (TFormClass) on the open bank.
    void ButtonClassClick();

    // Components.
    QAction* FileProfiles = nullptr;
    QListWidget* ListProfiles = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonRename = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonUse = nullptr;
    QPushButton* ButtonClass = nullptr;
    QPushButton* ButtonClose = nullptr;
    QLineEdit* EditSchool = nullptr;

private:
    /// A name asked for in a small dialog shown through ShowModal; nothing when cancelled.
    std::optional<QString> AskName(const QString& Label, const QString& Initial) const;
    /// The history file of profile Name.
    std::filesystem::path HistoryOf(const QString& Name) const;
    bool IsMain(const QString& Name) const { return Name == m_MainName; }
    /// The list, the buttons, the window's title and the name on the sheets, after a change.
    void Refresh();
    QString Selected() const;

    TFormMain& m_Main;
    TStudyRecorder& m_Study;
    std::filesystem::path m_MainHistory;
    TProfiles m_Profiles;
    QString m_MainName;
    QString m_Current;
    QString m_BaseTitle;
    bool m_bNameInTitle = false;
    // This window's mark on the profile in use, which keeps other windows from deleting it.
    std::unique_ptr<TFileLock> m_pInUse;
};
