// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the cards' notes for the documentation: a corrected card with its explanation open, a
// card with its translation, and the first page of a scored quiz printed with its explanations, on a
// bank of our own sentences and a sign drawn here. Run by scripts/screenshots-explained; not a test.
#include "FormsTestSupport.h"
#include "bank/TBankFile2.h"
#include "bank/TDataBanker.h"
#include "forms/TCardNotes.h"
#include "forms/TDlgSetup.h"
#include "forms/TFormDBRecord.h"
#include "forms/TFormMain.h"
#include "forms/TQuizPrinter.h"
#include "print/TPdfExport.h"
#include "support/Bank2Fixture.h"
#include "support/JpegWriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QTest>

#include <fstream>
#include <iostream>

namespace
{

// A warning triangle with a bend in it, drawn here: 400 x 300, as a bank keeps a figure.
std::string DrawnSign()
{
    QImage image(400, 300, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 20, 20), 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(200, 30), QPoint(360, 270), QPoint(40, 270)}));
    painter.setPen(QPen(Qt::black, 18, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(180, 235, 180, 175);
    // Qt measures arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 degrees and sweeping 90 more, the arc runs from the top of its rectangle at (215, 130)
    // to its left edge at (180, 175), where the straight line ends; together they draw a road that
    // bends right.
    painter.drawArc(QRect(180, 130, 70, 90), 90 * 16, 90 * 16);
    painter.end();
    std::vector<uint8_t> pixels;
    // Rows are copied one at a time because QImage may pad a scan line to a multiple of four
    // bytes. Here a row is 400 * 3 = 1200 bytes and needs no padding, but another width could.
    for (int y = 0; y < image.height(); ++y)
        pixels.insert(pixels.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 3);
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels, image.width(), image.height(), 3);
    return std::string(jpeg.begin(), jpeg.end());
}

// Builds one chapter, one figure and three statements that share the figure. Their order matters
// to main, which answers the first (false) and the second (true) with the wrong key.
TFixture2Bank Bank()
{
    TFixture2Bank bank;
    bank.Chapters = {{u"Segnali di pericolo", {}}};
    bank.Figures = {{DrawnSign(), 400, 300}};
    const struct
    {
        const char16_t* szText;
        bool bTrue;
        const char16_t* szWhy;
        const char16_t* szEnglish;
        const char16_t* szWhyEnglish;
    } statements[] = {
        {u"Il segnale raffigurato obbliga tutti i veicoli a fermarsi prima della curva", false,
         u"Falso. Il trucco \u00E8 \"obbliga\": il triangolo avverte di un pericolo, la curva a destra, e chiede "
         u"prudenza; fermarsi lo impone solo il segnale di stop.",
         u"The sign shown requires every vehicle to stop before the bend",
         u"False. A triangle warns of a danger; only the stop sign requires stopping."},
        {u"Il segnale raffigurato preannuncia una curva pericolosa a destra", true,
         u"Vero. Il disegno nel triangolo mostra la strada che piega a destra.",
         u"The sign shown announces a dangerous bend to the right",
         u"True. The drawing in the triangle shows the road turning right."},
        {u"In prossimit\u00E0 del segnale raffigurato conviene moderare la velocit\u00E0", true,
         u"Vero. Prima di una curva pericolosa si rallenta per tenere la strada.",
         u"Near the sign shown it is wise to slow down", u"True. Before a dangerous bend one slows down."},
    };
    int n = 0;
    for (const auto& s : statements)
    {
        TFixture2Statement out;
        // Ids run 1, 2, 3. The same n gives the first identity byte and the last digit of the
        // official number, so it has to stay below 10.
        out.nId = ++n;
        out.nFigure = 0;
        // A statement is stored as two answers, Vero then Falso. A false one gives 0, 1, 0, 0, 0,
        // which makes the second answer the right one.
        out.bCorrect = {static_cast<uint8_t>(s.bTrue), static_cast<uint8_t>(!s.bTrue), 0, 0, 0};
        out.Identity[0] = static_cast<uint8_t>(n);
        // Texts go by position: the question, five answers of which three are empty, the official
        // number, the explanation, then the translation's language, question and explanation. The
        // first statement gets the number 21811.
        out.Texts = {s.szText, u"Vero", u"Falso",    u"",           u"", u"", u"2181" + std::u16string(1, u'0' + n),
                     s.szWhy,  u"en",   s.szEnglish, s.szWhyEnglish};
        bank.Statements.push_back(out);
    }
    return bank;
}

} // namespace

int main(int nArgs, char** szArgs)
{
    QApplication application(nArgs, szArgs);
    if (nArgs < 2)
        return std::cerr << "usage: explained_shots FOLDER [SUFFIX]\n", 2;
    const QString folder = QString::fromLocal8Bit(szArgs[1]);
    const QString suffix = nArgs > 2 ? QString::fromLocal8Bit(szArgs[2]) : QString();
    TMainWindowTest t;
    TFormMain& m = *t.pMain;
    t.ShowActive();
    const QString bank = t.PathOf(QStringLiteral("segnali-spiegati.db"));
    // Written by the bank's own writer, so that it carries a credit as an explained bank does.
    TDataBanker fixture;
    // The temporary stream closes at the end of this statement, so the file is complete when Load
    // opens it.
    std::ofstream(t.PathOf(QStringLiteral("fixture.db")).toStdString(), std::ios::binary) << Bank().Bytes();
    if (!fixture.Load(t.PathOf(QStringLiteral("fixture.db")).toStdString()))
        return 1;
    TBankFile2::TContent content;
    content.Chapters = {{u"Segnali di pericolo", {}}};
    content.Figures = {{std::string(fixture.GetQuestion(0).Picture), 400, 300}};
    for (const TQuestion& q : fixture.GetQuestions())
    {
        TBankFile2::TContent::TStatement s;
        s.nId = q.nId;
        s.nTopicId = 1;
        s.Question = q.Question;
        for (std::size_t a = 0; a < s.Answers.size(); ++a)
            s.Answers[a] = q.Answers[a];
        s.bCorrect = q.bCorrect;
        s.nFigure = 0;
        s.OfficialNumber = q.OfficialNumber;
        s.Explanation = q.Explanation;
        s.TranslationLanguage = q.Translation.Language;
        s.TranslationQuestion = q.Translation.Question;
        s.TranslationExplanation = q.Translation.Explanation;
        s.Identity = q.Identity;
        content.Statements.push_back(std::move(s));
    }
    content.Credit = u"Spiegazioni di prova scritte per Brivola, CC BY-SA 4.0";
    TBankFile2::Write(bank.toStdString(), content);
    // The name is queued before the action is triggered, because the open command takes its answer
    // from this list.
    t.Files.Names.push_back(bank);
    m.FileOpenDatabase->trigger();
    DlgSetup->ComboBoxTopicId->setCurrentIndex(1);
    DlgSetup->EditQuizCount->setText(QStringLiteral("3"));
    DlgSetup->CheckBoxCorrectInstantly->setChecked(true);
    m.NewQuiz->trigger();
    QTest::qWait(200);

    // The keys pressed below count on the first card holding statement 1 and the second holding
    // statement 2, so the quiz settings above must keep the bank's order.
    TFormDBRecord* pCard = m.m_pPagedRecords[0];
    QTest::keyClick(pCard, Qt::Key_1); // wrong: the first statement is false
    QTest::keyClick(pCard, static_cast<Qt::Key>(TCardNotes::EXPLAINKEY));
    // Waiting runs the event loop, which lets the card lay itself out and repaint before it is
    // grabbed.
    QTest::qWait(200);
    m.grab().save(folder + QStringLiteral("/card-explained") + suffix + QStringLiteral(".png"));

    QTest::keyClick(pCard, static_cast<Qt::Key>(TCardNotes::EXPLAINKEY));
    QTest::keyClick(m.m_pPagedRecords[1], static_cast<Qt::Key>(TCardNotes::TRANSLATEKEY));
    QTest::qWait(200);
    m.grab().save(folder + QStringLiteral("/card-translation") + suffix + QStringLiteral(".png"));
    // Whether translations show is held in one shared instance and not in the card, so it is
    // switched off here before the quiz is scored and printed.
    TCardNotesSwitch::Instance().SetTranslationsShown(false);

    QTest::keyClick(m.m_pPagedRecords[1], Qt::Key_2); // wrong: the second is true
    m.QuizShowResults->trigger();
    // The results are shown first because the Scored document presents a corrected quiz. By now
    // two cards have been answered wrongly and the third not at all.
    TPdfExport::Write(m.Printer->Document(TQuizPrinter::TChoice::Scored), u"Quiz corretto",
                      (folder + QStringLiteral("/print-explained") + suffix + QStringLiteral(".pdf")).toStdString());
    return 0;
}
