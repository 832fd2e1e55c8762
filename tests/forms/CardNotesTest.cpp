// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A card's explanation, translation and official number: the explanation only once the statement is
// corrected and never during today's exam before it is handed in; reached by key, by the mouse and
// by a screen reader; read aloud after the verdict.
#include "FormsTestSupport.h"
#include "RecordingSpeech.h"
#include "bank/TDataBanker.h"
#include "forms/TCardNotes.h"
#include "forms/TDlgSetup.h"
#include "forms/TExplainCommand.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormDBSearch.h"
#include "forms/TFormMain.h"
#include "forms/TReadingCommands.h"
#include "platform/gui/Conversions.h"
#include "support/Bank2Fixture.h"
#include "support/DbFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>

namespace
{

// Drives the real main window through its actions, keys and mouse clicks, then checks what the
// cards, the accessibility interface, the recorded speech and the search listing show. The
// CardNotes fixture writes a generated bank to disk and opens it through the application's own
// open action; its NewQuiz starts a quiz, and the other helpers press keys and inspect cards. Most
// checks use statement 1, whose right answer is the first, so key 1 is right and key 2 wrong. The
// last test stands apart from the fixture: it builds a small bank and merges explanations into it
// from a CSV sheet.
std::u16string U16(const std::string& Text)
{
    return QString::fromStdString(Text).toStdU16String();
}

// Forty statements of our own over four chapters, every other one true, each explained and translated.
TFixture2Bank ExplainedBank()
{
    // Texts are derived from the statement's number, so a test can predict them: statement 12 is
    // false, its official number is "50" + "12" = 5012, and its explanation reads "Perché la
    // numero 12 va così."
    TFixture2Bank bank;
    bank.Chapters = {{u"Segnali", {}}, {u"Precedenze", {}}, {u"Sorpasso", {}}, {u"Sicurezza", {}}};
    for (int i = 1; i <= 40; ++i)
    {
        TFixture2Statement s;
        s.nId = i;
        // Chapters count from 1 and repeat in turn: statement 4 gives 1 + 3 % 4 = 4 and statement
        // 5 gives 1 + 4 % 4 = 1, so the four chapters get ten statements apiece.
        s.nChapter = 1 + (i - 1) % 4;
        const bool bTrue = i % 2 == 1;
        s.bCorrect = {static_cast<uint8_t>(bTrue ? 1 : 0), static_cast<uint8_t>(bTrue ? 0 : 1), 0, 0, 0};
        // The number keeps the identities distinct; it must fit one byte, which 40 does.
        s.Identity[0] = static_cast<uint8_t>(i);
        const std::string n = std::to_string(i);
        // The order of these slots matters: statement, five answers of which three are empty,
        // official number, explanation, language code, then the translated statement and
        // explanation. The "en" is what the translation button later shows as "(EN)".
        s.Texts = {U16("Affermazione numero " + n),
                   u"Vero",
                   u"Falso",
                   u"",
                   u"",
                   u"",
                   U16("50" + n),
                   U16("Perch\u00E9 la numero " + n + " va cos\u00EC."),
                   u"en",
                   U16("Statement number " + n),
                   U16("Why number " + n + " is so.")};
        bank.Statements.push_back(s);
    }
    return bank;
}

// Shared setup for the card tests: a shown main window with the forty-statement bank open and a
// quiz size of 12. Members are built in the order declared, so m has to follow t, the object it
// refers into, and Voice exists before the window and outlives it.
class CardNotes : public ::testing::Test
{
public:
    TRecordingSpeech Voice;
    TMainWindowTest t;
    TFormMain& m = *t.pMain;

    // A failed ASSERT here keeps the test body from running. The window has to be shown first,
    // because isVisible() is false for any widget whose window is hidden, and the later checks
    // lean on it.
    void SetUp() override
    {
        // The switch is one object for the whole process, so a test that turned translations on
        // would affect the next one; it is reset here and again in TearDown.
        TCardNotesSwitch::Instance().SetTranslationsShown(false);
        ASSERT_TRUE(t.ShowActive());
        const QString path = t.PathOf(QStringLiteral("spiegata.db"));
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the open action reads them.
        std::ofstream(path.toStdString(), std::ios::binary) << ExplainedBank().Bytes();
        // The path is queued before the action is triggered, as the answer to the file request the
        // action makes.
        t.Files.Names.push_back(path);
        m.FileOpenDatabase->trigger();
        ASSERT_EQ(DataBanker->GetRecordCount(), 40);
        DlgSetup->ComboBoxTopicId->setCurrentIndex(1); // all topics, file order
        DlgSetup->EditQuizCount->setText(QStringLiteral("12"));
    }
    void TearDown() override { TCardNotesSwitch::Instance().SetTranslationsShown(false); }

    // Sets both boxes on every call, so no choice carries over from an earlier quiz, and does so
    // before the action that starts the quiz. The focus check matters to the callers: Key sends
    // its presses to whichever widget has the focus. A failed ASSERT here leaves this helper but
    // not the calling test.
    void NewQuiz(bool bInstant, bool bExam = false)
    {
        DlgSetup->CheckBoxCorrectInstantly->setChecked(bInstant);
        DlgSetup->CheckBoxTodaysExam->setChecked(bExam);
        m.NewQuiz->trigger();
        ASSERT_EQ(m.FocusedCard(), Card(0));
    }
    // Looks the card up afresh at each call and does not check the range of i.
    TFormDBRecord* Card(int i) const { return m.m_pPagedRecords[i]; }
    void Key(int nKey) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(nKey)); }
    QString Description(TFormDBRecord* pCard) const
    {
        return QAccessible::queryAccessibleInterface(pCard)->text(QAccessible::Description);
    }
    // True when the first card offers its explanation and P opens it, showing it beside the statement.
    bool OpensItsExplanation()
    {
        // Expects the panel to be closed on entry, since P is a toggle: called on an open panel,
        // this would close it and return false. When the button is hidden it still presses P, to
        // prove that the key obeys the same rule as the button and that the description gives
        // nothing away.
        TFormDBRecord* pCard = Card(0);
        if (!pCard->Notes->ButtonExplain->isVisible())
        {
            Key(TCardNotes::EXPLAINKEY);
            EXPECT_FALSE(pCard->Notes->MemoExplanation->isVisible()) << "the key opens nothing either";
            EXPECT_FALSE(Description(pCard).contains(QStringLiteral("Spiegazione")));
            return false;
        }
        Key(TCardNotes::EXPLAINKEY);
        return pCard->Notes->MemoExplanation->isVisible();
    }
};

} // namespace

TEST_F(CardNotes, TheExplanationComesOnlyOnceTheStatementIsCorrected)
{
    // Both ways of reaching a correction have to end in the same open panel, so the layout and
    // accessibility checks below are shared by the two passes.
    for (const bool bInstant : {true, false})
    {
        SCOPED_TRACE(bInstant ? "corrected at once" : "corrected by scoring");
        NewQuiz(bInstant);
        TFormDBRecord* pCard = Card(0);
        EXPECT_FALSE(OpensItsExplanation()) << "before any answer";
        Key(Qt::Key_2); // wrong: the first statement is true
        // The same wrong answer opens the explanation in the first pass, where the verdict comes
        // with the answer, and not in the second, where the card is answered but still
        // uncorrected.
        EXPECT_EQ(OpensItsExplanation(), bInstant);
        if (!bInstant)
        {
            m.QuizShowResults->trigger();
            EXPECT_TRUE(OpensItsExplanation());
        }
        // In place, under the statement and its two answers, which stay in view; the card keeps its size.
        const QRect panel = pCard->Notes->MemoExplanation->geometry();
        // QRect::bottom() is the last row inside the rectangle, so a strictly greater top means
        // that the panel and the widget above it share no row. The answers are measured while the
        // panel is open, not at their usual places.
        EXPECT_GT(panel.top(), pCard->MemoQuestion->geometry().bottom());
        EXPECT_GT(panel.top(), pCard->MemoAnswer2->geometry().bottom());
        EXPECT_TRUE(pCard->MemoAnswer2->isVisible());
        EXPECT_GE(panel.height(), 76);
        EXPECT_TRUE(pCard->MemoQuestion->isVisible());
        EXPECT_TRUE(pCard->rect().contains(panel));
        EXPECT_EQ(pCard->size(), QSize(850, 270));
        // The opening line names the right answer, Vero, although the answer given was Falso.
        EXPECT_TRUE(pCard->Notes->MemoExplanation->toPlainText().startsWith(
            QStringLiteral("Perch\u00E9? La risposta giusta \u00E8 Vero.")));
        EXPECT_TRUE(pCard->Notes->MemoExplanation->toPlainText().contains(
            QStringLiteral("Perch\u00E9 la numero 1 va cos\u00EC.")));
        // A screen reader finds it on the card and among its parts.
        EXPECT_TRUE(Description(pCard).contains(QStringLiteral("Spiegazione: Perch\u00E9 la numero 1 va cos\u00EC.")));
        EXPECT_EQ(pCard->Notes->MemoExplanation->accessibleName(), QStringLiteral("Spiegazione"));
        EXPECT_EQ(pCard->Notes->ButtonExplain->accessibleName(),
                  QStringLiteral("Perch\u00E9? Spiegazione della risposta"));
        EXPECT_EQ(pCard->Notes->ButtonTranslate->accessibleName(), QStringLiteral("Traduzione dell'affermazione"));
        EXPECT_TRUE(pCard->Notes->ButtonExplain->toolTip().contains(QStringLiteral("tasto P")));
        EXPECT_TRUE(
            QAccessible::queryAccessibleInterface(pCard)->text(QAccessible::Help).contains(QStringLiteral("P: perch")));
        EXPECT_TRUE(pCard->Notes->ButtonExplain->isChecked());
        // The key closes it again, and the answers take their usual places; the control opens it.
        Key(TCardNotes::EXPLAINKEY);
        EXPECT_FALSE(pCard->Notes->MemoExplanation->isVisible());
        // The full rectangle is compared, so opening and closing must leave no shift behind:
        // answer 2 is back at rows 132 to 193.
        EXPECT_EQ(pCard->MemoAnswer2->geometry(), QRect(97, 132, 520, 62));
        QTest::mouseClick(pCard->Notes->ButtonExplain, Qt::LeftButton);
        EXPECT_TRUE(pCard->Notes->MemoExplanation->isVisible());
        // The next quiz starts closed and uncorrected.
        m.NewQuiz->trigger();
        // Card(0) is looked up again instead of using pCard, so the check holds even if the new
        // quiz replaced its cards.
        EXPECT_FALSE(Card(0)->Notes->MemoExplanation->isVisible());
        EXPECT_FALSE(Card(0)->Notes->ButtonExplain->isVisible());
    }
}

TEST_F(CardNotes, TodaysExamExplainsAndTranslatesNothingUntilHandedIn)
{
    // Turned on before the quiz starts, so the checks below show that the exam overrides a switch
    // that is already on, not merely that translations start hidden.
    TCardNotesSwitch::Instance().SetTranslationsShown(true);
    NewQuiz(true, true); // correcting at once is no part of the exam
    // The exam sets its own length of 30, whatever the 12 entered in SetUp.
    ASSERT_EQ(m.m_pSelRecords.size(), 30u);
    TFormDBRecord* pCard = Card(0);
    EXPECT_FALSE(pCard->Notes->ButtonTranslate->isVisible());
    EXPECT_FALSE(pCard->MemoQuestion->toPlainText().contains(QStringLiteral("Statement")));
    Key(TCardNotes::TRANSLATEKEY);
    EXPECT_FALSE(pCard->MemoQuestion->toPlainText().contains(QStringLiteral("Statement")));
    Key(Qt::Key_1);
    EXPECT_FALSE(OpensItsExplanation());
    // Marked by hand, as a card can be, it still keeps the explanation back while the exam runs.
    pCard->MarkResult();
    EXPECT_FALSE(OpensItsExplanation());
    // The reply has to be queued before the trigger, which asks for confirmation while it runs.
    t.Boxes.Answers.push_back(TMsgResult::Yes); // handed in with time left
    m.QuizShowResults->trigger();
    ASSERT_TRUE(m.m_bResultsShown);
    EXPECT_TRUE(OpensItsExplanation());
    EXPECT_TRUE(pCard->Notes->ButtonTranslate->isVisible());
    // This also shows that pressing the translation key during the exam left the switch on: had
    // the press flipped it, the statement would now stand here untranslated.
    EXPECT_TRUE(pCard->MemoQuestion->toPlainText().contains(QStringLiteral("Statement")));
}

TEST_F(CardNotes, TheTranslationStandsUnderTheItalianTextAtAnyTime)
{
    NewQuiz(false);
    TFormDBRecord* pCard = Card(0);
    // Taken while translations are off, so it is the bare statement that the later texts are
    // compared with.
    const QString italian = pCard->MemoQuestion->toPlainText();
    EXPECT_EQ(italian, QStringLiteral("Affermazione numero 1"));
    EXPECT_TRUE(pCard->Notes->ButtonTranslate->isVisible());
    EXPECT_EQ(pCard->Notes->ButtonTranslate->text(), QStringLiteral("Traduzione (EN)"));
    Key(TCardNotes::TRANSLATEKEY);
    EXPECT_EQ(pCard->MemoQuestion->toPlainText(), italian + QLatin1Char('\n') + QStringLiteral("Statement number 1"))
        << pCard->MemoQuestion->toPlainText().toStdString();
    // Every card follows, and the explanation, once open, carries its translation too.
    EXPECT_TRUE(Card(1)->MemoQuestion->toPlainText().endsWith(QStringLiteral("Statement number 2")));
    EXPECT_TRUE(pCard->Notes->ButtonTranslate->isChecked());
    // The click undoes what the key did, and card 1 loses its translation as well: the key and the
    // button act on one shared setting, not on a single card.
    QTest::mouseClick(pCard->Notes->ButtonTranslate, Qt::LeftButton);
    EXPECT_EQ(pCard->MemoQuestion->toPlainText(), italian);
    EXPECT_EQ(Card(1)->MemoQuestion->toPlainText(), QStringLiteral("Affermazione numero 2"));
    // The official number stands on the card and is read with it.
    EXPECT_EQ(pCard->Notes->LabelOfficial->text(), QStringLiteral("N. ufficiale 501"));
    EXPECT_TRUE(pCard->Notes->LabelOfficial->isVisible());
    EXPECT_TRUE(Description(pCard).contains(QStringLiteral("Numero ufficiale 501")));
}

TEST_F(CardNotes, ReadingAloudSaysTheExplanationAfterTheVerdict)
{
    NewQuiz(true);
    // P is pressed before any answer, so the reading that follows also proves that this attempt
    // did not let the explanation into the speech.
    Key(TCardNotes::EXPLAINKEY);
    Key(Qt::Key_L);
    ASSERT_EQ(Voice.Spoken.size(), 1u);
    EXPECT_FALSE(Voice.Spoken[0].contains(QStringLiteral("Perch\u00E9"))) << "nothing before correction";
    Key(Qt::Key_L); // stops
    Key(Qt::Key_1);
    Key(Qt::Key_L);
    // Three presses of L give two recordings: the second press stopped the speech and added none.
    // Spoken[1] is therefore the reading made after the right answer.
    ASSERT_EQ(Voice.Spoken.size(), 2u);
    EXPECT_TRUE(Voice.Spoken[1].endsWith(QStringLiteral(
        "Risposta esatta. La risposta giusta \u00E8 la 1. Perch\u00E9: Perch\u00E9 la numero 1 va cos\u00EC.")))
        << Voice.Spoken[1].toStdString();
}

TEST_F(CardNotes, TheSearchListsOfficialNumbersAndLooksInExplanationsWhenAsked)
{
    // The words "numero 12 va" occur in the explanation of statement 12 alone; its statement ends
    // at "12". The capitals show that the search ignores case.
    FormDBSearch->EditKeyword->setText(QStringLiteral("NUMERO 12 va"));
    FormDBSearch->ComboBoxSearch->setCurrentIndex(2); // questions and answers
    FormDBSearch->CheckBoxExplanations->setChecked(false);
    FormDBSearch->SearchKeyword();
    EXPECT_EQ(FormDBSearch->RichEdit->toPlainText(), QString());
    FormDBSearch->CheckBoxExplanations->setChecked(true);
    FormDBSearch->SearchKeyword();
    // Statement 12 is even and so false, which puts the star for the right answer on b) Falso.
    EXPECT_EQ(FormDBSearch->RichEdit->toPlainText(),
              QStringLiteral("\nDomanda: 12 (n. ufficiale 5012)\nAffermazione numero 12\n a) Vero\n*b) Falso\n"
                             "Perch\u00E9: Perch\u00E9 la numero 12 va cos\u00EC."));
    EXPECT_EQ(FormDBSearch->CheckBoxExplanations->accessibleName(), QStringLiteral("Cerca anche nelle spiegazioni"));
    // Found in the statement, it lists its explanation too, after the statement's own hits.
    FormDBSearch->EditKeyword->setText(QStringLiteral("numero 40"));
    // The explanations box is still checked from the search above. The text must start with
    // question 40, so the listing of the previous search has been replaced, not added to.
    FormDBSearch->SearchKeyword();
    EXPECT_TRUE(FormDBSearch->RichEdit->toPlainText().startsWith(QStringLiteral("\nDomanda: 40 (n. ufficiale 5040)")));
    EXPECT_TRUE(FormDBSearch->RichEdit->toPlainText().endsWith(QStringLiteral("la numero 40 va cos\u00EC.")));
}

TEST(ExplainCommand, AddsExplanationsToTheOpenBankAndOpensTheResult)
{
    TMainWindowTest t;
    TFormMain& m = *t.pMain;
    TFixtureDb db;
    db.Topics = {u"Sosta"};
    for (int i = 1; i <= 4; ++i)
    {
        TFixtureQuestion q;
        q.nId = 70 + i;
        // Builds the digit from the character code, which works for one-digit numbers; i stops at
        // 4.
        q.Question = u"Regola della sosta " + std::u16string(1, static_cast<char16_t>(u'0' + i));
        q.Answers[0] = u"Vero";
        q.Answers[1] = u"Falso";
        q.bCorrect[0] = 1;
        q.bCorrect[1] = 0;
        db.Questions.push_back(q);
    }
    t.Open(db, QStringLiteral("sosta.db"));
    ASSERT_EQ(DataBanker->GetRecordCount(), 4);
    // The first row matches the second question of the bank; the second row matches none, so that
    // the report has something to count as not found.
    std::ofstream(t.PathOf(QStringLiteral("foglio.csv")).toStdString(), std::ios::binary)
        << "argomento;domanda;esatte;spiegazione;numero ufficiale;fonte\n"
           "Sosta;Regola della sosta 2;V;Perché lo dice la regola.;902;Autoscuola Prova, CC BY-SA 4.0\n"
           "Sosta;Regola che non c'è;V;;903;\n";

    // The output may not be the bank it explains: said in a box, nothing written, the bank still open.
    t.Files.Names = {t.PathOf(QStringLiteral("foglio.csv")), t.PathOf(QStringLiteral("sosta.db"))};
    m.Explain->FileAddExplanations->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(t.Boxes.Boxes[0].Text.contains(QStringLiteral("lo stesso file")))
        << t.Boxes.Boxes[0].Text.toStdString();
    // Still the format of the bank opened at the start, so the refusal did not swap in another
    // one.
    EXPECT_EQ(DataBanker->FileFormat(), 1);

    t.Files.Names = {t.PathOf(QStringLiteral("foglio.csv")), t.PathOf(QStringLiteral("sosta-spiegato.db"))};
    m.Explain->FileAddExplanations->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 2u);
    // Boxes pile up over the test, hence index 1 for the second. The sheet's two rows give one
    // match out of four questions, one not found and none uncertain.
    EXPECT_TRUE(t.Boxes.Boxes[1].Text.startsWith(
        QStringLiteral("Spiegata 1 domanda su 4. Del file: non trovate 1, non certe 0.\nnon trovata: ")))
        << t.Boxes.Boxes[1].Text.toStdString();
    // The suggested output name is derived from the open bank: sosta.db becomes sosta-spiegato.db.
    EXPECT_EQ(t.Files.Requests.back().InitialName, QStringLiteral("sosta-spiegato.db"));
    EXPECT_EQ(FromPath(DataBanker->FileName()), t.PathOf(QStringLiteral("sosta-spiegato.db")));
    // Records are counted from 0, so index 1 is the second question, whose number is 70 + 2 = 72:
    // the explanation went to the question its text names, and the numbering survived the rewrite.
    EXPECT_EQ(DataBanker->GetQuestion(1).Explanation, u"Perché lo dice la regola.");
    EXPECT_EQ(DataBanker->GetQuestion(1).nId, 72);

    // The bank's information names its source, as its licence asks.
    m.Explain->FileBankInformation->trigger();
    ASSERT_EQ(t.Boxes.Boxes.size(), 3u);
    const QString info = t.Boxes.Boxes[2].Text;
    // One explanation and one official number are counted, so the unmatched row, with its number
    // 903, added nothing to the bank.
    EXPECT_TRUE(info.contains(QStringLiteral("Con la spiegazione: 1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Con il numero ufficiale: 1")));
    EXPECT_TRUE(info.endsWith(QStringLiteral("Spiegazioni: Autoscuola Prova, CC BY-SA 4.0")));
}
