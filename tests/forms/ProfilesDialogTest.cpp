// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File → Profili…: new, rename, delete and use through the window's buttons, each profile's history
// its own, and a computer of one candidate left as it was.
#include "FormsTestSupport.h"
#include "forms/TDlgProfiles.h"
#include "forms/TFormMain.h"
#include "forms/TQuizPrinter.h"
#include "forms/TStudyRecorder.h"
#include "platform/core/Exceptions.h"
#include "support/DbFixture.h"

#include <QAction>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

const QString TITLE = QStringLiteral("Brivola - Quiz per l'esame di teoria");

class ProfilesDialog : public ::testing::Test
{
protected:
    TTempDir dir;
    TStudyRecorder study{dir / "studio.sqlite"};
    TMainWindowTest t{&study};
    TFormMain& m = *t.pMain;
    TDlgProfiles* p = new TDlgProfiles(m, study, dir.Path(), QString());
    std::vector<QString> used;
    std::vector<QString> asked; // the name dialogs' labels

    void SetUp() override
    {
        p->OnUsed = [this](const QString& Name) { used.push_back(Name); };
        p->Start(QString(), false);
        study.Open();
    }
    void TearDown() override { SetModalHook({}); }

    // Answers the next name dialog with Name, the profiles window itself by closing it.
    void AnswerName(const QString& Name)
    {
        SetModalHook(
            [this, Name](QDialog& Dialog)
            {
                auto* pInput = qobject_cast<QInputDialog*>(&Dialog);
                if (!pInput)
                    return int(QDialog::Rejected);
                asked.push_back(pInput->labelText());
                pInput->setTextValue(Name);
                return int(QDialog::Accepted);
            });
    }

    void Select(const QString& Name) { p->ListProfiles->setCurrentRow(static_cast<int>(p->Names().indexOf(Name))); }

    QStringList Shown() const
    {
        QStringList texts;
        for (int i = 0; i < p->ListProfiles->count(); ++i)
            texts.push_back(p->ListProfiles->item(i)->text());
        return texts;
    }
};

} // namespace

TEST_F(ProfilesDialog, OneProfileChangesNothingForACandidateAtHome)
{
    EXPECT_EQ(m.windowTitle(), TITLE);
    EXPECT_EQ(m.Printer->Candidate, QString());
    EXPECT_EQ(study.Path(), dir / "studio.sqlite");
    ASSERT_NE(study.History(), nullptr);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Principale  (in uso)")});
    EXPECT_FALSE(p->ButtonDelete->isEnabled());
    EXPECT_FALSE(p->ButtonUse->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(dir / "profili"));
    // The command opens the window through the modal seam.
    int nShown = 0;
    SetModalHook(
        [&](QDialog& Dialog)
        {
            EXPECT_EQ(&Dialog, p);
            ++nShown;
            return int(QDialog::Accepted);
        });
    p->FileProfiles->trigger();
    EXPECT_EQ(nShown, 1);
}

TEST_F(ProfilesDialog, NewUseRenameAndDeleteEachKeepTheirOwnHistory)
{
    AnswerName(QStringLiteral("  Anna  "));
    p->ButtonNew->click();
    AnswerName(QStringLiteral("anna"));
    p->ButtonNew->click();
    AnswerName(QStringLiteral("Ànna"));
    p->ButtonNew->click();
    EXPECT_EQ(asked, std::vector<QString>(3, QStringLiteral("Nome del nuovo profilo:")));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Principale  (in uso)"), QStringLiteral("Anna"),
                                    QStringLiteral("anna"), QStringLiteral("Ànna")}));
    // Two candidates now: the title and the sheets name the one in use.
    EXPECT_EQ(m.windowTitle(), TITLE + QStringLiteral(" - Principale"));
    EXPECT_EQ(m.Printer->Candidate, QStringLiteral("Principale"));

    Select(QStringLiteral("anna"));
    ASSERT_TRUE(p->ButtonUse->isEnabled());
    p->ButtonUse->click();
    EXPECT_EQ(p->Current(), QStringLiteral("anna"));
    EXPECT_EQ(used.back(), QStringLiteral("anna"));
    EXPECT_EQ(m.windowTitle(), TITLE + QStringLiteral(" - anna"));
    const auto annaFolder = dir / "profili" / "p-anna";
    EXPECT_EQ(study.Path(), annaFolder / "studio.sqlite");
    ASSERT_NE(study.History(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(annaFolder / "studio.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir / "profili" / "p-_41nna" / "studio.sqlite")) << "Anna is not anna";

    // The profile in use renamed: its history moves with it and stays open.
    AnswerName(QStringLiteral("anna Neri"));
    p->ButtonRename->click();
    EXPECT_EQ(p->Current(), QStringLiteral("anna Neri"));
    EXPECT_EQ(used.back(), QStringLiteral("anna Neri"));
    EXPECT_EQ(study.Path(), dir / "profili" / "p-anna_20_4eeri" / "studio.sqlite");
    ASSERT_NE(study.History(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(annaFolder));
    // Onto a name in use: refused in a box, nothing moved.
    AnswerName(QStringLiteral("Anna"));
    p->ButtonRename->click();
    EXPECT_EQ(t.Boxes.Texts().back(), QStringLiteral("Esiste già un profilo di nome \"Anna\"."));
    EXPECT_EQ(p->Current(), QStringLiteral("anna Neri"));

    // The one in use cannot go; another goes only when the candidate says Yes.
    EXPECT_FALSE(p->ButtonDelete->isEnabled());
    Select(QStringLiteral("Ànna"));
    ASSERT_TRUE(p->ButtonDelete->isEnabled());
    t.Boxes.Answers = {TMsgResult::No};
    p->ButtonDelete->click();
    EXPECT_TRUE(p->Names().contains(QStringLiteral("Ànna")));
    EXPECT_TRUE(t.Boxes.Boxes.back().bDefaultNo);
    t.Boxes.Answers = {TMsgResult::Yes};
    p->ButtonDelete->click();
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Ànna")));
    EXPECT_FALSE(std::filesystem::exists(dir / "profili" / "p-_c3_80nna"));

    // The first profile keeps its file under a new name; back to it, the title says so.
    Select(QStringLiteral("Principale"));
    AnswerName(QStringLiteral("Casa"));
    p->ButtonRename->click();
    Select(QStringLiteral("Casa"));
    p->ButtonUse->click();
    EXPECT_EQ(study.Path(), dir / "studio.sqlite");
    EXPECT_EQ(m.windowTitle(), TITLE + QStringLiteral(" - Casa"));
    EXPECT_EQ(p->Names(), (QStringList{QStringLiteral("Casa"), QStringLiteral("Anna"), QStringLiteral("anna Neri")}));
}

TEST_F(ProfilesDialog, AStartNamingAProfileMakesItAndBadNamesAreSaid)
{
    p->Start(QStringLiteral("Giulia"), true);
    EXPECT_EQ(p->Current(), QStringLiteral("Giulia"));
    EXPECT_EQ(study.Path(), dir / "profili" / "p-_47iulia" / "studio.sqlite");
    // The one used last, gone meanwhile: the first profile.
    TDlgProfiles again(m, study, dir.Path(), QStringLiteral("Casa"));
    again.Start(QStringLiteral("Nessuno"), false);
    EXPECT_EQ(again.Current(), QStringLiteral("Casa"));
    EXPECT_THROW(p->CreateProfile(QStringLiteral("a\tb")), EFileError);
    EXPECT_THROW(p->CreateProfile(QStringLiteral("Principale")), EFileError);
    EXPECT_THROW(p->DeleteProfile(QStringLiteral("Giulia")), EFileError); // in use
}

// The profile a window uses is marked as in use: another window cannot delete or rename it.
TEST_F(ProfilesDialog, TheProfileInUseIsMarkedForOtherWindows)
{
    p->CreateProfile(QStringLiteral("Ugo"));
    p->UseProfile(QStringLiteral("Ugo"));
    TProfiles other(dir.Path());
    EXPECT_THROW(other.Remove("Ugo"), EFileError);
    EXPECT_THROW(other.Rename("Ugo", "Ugo B"), EFileError);
    p->UseProfile(p->Names().front());
    other.Remove("Ugo");
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Ugo")));
}

// A profile named at the start that cannot be had: said, and the title names the one used instead.
TEST_F(ProfilesDialog, ARefusedStartNameIsSaidAndTheTitleNamesTheProfileInUse)
{
    TDlgProfiles refused(m, study, (dir / "altrove").string(), QString());
    try
    {
        refused.Start(QStringLiteral("\u202EannA"), true);
        ADD_FAILURE() << "a name with a direction mark was taken";
    }
    catch (const EFileError& e)
    {
        EXPECT_NE(e.Message().find("Si usa il profilo \"Principale\"."), std::string::npos) << e.Message();
    }
    EXPECT_EQ(refused.Current(), QStringLiteral("Principale"));
    EXPECT_EQ(m.windowTitle(), TITLE + QStringLiteral(" - Principale"));
}
