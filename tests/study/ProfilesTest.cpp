// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles on a shared computer: any name gets a folder of its own, names that differ only in
// case or accents stay apart, and each profile's history is its own through create, rename and delete.
#include "StudyTestSupport.h"
#include "study/TProfiles.h"
#include "support/DbFixture.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <set>

TEST(Profiles, EveryNameMapsToAFolderOfItsOwnThatNoSystemMisreads)
{
    const std::string names[] = {"anna",        "Anna", "ANNA", "Niccolò", "Niccolo",  "niccolò",
                                 "Mario Rossi", "con",  "CON",  "..",      ".",        "a/b",
                                 "a\\b",        "C:",   "p-x",  "_61",     "🚗 Giulia", "a_62"};
    std::set<std::string> folders;
    for (const std::string& name : names)
    {
        const std::string folder = TProfiles::FolderName(name);
        SCOPED_TRACE(name + " -> " + folder);
        EXPECT_TRUE(folders.insert(folder).second) << "two names share a folder";
        // Lower-case letters, digits, '-' and '_' only, after "p-": no separator, no dot, no
        // upper case a case-blind file system would fold, no reserved device name.
        EXPECT_EQ(folder.rfind("p-", 0), 0u);
        for (const char c : folder.substr(2))
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << c;
        EXPECT_EQ(TProfiles::NameOfFolder(folder), name);
    }
    for (const char* szForeign : {"studio", "p-", "p-A", "p-_6", "p-_zz", "p-_61", "P-anna", "p-_0a"})
        EXPECT_EQ(TProfiles::NameOfFolder(szForeign), std::nullopt) << szForeign;
}

TEST(Profiles, NamesThatCannotBeUsedAreRefusedInItalian)
{
    EXPECT_EQ(TProfiles::Check("Giulia Bianchi"), "");
    EXPECT_EQ(TProfiles::Check(""), "Il nome del profilo è vuoto.");
    EXPECT_EQ(TProfiles::Check("a\nb"), "Il nome del profilo contiene un carattere di controllo.");
    // Limited by the characters that show, whatever their script, and the limit is said.
    const std::string tooLong = "Il nome del profilo è troppo lungo: al massimo 20 caratteri.";
    const std::string cyrillic = "Жжжжжжжжжжжжжжжжжжжж"; // 20 letters of two bytes
    const std::string emoji = "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀";    // 20 of four
    const std::pair<std::string, std::string> cases[] = {
        {std::string(20, 'a'), ""},
        {std::string(20, 'A'), ""},
        {cyrillic, ""},
        {emoji, ""},
        {std::string(21, 'a'), tooLong},
        {std::string(21, 'A'), tooLong},
        {cyrillic + "ж", tooLong},
        {emoji + "😀", tooLong},
        // Nothing invisible, nothing that turns the text around: no name passes for another.
        {"\u202EannA", "Il nome del profilo contiene un carattere invisibile o che cambia la direzione del testo."},
        {"An\u200Bna", "Il nome del profilo contiene un carattere invisibile o che cambia la direzione del testo."},
        {"Anna\u2066", "Il nome del profilo contiene un carattere invisibile o che cambia la direzione del testo."},
        {"\uFEFFAnna", "Il nome del profilo contiene un carattere invisibile o che cambia la direzione del testo."},
        {"An\u0085na", "Il nome del profilo contiene un carattere di controllo."},
        {"An\xFFna", "Il nome del profilo non è testo UTF-8."},
    };
    for (const auto& [name, why] : cases)
    {
        EXPECT_EQ(TProfiles::Check(name), why) << name;
        if (why.empty())
        {
            EXPECT_LE(TProfiles::FolderName(name).size(), TProfiles::MAXFOLDERNAME) << name;
        }
    }
}

TEST(Profiles, CreateRenameAndDeleteKeepEachHistoryItsOwn)
{
    TTempDir dir;
    TProfiles profiles(dir.Path());
    EXPECT_TRUE(profiles.Names().empty());
    for (const char* szName : {"Sofia", "sofia", "Sofìa"})
        profiles.Create(szName);
    EXPECT_EQ(profiles.Names(), (std::vector<std::string>{"Sofia", "Sofìa", "sofia"}));
    EXPECT_THROW(profiles.Create("Sofia"), EFileError);

    // One quiz in each history, of a different size: each reads back its own.
    int nSize = 1;
    for (const char* szName : {"Sofia", "sofia", "Sofìa"})
    {
        TStudyHistory history(profiles.HistoryOf(szName));
        const TTestQuiz quiz = MakeQuiz(szName, nSize++, 1'800'000'000'000);
        history.Record(quiz.Quiz, quiz.Answers);
    }
    const auto answers = [&](const std::string& Name) { return TStudyHistory(profiles.HistoryOf(Name)).AnswerCount(); };
    EXPECT_EQ(answers("Sofia"), 1);
    EXPECT_EQ(answers("sofia"), 2);
    EXPECT_EQ(answers("Sofìa"), 3);

    profiles.Rename("sofia", "Sofia Neri");
    EXPECT_EQ(profiles.Names(), (std::vector<std::string>{"Sofia", "Sofia Neri", "Sofìa"}));
    EXPECT_EQ(answers("Sofia Neri"), 2);
    EXPECT_THROW(profiles.Rename("Sofia", "Sofìa"), EFileError); // onto another profile
    EXPECT_THROW(profiles.Rename("sofia", "Ada"), EFileError);   // gone
    EXPECT_THROW(profiles.Rename("Sofia", ""), EFileError);
    EXPECT_EQ(answers("Sofia"), 1);
    EXPECT_EQ(answers("Sofìa"), 3);

    // A folder that is not a profile's is left alone and not listed.
    std::filesystem::create_directories(dir / "profili" / "altro");
    profiles.Remove("Sofìa");
    EXPECT_EQ(profiles.Names(), (std::vector<std::string>{"Sofia", "Sofia Neri"}));
    EXPECT_FALSE(std::filesystem::exists(profiles.HistoryOf("Sofìa")));
    EXPECT_TRUE(std::filesystem::exists(dir / "profili" / "altro"));
    EXPECT_EQ(answers("Sofia"), 1);
    EXPECT_THROW(profiles.Remove("Sofìa"), EFileError);
}
