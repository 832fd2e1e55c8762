// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// brivo-dbtool classe and --profilo as an instructor runs them: a computer shared by a class, each
// candidate's history imported from a sheet of our own, one profile never used and one damaged.
#include "ToolRunner.h"
#include "support/DbFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Forty true/false statements of our own: 30 in the first topic, 10 in the second.
std::filesystem::path WriteBank(const TTempDir& Dir)
{
    TFixtureDb db;
    db.Topics = {u"Segnali di pericolo", u"Precedenza"};
    for (int i = 1; i <= 40; ++i)
    {
        TFixtureQuestion q = MakeQuestion(i, i <= 30 ? 1 : 2);
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.Answers[2].clear();
        db.Questions.push_back(q);
    }
    return db.Write(Dir / "banca.db");
}

// Lines of a sheet: nAnswers answers on statements nFirst, nFirst + 1, ... on 2026-12-17 from
// nHour UTC, a minute apart; nWrong of them (the first ones) wrong.
std::string Lines(int nHour, int nFirst, int nAnswers, int nWrong, const char* szMode, const char* szQuiz)
{
    std::string text;
    for (int i = 0; i < nAnswers; ++i)
    {
        char line[120];
        std::snprintf(line, sizeof line, "2026-12-17T%02d:%02d:00Z;%d;%d;%s;%s\n", nHour + i / 60, i % 60,
                      (nFirst - 1 + i) % 40 + 1, i < nWrong ? 0 : 1, szMode, szQuiz);
        text += line;
    }
    return text;
}

const char* const HEADER = "quando;numero;esatta;modo;quiz\n";

// A computer's data folder with the main history and four profiles: anna sat two exams (5 errors,
// then 1) and studied, bruno answered only the second topic and wrongly, carla never used hers,
// dora's history is not one.
class DbToolClass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bank = WriteBank(m_Dir);
        m_Main = m_Dir / "dati" / "studio.sqlite";
        for (const char* szFolder : {"p-anna", "p-bruno", "p-carla", "p-dora"})
            std::filesystem::create_directories(m_Dir / "dati" / "profili" / szFolder);
        WriteFile(m_Dir / "dati" / "profili" / "p-dora" / "studio.sqlite", "not a history at all\n");
        Import("", HEADER + Lines(8, 1, 60, 6, "argomento", "studio"));
        Import("anna", HEADER + Lines(9, 1, 10, 5, "esame", "esame-1") + Lines(10, 11, 10, 1, "esame", "esame-2") +
                           Lines(11, 21, 40, 4, "argomento", "studio"));
        Import("bruno", HEADER + Lines(12, 31, 10, 10, "argomento", "studio"));
    }
    void Import(const std::string& Profile, const std::string& Sheet)
    {
        WriteFile(m_Dir / "registro.csv", Sheet);
        std::vector<std::string> args = {"history",      "import",        (m_Dir / "registro.csv").string(),
                                         "--bank",       m_Bank.string(), "--studio",
                                         m_Main.string()};
        if (!Profile.empty())
            args.insert(args.end(), {"--profilo", Profile});
        const TToolResult r = RunTool(args);
        ASSERT_EQ(r.nExit, 0) << r.Err;
    }

    TToolResult Run(std::vector<std::string> Args)
    {
        Args.insert(Args.end(), {"--studio", m_Main.string(), "--at", "2026-12-18T12:00:00Z"});
        return RunTool(Args);
    }

    TTempDir m_Dir;
    // The main profile's name comes from the window's settings: none are kept here.
    TScopedEnv m_Config{"XDG_CONFIG_HOME", (m_Dir / "config").string()};
    std::filesystem::path m_Bank;
    std::filesystem::path m_Main;
};

} // namespace

TEST_F(DbToolClass, TableHasALinePerProfileAndTheClassesWeakest)
{
    const TToolResult r = Run({"classe", m_Bank.string()});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("class on banca.db: 5 profiles\n", 0), 0u) << r.Out;
    const auto line = [&](const std::string& Name)
    {
        const std::size_t nAt = r.Out.find("\n" + Name + " ");
        return nAt == std::string::npos ? std::string() : r.Out.substr(nAt + 1, r.Out.find('\n', nAt + 1) - nAt - 1);
    };
    // The main history first, by the name the window gives it, then the profiles by name.
    EXPECT_LT(r.Out.find("\nPrincipale "), r.Out.find("\nanna "));
    EXPECT_LT(r.Out.find("\nanna "), r.Out.find("\nbruno "));
    EXPECT_NE(line("Principale").find("     60      0       0  -  "), std::string::npos) << r.Out;
    EXPECT_NE(line("anna").find("     60      2       1  2026-12-17, 1 err."), std::string::npos) << r.Out;
    EXPECT_NE(line("bruno").find("too few answers"), std::string::npos) << r.Out;
    EXPECT_NE(line("bruno").find("  Precedenza"), std::string::npos) << r.Out;
    EXPECT_NE(line("carla").find("never used: no answers yet"), std::string::npos) << r.Out;
    EXPECT_NE(line("dora").find("cannot be read: "), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\nweakest topics of the class: Precedenza; Segnali di pericolo\n"), std::string::npos)
        << r.Out;
    // Nothing was made for the profile never used.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "dati" / "profili" / "p-carla" / "studio.sqlite"));
}

TEST_F(DbToolClass, JsonForASchoolsOwnTools)
{
    const TToolResult r = Run({"classe", m_Bank.string(), "--json"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Out;
    EXPECT_EQ(root["bank"].toString(), "banca.db");
    EXPECT_EQ(root["at"].toString(), "2026-12-18T12:00:00.000Z");
    const QJsonArray profiles = root["profiles"].toArray();
    ASSERT_EQ(profiles.size(), 5) << r.Out;
    QStringList names;
    for (const QJsonValue& profile : profiles)
        names << profile["name"].toString();
    EXPECT_EQ(names, QStringList({"Principale", "anna", "bruno", "carla", "dora"}));

    const QJsonObject anna = profiles[1].toObject();
    EXPECT_TRUE(anna["used"].toBool());
    EXPECT_TRUE(anna["error"].isNull());
    EXPECT_EQ(anna["answers"].toInt(), 60);
    EXPECT_EQ(anna["exams"].toInt(), 2);
    EXPECT_EQ(anna["passed"].toInt(), 1);
    EXPECT_EQ(anna["last_exam"]["errors"].toInt(), 1);
    EXPECT_TRUE(anna["last_exam"]["passed"].toBool());
    EXPECT_EQ(anna["last_exam"]["when"].toString(), "2026-12-17T10:00:00.000Z"); // its start
    const double fLow = anna["p_pass_low"].toDouble(-1), fPass = anna["p_pass"].toDouble(-1),
                 fHigh = anna["p_pass_high"].toDouble(-1);
    EXPECT_LE(0, fLow);
    EXPECT_LE(fLow, fPass);
    EXPECT_LE(fPass, fHigh);
    EXPECT_LE(fHigh, 1);
    EXPECT_EQ(anna["weakest"].toArray().size(), 2); // she answered on both topics, the bank has two

    const QJsonObject bruno = profiles[2].toObject();
    EXPECT_TRUE(bruno["p_pass"].isNull());
    EXPECT_TRUE(bruno["last_exam"].isNull());
    EXPECT_EQ(bruno["weakest"].toArray(), QJsonArray({"Precedenza"}));
    const QJsonObject carla = profiles[3].toObject();
    EXPECT_FALSE(carla["used"].toBool());
    EXPECT_EQ(carla["answers"].toInt(), 0);
    EXPECT_FALSE(profiles[4]["error"].toString().isEmpty());
    EXPECT_EQ(root["weakest"].toArray(), QJsonArray({"Precedenza", "Segnali di pericolo"}));
}

TEST_F(DbToolClass, ProfileNamesTheHistoryOfProgressAndHistory)
{
    // progress --json gains the exams.
    TToolResult r = Run({"progress", m_Bank.string(), "--profilo", "anna", "--json"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_NE(r.Out.find("\"exams\": [{\"when\": \"2026-12-17T09:00:00.000Z\", \"errors\": 5, \"passed\": false}, "
                         "{\"when\": \"2026-12-17T10:00:00.000Z\", \"errors\": 1, \"passed\": true}], "),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.rfind("{\"answers\": 60, ", 0), 0u) << r.Out;
    r = Run({"progress", m_Bank.string(), "--profilo", "Principale"});
    EXPECT_EQ(r.Out.rfind("answers 60, ", 0), 0u) << r.Out;

    // A profile never used is said in words, not as a missing file.
    r = Run({"progress", m_Bank.string(), "--profilo", "carla"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("profile 'carla': no answers on this bank yet\nanswers 0, ", 0), 0u) << r.Out;
    r = Run({"progress", m_Bank.string(), "--profilo", "zeta"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.Err.find("no profile named 'zeta' on this computer (profiles: Principale, anna, bruno, carla, dora)"),
              std::string::npos)
        << r.Err;

    // The exported sheet names the profile; a profile never used gives an empty sheet.
    r = RunTool({"history", "export", (m_Dir / "anna.csv").string(), "--studio", m_Main.string(), "--profilo", "anna"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "exported 60 answers\n");
    const std::string sheet = ReadFile(m_Dir / "anna.csv");
    EXPECT_EQ(
        sheet.rfind("quando;numero;impronta;esatta;indovinata;modo;quiz;secondi;spunte;minuti;scaduto;profilo\n", 0),
        0u)
        << sheet;
    EXPECT_NE(sheet.find(";esame;esame-1;;;;0;anna\n"), std::string::npos) << sheet;
    r = RunTool(
        {"history", "export", (m_Dir / "carla.csv").string(), "--studio", m_Main.string(), "--profilo", "carla"});
    ASSERT_EQ(r.nExit, 0) << r.Err;
    EXPECT_EQ(r.Out, "exported 0 answers: profile 'carla' has no answers yet\n");

    // The column is ignored on import unless asked; asked, only that profile's lines come in.
    const auto import = [&](const std::string& Only)
    {
        std::vector<std::string> args = {"history",       "import",        (m_Dir / "anna.csv").string(),
                                         "--bank",        m_Bank.string(), "--studio",
                                         m_Main.string(), "--profilo",     "carla"};
        if (!Only.empty())
            args.insert(args.end(), {"--solo-profilo", Only});
        return RunTool(args);
    };
    r = import("bruno");
    EXPECT_EQ(r.Out, "imported 0 answers, 0 already there\n") << r.Err;
    r = import("anna");
    EXPECT_EQ(r.Out, "imported 60 answers, 0 already there\n") << r.Err;
    r = import("");
    EXPECT_EQ(r.Out, "imported 0 answers, 60 already there\n") << r.Err;
}
