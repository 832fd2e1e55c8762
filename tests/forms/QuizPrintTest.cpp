// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// File → Esporta in PDF… and File → Stampa… on the quiz on screen: the sheet and its key before
// scoring, the scored quiz and the errors after it, read back from the PDF with poppler's tools.
#include "FormsTestSupport.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormMain.h"
#include "forms/TQuizPrinter.h"
#include "forms/TStudyRecorder.h"
#include "support/DbFixture.h"
#include "support/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Four true/false statements (one with a picture) and two with three answers.
TFixtureDb PrintBank()
{
    // The correct flags below come from i % 3 == 0, so statements 201 to 204 are true, false,
    // false, true. With answer 1 right in 301 and 302, the key the tests look for is V F F V 1 1.
    TFixtureDb db;
    db.Topics = {u"Precedenza"};
    const char16_t* statements[] = {u"Il pedone che attraversa sulle strisce ha sempre la precedenza, è così.",
                                    u"Di notte si può sorpassare in curva se la strada è libera.",
                                    u"Perché la frenata sia più breve, è bene tenere le gomme sgonfie.",
                                    u"Il segnale raffigurato indica una curva pericolosa a sinistra, più avanti."};
    for (int i = 0; i < 4; ++i)
    {
        TFixtureQuestion q;
        q.nId = 201 + i;
        q.Question = statements[i];
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.bCorrect[0] = i % 3 == 0;
        q.bCorrect[1] = i % 3 != 0;
        // Just the fourth statement gets a picture, which lets a test tell from the image count
        // per page where it was printed.
        if (i == 3)
            SetPicture(q);
        db.Questions.push_back(q);
    }
    for (int i = 0; i < 2; ++i)
        db.Questions.push_back(MakeQuestion(301 + i, 1)); // answer 1 right
    return db;
}

// Each test starts with the six statements of PrintBank composed as an unscored quiz. Choose
// arranges the reply to the next dialogs, Answer puts ticks into the records, and Export runs the
// menu command and returns the text of the pages. Scoring is left to the tests, because what the
// export offers depends on it.
class QuizPrint : public ::testing::Test
{
protected:
    TMainWindowTest t;
    // A reference into t, so it must stay declared after t: members are initialised in the order
    // of declaration.
    TFormMain& m = *t.pMain;
    std::vector<QString> ChoicesSeen;

    void SetUp() override
    {
        m.show();
        t.Open(PrintBank());
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // all topics, in file order
        DlgSetup->EditQuizCount->setText(QStringLiteral("6"));
        m.NewQuiz->trigger();
        ASSERT_EQ(m.m_pSelRecords.size(), 6u);
        t.Files.Requests.clear(); // the open dialog's
    }
    // The hook set by Choose captures the fixture's this pointer, so it has to go before the
    // fixture is destroyed.
    void TearDown() override { SetModalHook({}); }

    // Answers the choice dialog with the radio button Name; an empty name cancels.
    void Choose(const QString& Name)
    {
        // The hook stays in place until another replaces it, so one call covers several dialogs.
        // Name is captured by value because the lambda runs after Choose has returned.
        SetModalHook(
            [this, Name](QDialog& Dialog)
            {
                // Noted before the reply is decided, so a cancelled dialog counts as seen too.
                ChoicesSeen.push_back(Dialog.objectName());
                if (Name.isEmpty())
                    return int(QDialog::Rejected);
                // Name must be the object name of a radio button in the dialog that opens, as the
                // result of the lookup is used directly.
                Dialog.findChild<QRadioButton*>(Name)->setChecked(true);
                return int(QDialog::Accepted);
            });
    }

    // Exports through the menu into the test's folder and reads the pages back.
    std::vector<std::string> Export(const QString& Name)
    {
        // The file name is queued before the trigger, because the command asks for it while it
        // runs.
        t.Files.Names.push_back(t.PathOf(Name));
        m.Printer->FileExportPdf->trigger();
        return PdfPageTexts(t.PathOf(Name).toStdString());
    }

    // Writes to the record directly, without going through the window's controls. nItem counts
    // from 0, so Answer(4, false, true) chooses answer 2 of question 301, printed as number 5. The
    // third answer is left as it was.
    void Answer(int nItem, bool bFirst, bool bSecond)
    {
        TXDBRecord* p = m.m_pSelRecords[static_cast<std::size_t>(nItem)];
        p->bAnswered = true;
        p->bAnswers[0] = bFirst;
        p->bAnswers[1] = bSecond;
    }
};

// The form feed after each page keeps a phrase from matching across a page break, while one search
// still covers the whole document.
std::string All(const std::vector<std::string>& Pages)
{
    std::string all;
    for (const std::string& page : Pages)
        all += page + "\f";
    return all;
}

} // namespace

TEST_F(QuizPrint, BeforeScoringTheQuizPrintsAsASheetWithItsKeyOnAPageOfItsOwn)
{
    // A reply is arranged although no dialog is expected: if one did open, it would be recorded in
    // ChoicesSeen and the check below would fail.
    Choose(QStringLiteral("RadioScored"));
    const std::vector<std::string> pages = Export(QStringLiteral("scheda.pdf"));
    EXPECT_TRUE(ChoicesSeen.empty()) << "nothing to choose before scoring";
    ASSERT_EQ(t.Files.Requests.size(), 1u);
    EXPECT_EQ(t.Files.Requests[0].Filter, QStringLiteral("Documento PDF|*.pdf"));
    ASSERT_EQ(pages.size(), 2u) << All(pages);
    const std::string date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // School and candidate are still unset, so their labels follow one another with nothing
    // between them.
    EXPECT_NE(pages[0].find("Scheda del quiz bank Autoscuola Candidato Data " + date), std::string::npos) << pages[0];
    // One unbroken string checks the order too, and that nothing is printed between the
    // statements. A true/false statement offers V F, one with three answers numbers them.
    EXPECT_NE(pages[0].find("1 Il pedone che attraversa sulle strisce ha sempre la precedenza, è così. V F "
                            "2 Di notte si può sorpassare in curva se la strada è libera. V F "
                            "3 Perché la frenata sia più breve, è bene tenere le gomme sgonfie. V F "
                            "4 Il segnale raffigurato indica una curva pericolosa a sinistra, più avanti. V F "
                            "5 Domanda 301 1 Risposta 301.1 2 Risposta 301.2 3 Risposta 301.3 "
                            "6 Domanda 302 1 Risposta 302.1 2 Risposta 302.2 3 Risposta 302.3"),
              std::string::npos)
        << pages[0];
    EXPECT_EQ(pages[0].find("giusta"), std::string::npos) << "the sheet gives nothing away";
    EXPECT_NE(pages[1].find("Chiave delle risposte bank Scheda del quiz 1. V 2. F 3. F 4. V 5. 1 6. 1"),
              std::string::npos)
        << pages[1];
    // The one picture belongs to statement 4 on the sheet; the key page repeats no pictures.
    EXPECT_EQ(PdfImagesPerPage(t.PathOf(QStringLiteral("scheda.pdf")).toStdString(), 2), (std::vector<int>{1, 0}));
    // The answer grid, with the boxes for the teacher, above the statements.
    EXPECT_NE(
        pages[0].find("1 V F 2 V F 3 V F 4 V F 5 1 2 3 6 1 2 3 Errori Esito superato non superato Segnare con una "
                      "X nella griglia qui sopra"),
        std::string::npos)
        << pages[0];
    // The offered file name has the year first, unlike the date printed on the sheet. With no
    // candidate set, the name goes straight from the title to the date.
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    EXPECT_EQ(t.Files.Requests[0].InitialName.toStdString(), "Scheda del quiz - " + today + ".pdf");

    // The school and the candidate set: on the sheet, on every page, and in the name offered.
    m.Printer->School = QStringLiteral("Scuola Guida Lupo");
    // The slash is there on purpose: it cannot stand in a file name, so the name offered has
    // Anna_Neri, while the pages keep Anna/Neri.
    m.Printer->Candidate = QStringLiteral("Anna/Neri");
    const std::vector<std::string> named = Export(QStringLiteral("anna.pdf"));
    ASSERT_EQ(t.Files.Requests.size(), 2u);
    EXPECT_EQ(t.Files.Requests[1].InitialName.toStdString(), "Scheda del quiz - Anna_Neri - " + today + ".pdf");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_NE(named[0].find("Autoscuola Scuola Guida Lupo Candidato Anna/Neri Data " + date), std::string::npos)
        << named[0];
    // The PDF has two pages, yet the sheet says 1 of 1: the key page is not counted in the sheet's
    // numbering.
    EXPECT_NE(named[0].find("Scheda del quiz · bank · Candidato: Anna/Neri Pagina 1 di 1"), std::string::npos)
        << named[0];
}

TEST_F(QuizPrint, AScoredQuizShowsEachVerdictInWordsAndTheRightAnswersAndTheErrorsPrintAlone)
{
    Answer(0, true, false); // right
    Answer(1, true, false); // wrong: it is false
    Answer(2, false, true); // right
    Answer(4, false, true); // wrong: answer 1 is right
    // A guess adds the word "indovinata" to the card and leaves the verdict as it is.
    m.m_pSelRecords[4]->bGuessed = true;
    // With bAnswered set and no tick the card reads ERRATA. Index 3, which is not touched here,
    // reads NON DATA, so the two cases stay distinct.
    m.m_pSelRecords[5]->bAnswered = true; // ticked and unticked again: answered, nothing chosen
    // Scoring has to follow the answers. It also changes the export, which from here on asks what
    // to print.
    m.QuizShowResults->trigger();

    Choose(QStringLiteral("RadioScored"));
    const std::string scored = All(Export(QStringLiteral("corretto.pdf")));
    EXPECT_EQ(ChoicesSeen, std::vector<QString>{QStringLiteral("DlgPrintChoice")});
    EXPECT_NE(scored.find("Quiz corretto bank"), std::string::npos) << scored;
    EXPECT_NE(scored.find(Squeezed(m.LabelInfo->text().toStdString())), std::string::npos) << "the result line";
    for (const char* szCard : {"1 ESATTA Il pedone", "2 ERRATA Di notte", "3 ESATTA Perché", "4 NON DATA Il segnale",
                               "5 ERRATA indovinata Domanda 301", "6 ERRATA Domanda 302"})
        EXPECT_NE(scored.find(szCard), std::string::npos) << szCard << "\n" << scored;
    // The right answer is shown in two ways: after the V F pair for a true/false statement, and
    // beside the answer itself where there are three.
    EXPECT_NE(scored.find("libera. V F giusta: F"), std::string::npos) << scored;
    EXPECT_NE(scored.find("1 Risposta 301.1 giusta 2 Risposta 301.2 3"), std::string::npos) << scored;

    Choose(QStringLiteral("RadioErrors"));
    const std::string errors = All(Export(QStringLiteral("errori.pdf")));
    EXPECT_NE(errors.find("Errori e risposte giuste"), std::string::npos) << errors;
    // The unanswered statement counts as an error, and the cards keep their numbers from the quiz,
    // 2, 4, 5 and 6, instead of being counted again from 1.
    for (const char* szWrong : {"2 ERRATA Di notte", "4 NON DATA Il segnale", "5 ERRATA", "6 ERRATA"})
        EXPECT_NE(errors.find(szWrong), std::string::npos) << szWrong << "\n" << errors;
    for (const char* szRight : {"Il pedone", "Perché"})
        EXPECT_EQ(errors.find(szRight), std::string::npos) << szRight;

    // The sheet stays at hand after scoring, without the candidate's ticks.
    Choose(QStringLiteral("RadioSheet"));
    const std::string sheet = All(Export(QStringLiteral("scheda.pdf")));
    EXPECT_NE(sheet.find("Chiave delle risposte"), std::string::npos);
    EXPECT_EQ(sheet.find("ERRATA"), std::string::npos);
}

// A PDF that cannot be written is said in Italian, naming the file.
TEST_F(QuizPrint, AnExportThatCannotBeWrittenIsSaidInItalian)
{
    // An ordinary file takes the place of the folder in the path used below. The temporary stream
    // is closed at the end of this statement, so the file exists before the export.
    std::ofstream(t.PathOf(QStringLiteral("occupato")).toStdString()) << "un file, non una cartella";
    Choose(QStringLiteral("RadioScored"));
    m.QuizShowResults->trigger();
    // Queued by hand instead of through Export, which would go on to read a PDF that is not there.
    t.Files.Names.push_back(t.PathOf(QStringLiteral("occupato/quiz.pdf")));
    m.Printer->FileExportPdf->trigger();
    ASSERT_FALSE(t.Boxes.Texts().empty());
    const QString said = t.Boxes.Texts().back();
    // Both halves are needed: what failed, and the cause in Italian.
    EXPECT_TRUE(said.contains(QStringLiteral("Impossibile scrivere il file")) &&
                said.contains(QStringLiteral("una parte del percorso non \u00E8 una cartella")))
        << said.toStdString();
}

TEST_F(QuizPrint, CancellingTheChoiceAsksForNoFileAndTheErrorsOfAFaultlessQuizAreRefused)
{
    // Scored first, because an unscored quiz is exported without a choice dialog and there would
    // be nothing to cancel.
    m.QuizShowResults->trigger();
    Choose(QString());
    m.Printer->FileExportPdf->trigger();
    EXPECT_EQ(ChoicesSeen.size(), 1u);
    // The choice comes before the file name, so cancelling it leaves no request. SetUp cleared the
    // list, so the bank's own open dialog is not in it.
    EXPECT_TRUE(t.Files.Requests.empty());

    // A quiz of two statements, both answered right: it has no errors to print.
    DlgSetup->EditQuizCount->setText(QStringLiteral("2"));
    m.NewQuiz->trigger();
    // The quiz follows the file order, so its two statements are 201, which is true, and 202,
    // which is false.
    Answer(0, true, false);
    Answer(1, false, true);
    m.QuizShowResults->trigger();
    Choose(QStringLiteral("RadioErrors"));
    m.Printer->FileExportPdf->trigger();
    // The refusal comes before a file name is asked for.
    EXPECT_TRUE(t.Files.Requests.empty());
    ASSERT_FALSE(t.Boxes.Texts().empty());
    EXPECT_EQ(t.Boxes.Texts().back(), QStringLiteral("Errore :  La lista degli errori e` vuota"));
}

TEST_F(QuizPrint, ThePreviewPaintsThePagesTheExportWritesAndTheCommandsWaitForAQuiz)
{
    // Starts at -1 so that a hook that did not run, or found no preview widget, cannot pass for a
    // page count.
    int nPreviewPages = -1;
    SetModalHook(
        [&](QDialog& Dialog)
        {
            EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(&Dialog), nullptr) << Dialog.objectName().toStdString();
            if (auto* pPreview = Dialog.findChild<QPrintPreviewWidget*>())
            {
                // Updating the preview makes it request the painting of its pages; the count is
                // read after that.
                pPreview->updatePreview();
                nPreviewPages = pPreview->pageCount();
            }
            return int(QDialog::Rejected);
        });
    m.Printer->FilePrint->trigger();
    // Two pages, as in the exported PDF: the sheet and its key.
    EXPECT_EQ(nPreviewPages, 2);
    EXPECT_TRUE(t.Boxes.Texts().empty());

    // Emitted by hand in place of opening the menu, since the state of the commands is brought up
    // to date at that moment.
    Q_EMIT m.File->aboutToShow();
    EXPECT_TRUE(m.Printer->FilePrint->isEnabled());
    DlgSetup->ComboBoxTopicId->setCurrentIndex(DlgSetup->ComboBoxTopicId->count() - 1);
    DlgSetup->EditQuizCount->setText(QStringLiteral("0"));
    m.NewQuiz->trigger(); // selects nothing: error 120, no quiz on screen
    // The signal is needed again for the new state. This window was made without a recorder,
    // unlike those of the report tests below, where the export works with no quiz on screen.
    Q_EMIT m.File->aboutToShow();
    EXPECT_FALSE(m.Printer->FilePrint->isEnabled());
    EXPECT_FALSE(m.Printer->FileExportPdf->isEnabled());
}

// The progress report, from a history of our own: twelve exams, three answers each in two topics.
TEST(QuizPrintReport, TheReportPrintsTheTopicsTheChanceAndTheLastTenExams)
{
    // Declared first and so destroyed last, after the recorder and the window that use the
    // database in it.
    TTempDir dir;
    const std::filesystem::path path = dir / "studio.sqlite";
    const int64_t nDay = 86'400'000, nFirstMs = 1'800'000'000'000;
    {
        // The inner block closes this history before the recorder opens the same file.
        TStudyHistory history(path);
        for (int q = 0; q < 12; ++q)
        {
            TStudyQuiz quiz;
            quiz.Key = "esame-" + std::to_string(q);
            quiz.nStartMs = nFirstMs + q * nDay;
            quiz.nEndMs = quiz.nStartMs + 60'000;
            quiz.nSize = 30;
            // The errors run 0 to 5 twice, and up to 3 is a pass: q = 4, 5, 10 and 11 fail, the
            // last of them with its time run out as well.
            quiz.nErrors = q % 6;
            quiz.bPassed = q % 6 <= 3;
            quiz.bTimedOut = q == 11;
            std::vector<TStudyAnswer> answers;
            for (int a = 0; a < 3; ++a)
            {
                TStudyAnswer answer;
                answer.nWhenMs = quiz.nStartMs + a * 1000;
                // The same three fingerprints come back in each exam, so the report's figures
                // count answers, not different statements.
                answer.Fingerprint[0] = static_cast<uint8_t>(a);
                // Answer 0 is in Precedenza and right; 1 and 2 are in Velocità, one right and one
                // wrong. Over twelve exams that makes 12 of 12 and 12 of 24.
                answer.Topic = a == 0 ? "Precedenza" : "Velocit\u00E0";
                answer.bRight = a != 2;
                answers.push_back(answer);
            }
            history.Record(quiz, answers);
        }
    }
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    ASSERT_NE(t.pMain->Printer, nullptr);
    // With no quiz on screen the report is all there is: no question asked.
    SetModalHook(
        [](QDialog& Dialog)
        {
            ADD_FAILURE() << "asked with one answer: " << Dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        });
    t.Files.Names.push_back(t.PathOf(QStringLiteral("progressi.pdf")));
    t.pMain->Printer->FileExportPdf->trigger();
    // A plain TEST has no TearDown, so the hook is cleared here.
    SetModalHook({});
    const std::string report = All(PdfPageTexts(t.PathOf(QStringLiteral("progressi.pdf")).toStdString()));
    // The total is 24 right of 36, or 66.7 %, printed rounded as 67 %.
    EXPECT_NE(report.find("Argomento Risposte Esatte Esatte % Precedenza 12 12 100 % Velocità 24 12 50 % "
                          "Tutti gli argomenti 36 24 67 %"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Probabilità di superare oggi l'esame: non ancora calcolabile."), std::string::npos);
    // The last ten, oldest first: exams 3 to 12.
    std::string exams;
    // The list is numbered afresh, so q = 2 is "1." and q = 11 is "10.". At q = 7 there is a
    // single error, which tests the singular "1 errore". The dates are formatted in local time,
    // and the entries are joined by single spaces, with none after the last.
    for (int q = 2; q < 12; ++q)
        exams += std::to_string(q - 1) + ". " +
                 QDateTime::fromMSecsSinceEpoch(nFirstMs + q * nDay)
                     .toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                     .toStdString() +
                 ": " + (q % 6 == 1 ? std::string("1 errore") : std::to_string(q % 6) + " errori") + " su 30, " +
                 (q % 6 <= 3 ? "superato" : "non superato") + (q == 11 ? " (tempo scaduto)" : "") + (q < 11 ? " " : "");
    EXPECT_NE(report.find(exams), std::string::npos) << exams << "\n" << report;

    // 36 answers over 50 give 0.72, hence the 72 % below. Set after the first export, the function
    // is taken up by the next one, which writes over the same file.
    t.pMain->Printer->PassChance = [](TStudyHistory& History) { return History.AnswerCount() / 50.0; };
    t.Files.Names.push_back(t.PathOf(QStringLiteral("progressi.pdf")));
    t.pMain->Printer->FileExportPdf->trigger();
    EXPECT_NE(All(PdfPageTexts(t.PathOf(QStringLiteral("progressi.pdf")).toStdString()))
                  .find("Probabilità di superare oggi l'esame: 72 %"),
              std::string::npos);
}

// The report's topics follow the open bank, not the alphabet; a topic the bank lacks comes after.
TEST(QuizPrintReport, TopicsComeInTheBanksOrder)
{
    TTempDir dir;
    const std::filesystem::path path = dir / "studio.sqlite";
    {
        TStudyHistory history(path);
        TStudyQuiz quiz;
        quiz.Key = "studio";
        quiz.nStartMs = 1'800'000'000'000;
        quiz.Mode = TStudyMode::Argomento;
        std::vector<TStudyAnswer> answers;
        // This order, the alphabet and the bank's order all differ. The bank's three topics run
        // against the alphabet, so neither sorting by name nor keeping the order of the answers
        // would pass. Alcol is the one the bank lacks.
        const char* topics[] = {"Precedenza", "Velocit\u00E0", "Alcol", "Zone"};
        for (int a = 0; a < 4; ++a)
        {
            TStudyAnswer answer;
            answer.nWhenMs = quiz.nStartMs + a * 1000;
            answer.Fingerprint[0] = static_cast<uint8_t>(a);
            answer.Topic = topics[a];
            answer.Mode = TStudyMode::Argomento;
            answers.push_back(answer);
        }
        history.Record(quiz, answers);
    }
    TStudyRecorder study(path);
    TMainWindowTest t(&study);
    study.Open();
    TFixtureDb db;
    db.Topics = {u"Zone", u"Velocit\u00E0", u"Precedenza"};
    // Question i goes into topic i, so each of the bank's topics has one statement.
    for (int i = 1; i <= 3; ++i)
        db.Questions.push_back(MakeQuestion(i, i));
    t.Open(db);
    // The document is inspected before it becomes a PDF, so no dialog or file is involved. Reading
    // the section with at() throws if there is none, which fails the test instead of reading past
    // the end.
    const TPrintDocument document = t.pMain->Printer->Document(TQuizPrinter::TChoice::Report);
    std::vector<std::u16string> names;
    for (const TReportTopic& topic : document.Sections.at(0).Report.Topics)
        names.push_back(topic.Name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zone", u"Velocit\u00E0", u"Precedenza", u"Alcol"}));
}
