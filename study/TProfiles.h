// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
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
    /// The longest folder name a profile maps to, short enough for every system's paths.
    static constexpr std::size_t MAXFOLDERNAME = 120;

    /// DataFolder: where the histories live (the folder of TStudyHistory::DefaultPath()).
    explicit TProfiles(std::filesystem::path DataFolder);

    /// The folder a name maps to: "p-", then each byte of the name that is a lower-case ASCII letter
    /// or digit as it is and every other byte as "_" and two lower-case hex digits. Two names map
    /// to two folders, also where file names ignore case, and no name to one a system reserves.
    static std::string FolderName(const std::string& Name);
    /// The name a folder maps back from; nothing for a folder that is not a profile's.
    static std::optional<std::string> NameOfFolder(const std::string& Folder);
    /// Why Name cannot name a profile, in Italian; empty when it can. A name is not empty, holds
    /// no control character and maps to at most MAXFOLDERNAME bytes.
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
    /// Deletes profile Name with its history and copies. Throws EFileError when it cannot.
    void Remove(const std::string& Name);

private:
    std::filesystem::path FolderOf(const std::string& Name) const;
    void CheckNew(const std::string& Name) const;

    std::filesystem::path m_Root;
};
