// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Explanations on paper: under each wrong answer of a scored quiz, after a key that asks for them,
// and the credit their licence asks for on each page that carries one.
#include "print/TPdfExport.h"
#include "support/PdfText.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// Writes small documents to PDF and searches the text read back from it. Statement makes an
// answered true/false item, the tests gather such items into a scored or a key section, and Pages
// does the round trip through a temporary file. Each test sets the offscreen platform, unless the
// environment names one, before it makes its TPrintApp, because Qt picks the platform when the
// application object is built. The application then lives until the end of the test, through each
// export.
struct TPrintApp
{
    int nArgs = 1;
    char szName[16] = "print_tests";
    char* Args[2] = {szName, nullptr};
    // Must stay the last member: QGuiApplication keeps references to nArgs and Args, which have to
    // be initialised before it and outlive it.
    QGuiApplication App{nArgs, Args};
};

TPrintItem Statement(int nNumber, const std::u16string& Text, bool bTrue, bool bRight, const std::u16string& Why)
{
    TPrintItem item;
    item.nNumber = nNumber;
    item.nId = 100 + nNumber;
    item.Question = Text;
    item.Answers = {u"Vero", u"Falso", u""};
    item.Correct = {bTrue, !bTrue, false};
    item.bTrueFalse = true;
    item.bAnswered = true;
    item.bRight = bRight;
    // The tick follows from truth and outcome: a true statement answered rightly, or a false one
    // answered wrongly, has Vero ticked, the other two cases Falso.
    item.Ticked = {bTrue == bRight, bTrue != bRight, false};
    item.Explanation = Why;
    return item;
}

// Works only inside a running test, since the file is named after current_test_info(). Calls
// within one test share that name, so they must follow one another, as they do here.
std::string Pages(const TPrintDocument& Document)
{
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() /
        ("brivo-explained-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
    TPdfExport::Write(Document, u"Prova", pdf);
    std::string all;
    // The marker after each page keeps a search from matching words that run over from one page to
    // the next.
    for (const std::string& page : PdfPageTexts(pdf))
        all += page + "\n<pagina>\n";
    std::filesystem::remove(pdf);
    return all;
}

} // namespace

TEST(PrintedExplanations, AScoredQuizExplainsEachWrongAnswerAndCreditsItsSource)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TPrintApp app;
    TPrintDocument document;
    TPrintSection scored;
    scored.Kind = TPrintKind::Scored;
    scored.Title = u"Quiz corretto";
    scored.Credit = u"Scuola Esempio, CC BY-SA 4.0";
    scored.Items = {
        Statement(1, u"Il triangolo giallo annuncia un cantiere", true, false, u"Lo dice la sua forma gialla."),
        Statement(2, u"Il cerchio verde vieta la sosta", false, true, u"Il verde non vieta nulla."),
        Statement(3, u"Il quadrato viola indica un museo", false, false, u"")};
    document.Sections.push_back(scored);
    const std::string text = Pages(document);
    EXPECT_NE(text.find("Perché: Lo dice la sua forma gialla."), std::string::npos) << text;
    // Statement 2 has an explanation but was answered rightly, so its text must not appear.
    EXPECT_EQ(text.find("Il verde non vieta nulla."), std::string::npos) << "a right answer needs no explanation";
    EXPECT_NE(text.find("Spiegazioni: Scuola Esempio, CC BY-SA 4.0"), std::string::npos) << text;

    // The credit stands only where an explanation is printed.
    document.Sections[0].Items.erase(document.Sections[0].Items.begin());
    // What remains is a right answer and a wrong one whose explanation is empty: nothing to
    // explain, hence no credit although the section still names one.
    EXPECT_EQ(Pages(document).find("Spiegazioni:"), std::string::npos);
}

TEST(PrintedExplanations, AKeyCarriesThemOnlyWhenAsked)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TPrintApp app;
    TPrintSection key;
    key.Kind = TPrintKind::Key;
    key.Title = u"Chiave delle risposte";
    key.Credit = u"Fonte di prova";
    // Number 4 has no explanation, which leaves a gap in the list. The digit is made from one
    // character, so the loop must stay below 10.
    for (int i = 1; i <= 7; ++i)
        key.Items.push_back(
            Statement(i, u"Affermazione", i % 2 == 0, true,
                      i == 4 ? u"" : u"Motivo numero " + std::u16string(1, static_cast<char16_t>(u'0' + i))));
    TPrintDocument plain;
    plain.Sections.push_back(key);
    const std::string without = Pages(plain);
    EXPECT_EQ(without.find("Motivo numero"), std::string::npos);
    EXPECT_EQ(without.find("Spiegazioni"), std::string::npos);

    TPrintDocument explained;
    // The same section with this one flag changed, so that any difference in the text comes from
    // it.
    key.bExplanations = true;
    explained.Sections.push_back(key);
    const std::string with = Pages(explained);
    // Explanations keep the number of their question across the gap: after 3 comes "5. Motivo
    // numero 5", not 4.
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_NE(with.find(std::to_string(i) + ". Motivo numero " + std::to_string(i)), std::string::npos) << with;
    EXPECT_NE(with.find("Spiegazioni: Fonte di prova"), std::string::npos) << with;
}
