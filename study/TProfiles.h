// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/core/FileLock.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The named profiles of a shared computer, each with a study history of its own: a folder under
/// the data folder's "profili", holding studio.sqlite and its daily copies. Names are UTF-8 and
/// may hold any letters; the folder is named from the name's bytes so that every name, also one
/// that could not be a file name, has a folder of its own. The history in the data folder itself
/// is the profile of a candidate who never names one, kept by the caller.
class TProfiles
{
public:
    /// The most characters a name may have, whatever its script.
    static constexpr std::size_t MAXNAMECHARS = 20;
    /// The longest folder name a profile maps to: MAXNAMECHARS characters of four bytes each,
    /// within every system's limit on a file name.
    static constexpr std::size_t MAXFOLDERNAME = 2 + MAXNAMECHARS * 4 * 3;

    /// DataFolder: where the histories live (the folder of TStudyHistory::DefaultPath()).
    explicit TProfiles(std::filesystem::path DataFolder);

    /// The folder a name maps to: "p-", then each byte of the name that is a lower-case ASCII letter
    /// or digit as it is and every other byte as "_" and two lower-case hex digits. Two names map
    /// to two folders, also where file names ignore case, and no name to one a system reserves.
    static std::string FolderName(const std::string& Name);
    /// The name a folder maps back from; nothing for a folder that is not a profile's.
    static std::optional<std::string> NameOfFolder(const std::string& Folder);
    /// Why Name cannot name a profile, in Italian; empty when it can. A name is UTF-8, not empty,
    /// of at most MAXNAMECHARS characters, and holds no control character and none that shows
    /// nothing or turns the text's direction (so that no name can pass for another).
    static std::string Check(const std::string& Name);

    /// The profiles present, in byte order of their names.
    std::vector<std::string> Names() const;
    bool Exists(const std::string& Name) const;
    /// The study history of the profile Name.
    std::filesystem::path HistoryOf(const std::string& Name) const;

    /// Makes a new profile. Throws EFileError (Italian) for a name Check refuses, one in use, or a
    /// folder that cannot be made.
    void Create(const std::string& Name);
    /// Gives profile From the name To, its history with it. Throws EFileError as Create does, and
    /// when From does not exist. The history must not be open meanwhile.
    void Rename(const std::string& From, const std::string& To);
    /// Gives profile From the name To, as Rename does, while this window holds its mark Held:
    /// it is let go for the move, and given back for the profile's new name. Other windows'
    /// marks still refuse it.
    void RenameUsed(const std::string& From, const std::string& To, std::unique_ptr<TFileLock>& Held);
    /// Deletes profile Name with its history and copies. Throws EFileError when it cannot, also
    /// when another window uses it.
    void Remove(const std::string& Name);

    /// Marks profile Name as used by this window for as long as the lock returned lives: no other
    /// window can delete or rename it meanwhile. Null when the mark cannot be made.
    std::unique_ptr<TFileLock> Use(const std::string& Name) const;

private:
    std::filesystem::path FolderOf(const std::string& Name) const;
    void CheckNew(const std::string& Name) const;
    /// Throws when another window uses profile Name.
    std::unique_ptr<TFileLock> RequireUnused(const std::string& Name, const char* szWhat) const;

    std::filesystem::path m_Root;
};
