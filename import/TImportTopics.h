// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// Maps an import's chapters onto a bank's topics. The official list's known chapter slugs go
/// through a built-in table of the ministry's chapter names, one topic each; a table read from a
/// file may replace any entry, and entries that give one name merge their chapters; any other
/// chapter is a topic of its own.
class TImportTopics
{
public:
    /// The built-in table.
    TImportTopics();

    /// Reads lines "slug<TAB>topic name" from FileName (UTF-8; empty lines and lines starting
    /// with '#' are skipped); each replaces the table's entry for its slug. Throws Exception
    /// naming the line of a fault.
    void LoadFile(const std::filesystem::path& FileName);

    /// The topic names (UTF-8) in order of first appearance and, for each chapter, the index of
    /// its topic. With bMapSlugs false (a sheet) every chapter is its own topic, named as it is.
    struct TAssignment
    {
        std::vector<std::string> Names;
        std::vector<std::size_t> TopicOfChapter;
    };
    /// Only chapters with bUsed set take a topic.
    TAssignment Assign(const std::vector<std::string>& Chapters, const std::vector<bool>& bUsed, bool bMapSlugs) const;

    /// The official list's chapter slugs that the built-in table knows, in the list's order.
    static std::vector<std::string> KnownChapters();

    /// The name given to a slug that no table knows: "segnali-nuovi" -> "Segnali nuovi".
    static std::string NameFromSlug(const std::string& Slug);

private:
    std::map<std::string, std::string> m_Table;
};
