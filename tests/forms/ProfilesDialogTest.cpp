// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File → Profili…: new, rename, delete and use through the window's buttons, each profile's history
// its own, and a computer of one candidate left as it was.
#include "FormsTestSupport.h"
#include "bank/TDataBanker.h"
#include "forms/TDlgProfiles.h"
#include "forms/TFormClass.h"
#include "forms/TFormMain.h"
#include "forms/TFormProgress.h"
#include "forms/TQuizPrinter.h"
#include "forms/TStudyRecorder.h"
#include "platform/core/Exceptions.h"
#include "print/TPdfExport.h"
#include "support/DbFixture.h"
#include "support/PdfText.h"

#include <QAction>
#include <QDate>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <fstream>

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

    // Twelve statements of our own in two topics, opened in the window.
    void OpenBank()
    {
        TFixtureDb db;
        db.Topics = {u"Segnali", u"Precedenza"};
        for (int i = 1; i <= 12; ++i)
            db.Questions.push_back(MakeQuestion(i, i <= 6 ? 1 : 2));
        t.Open(db);
    }

    // Records nAnswers answers into History, the first nWrong of them wrong; with bExam as one of
    // today's exams with nWrong errors.
    static void Record(const std::filesystem::path& History, int nAnswers, int nWrong, bool bExam)
    {
        const TReadyBank bank = TFormProgress::ReadyBankOf(*DataBanker);
        const int64_t nThen = TStudyHistory::NowMs() - 3600000;
        TStudyQuiz quiz;
        quiz.Key = "quiz " + std::to_string(nAnswers) + (bExam ? " esame" : "");
        quiz.nStartMs = nThen;
        quiz.nEndMs = nThen + 60000;
        quiz.Mode = bExam ? TStudyMode::Esame : TStudyMode::Argomento;
        quiz.nSize = nAnswers;
        quiz.nErrors = nWrong;
        if (bExam)
            quiz.bPassed = nWrong <= 3;
        std::vector<TStudyAnswer> answers;
        for (int i = 0; i < nAnswers; ++i)
        {
            TStudyAnswer answer;
            answer.nWhenMs = nThen + i * 1000;
            answer.Fingerprint = bank.Statements[static_cast<std::size_t>(i % 12)].Fingerprint;
            answer.nNumber = i % 12 + 1;
            answer.bRight = i >= nWrong;
            answer.Mode = quiz.Mode;
            answers.push_back(answer);
        }
        TStudyHistory(History).Record(quiz, answers);
    }

    std::filesystem::path HistoryOf(const std::string& Name) const { return TProfiles(dir.Path()).HistoryOf(Name); }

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

TEST_F(ProfilesDialog, ClassShowsEveryCandidateSortsAndPrintsOnOnePage)
{
    OpenBank();
    p->CreateProfile(QStringLiteral("Bruno"));
    p->CreateProfile(QStringLiteral("Carla"));
    Record(study.Path(), 3, 1, false);
    Record(HistoryOf("Bruno"), 60, 2, false);
    Record(HistoryOf("Bruno"), 30, 2, true);

    TFormClass* pShown = nullptr;
    QStringList firstColumn;
    SetModalHook(
        [&](QDialog& Dialog)
        {
            pShown = dynamic_cast<TFormClass*>(&Dialog);
            if (!pShown)
                return int(QDialog::Rejected);
            QTableWidget& table = *pShown->TableClass;
            EXPECT_EQ(table.rowCount(), 3);
            // By answers, most first: the profile never used last, below every figure.
            table.sortItems(1, Qt::DescendingOrder);
            for (int r = 0; r < table.rowCount(); ++r)
                firstColumn.push_back(table.item(r, 0)->text());
            EXPECT_EQ(table.item(0, 1)->text(), QStringLiteral("90"));
            EXPECT_EQ(table.item(0, 2)->text(), QStringLiteral("1"));
            EXPECT_EQ(table.item(0, 3)->text(), QStringLiteral("1"));
            EXPECT_EQ(table.item(0, 4)->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_EQ(table.item(0, 5)->text(), QStringLiteral("2"));
            EXPECT_TRUE(table.item(0, 6)->text().contains(QStringLiteral(" % (")))
                << table.item(0, 6)->text().toStdString();
            EXPECT_EQ(table.item(1, 6)->text(), QStringLiteral("troppo poche risposte"));
            EXPECT_EQ(table.item(2, 7)->text(), QStringLiteral("profilo mai usato"));
            EXPECT_TRUE(pShown->LabelWeakest->text().startsWith(QStringLiteral("Argomenti più deboli della classe: ")));
            return int(QDialog::Accepted);
        });
    p->ButtonClass->click();
    SetModalHook({});
    EXPECT_EQ(firstColumn,
              (QStringList{QStringLiteral("Bruno"), QStringLiteral("Principale"), QStringLiteral("Carla")}));
    EXPECT_TRUE(t.Boxes.Boxes.empty()) << t.Boxes.Texts().front().toStdString();
    EXPECT_FALSE(std::filesystem::exists(HistoryOf("Carla"))) << "a look at the class makes no history";

    // On paper: one page, however large the class.
    TClassReport report = p->ClassReport(TStudyHistory::NowMs());
    for (int i = 0; i < 60; ++i)
        report.Rows.push_back(report.Rows[static_cast<std::size_t>(i % 3)]);
    const auto pdf = dir / "classe.pdf";
    TPdfExport::Write(TFormClass::Document(report, QStringLiteral("bank.db"), QStringLiteral("18/12/2026")), u"Classe",
                      pdf);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const std::string text = PdfPageTexts(pdf).at(0);
    for (const char* szWanted :
         {"Classe", "bank.db · 18/12/2026", "Bruno", "Carla", "profilo mai usato", "Argomenti più deboli della classe"})
        EXPECT_NE(text.find(szWanted), std::string::npos) << szWanted << " in " << text;
}

TEST_F(ProfilesDialog, DeletingAProfileOffersItsProgressFirst)
{
    OpenBank();
    for (const char* szName : {"Dora", "Elio", "Fabio"})
        p->CreateProfile(QString::fromLatin1(szName));
    Record(HistoryOf("Dora"), 5, 1, false);
    Record(HistoryOf("Elio"), 4, 0, false);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    // Yes to the copy, a file, then Yes to deleting: the sheet holds the profile's answers.
    Select(QStringLiteral("Dora"));
    t.Boxes.Answers = {TMsgResult::Yes, TMsgResult::Yes};
    t.Files.Names = {t.PathOf(QStringLiteral("dora.csv"))};
    t.Files.Requests.clear(); // the bank's
    p->ButtonDelete->click();
    ASSERT_EQ(t.Files.Requests.size(), 1u);
    EXPECT_EQ(t.Files.Requests[0].InitialName, QStringLiteral("progressi - Dora - ") + today + QStringLiteral(".csv"));
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Dora")));
    std::ifstream sheet(t.PathOf(QStringLiteral("dora.csv")).toStdString());
    std::string line;
    int nLines = 0;
    std::getline(sheet, line);
    EXPECT_EQ(line, "quando;numero;impronta;esatta;indovinata;modo;quiz;secondi;spunte;minuti;scaduto;profilo");
    while (std::getline(sheet, line))
    {
        ++nLines;
        EXPECT_TRUE(line.ends_with(";Dora")) << line;
    }
    EXPECT_EQ(nLines, 5);

    // The copy cancelled at the file: nothing is deleted, and nothing more is asked.
    Select(QStringLiteral("Elio"));
    const std::size_t nBoxes = t.Boxes.Boxes.size();
    t.Boxes.Answers = {TMsgResult::Yes};
    t.Files.Names = {std::nullopt};
    p->ButtonDelete->click();
    EXPECT_TRUE(p->Names().contains(QStringLiteral("Elio")));
    EXPECT_EQ(t.Boxes.Boxes.size(), nBoxes + 1);
    // No copy, then No: still there; No copy, then Yes: gone, with no file asked for.
    t.Boxes.Answers = {TMsgResult::No, TMsgResult::No};
    p->ButtonDelete->click();
    EXPECT_TRUE(p->Names().contains(QStringLiteral("Elio")));
    t.Boxes.Answers = {TMsgResult::No, TMsgResult::Yes};
    p->ButtonDelete->click();
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Elio")));
    EXPECT_EQ(t.Files.Requests.size(), 2u);

    // A history that cannot be read: nothing to offer, the question says why, and the profile can go.
    p->CreateProfile(QStringLiteral("Gino"));
    {
        std::ofstream junk(HistoryOf("Gino"), std::ios::binary);
        junk << "not a history at all, but a page of notes\n";
    }
    Select(QStringLiteral("Gino"));
    const std::size_t nBeforeGino = t.Boxes.Boxes.size();
    t.Boxes.Answers = {TMsgResult::Yes};
    p->ButtonDelete->click();
    ASSERT_EQ(t.Boxes.Boxes.size(), nBeforeGino + 1);
    EXPECT_TRUE(t.Boxes.Boxes.back().Text.contains(QStringLiteral("non si possono leggere")))
        << t.Boxes.Boxes.back().Text.toStdString();
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Gino")));

    // A profile never used has nothing to keep: only the question whether to delete it.
    Select(QStringLiteral("Fabio"));
    const std::size_t nBefore = t.Boxes.Boxes.size();
    t.Boxes.Answers = {TMsgResult::Yes};
    p->ButtonDelete->click();
    EXPECT_FALSE(p->Names().contains(QStringLiteral("Fabio")));
    EXPECT_EQ(t.Boxes.Boxes.size(), nBefore + 1);
}

TEST_F(ProfilesDialog, TheSchoolsNameGoesOnTheSheetsAndIsKept)
{
    std::vector<QString> kept;
    p->OnSchoolChanged = [&](const QString& Name) { kept.push_back(Name); };
    p->EditSchool->setText(QStringLiteral("  Scuola   Guida Lupo "));
    Q_EMIT p->EditSchool->editingFinished();
    EXPECT_EQ(m.Printer->School, QStringLiteral("Scuola Guida Lupo"));
    EXPECT_EQ(p->EditSchool->text(), QStringLiteral("Scuola Guida Lupo"));
    Q_EMIT p->EditSchool->editingFinished(); // unchanged: nothing more to keep
    EXPECT_EQ(kept, std::vector<QString>{QStringLiteral("Scuola Guida Lupo")});
    p->SetSchool(QString());
    EXPECT_EQ(m.Printer->School, QString());
    EXPECT_EQ(kept.size(), 2u);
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
