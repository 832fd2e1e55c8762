// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading sheets and the official list, and the topic table.
#include "import/TExplainedListReader.h"
#include "import/TImportTopics.h"
#include "import/TOfficialListReader.h"
#include "import/TSheetReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Utf8.h"
#include "support/DbFixture.h"
#include "support/ImportFixture.h"

#include <QString>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace
{

// Each test hands bytes held in memory to a reader and checks the TImportSource it fills, or hands
// chapter names to TImportTopics and checks the topics assigned. ReadSheet, ReadList and
// ReadExplained set FileName before calling their reader, because the messages expected below
// begin with that name. Accepted input is checked field by field, with Utf8 turning UTF-16 text
// into something a literal can be compared with. Refused input goes through ErrorOf, and a
// fragment of the Italian message is looked for, so rewording a message in a reader means changing
// the tables here.
TImportSource ReadSheet(const std::string& Bytes)
{
    TImportSource source;
    source.FileName = "foglio.csv";
    TSheetReader::Read(Bytes, source);
    return source;
}

// Starts from a fresh source on each call, so chapters and entries of one case cannot leak into
// the next. When the reader throws, the exception passes straight through and the partly filled
// source is dropped.
TImportSource ReadList(const std::string& Bytes)
{
    TImportSource source;
    source.FileName = "elenco.json";
    TOfficialListReader::Read(Bytes, source);
    return source;
}

// Turns a thrown Exception into its message, so that a table of bad inputs can be checked with a
// plain text search. Exceptions of other types are not caught here and reach the test framework.
std::string ErrorOf(const std::function<void()>& Action)
{
    try
    {
        Action();
    }
    catch (const Exception& e)
    {
        return e.Message();
    }
    // The marker holds none of the fragments the tests search for, so input that is wrongly
    // accepted fails its case and shows up as "got: (no error)".
    return "(no error)";
}

// Both sides of a comparison end up as UTF-8 bytes: accented literals match as written, and a
// failed check prints readable text rather than a list of code units.
std::string Utf8(const std::u16string& Text)
{
    return QString::fromStdU16String(Text).toStdString();
}

// Three byte strings must give the same two entries. Between them they cover a heading in
// capitals, columns in another order, a row of empty cells that yields no entry, doubled quotes
// inside a quoted cell, and a last line without a line end. The list of right answers is written
// as "1, 3", "1 3" and "1;3", and each must mark answers 1 and 3.
TEST(ImportSheet, ReadsEachSeparatorWithQuotingBomAndLineEnds)
{
    struct TCase
    {
        const char* szName;
        std::string Bytes;
    };
    // The same two questions in three spellings of a sheet.
    const TCase cases[] = {
        {"semicolon, BOM, CRLF, quoted line break",
         "\xEF\xBB\xBFNumero;Argomento;DOMANDA;risposta1;risposta2;risposta3;esatte;figura\r\n"
         "7;Segnali;\"Il cartello \"\"rosso\"\":\r\nche cosa indica?\";un divieto;un obbligo;;1;img/a.png\r\n"
         ";;;;;;;\r\n"
         "9;Precedenze;Chi passa prima?;chi viene da destra;chi suona;chi è più veloce;\"1, 3\";\r\n"},
        {"comma, columns in another order, LF",
         "esatte,domanda,argomento,risposta2,risposta1,risposta3,numero,figura\n"
         "1,\"Il cartello \"\"rosso\"\":\nche cosa indica?\",Segnali,un obbligo,un divieto,,7,img/a.png\n"
         "1 3,Chi passa prima?,Precedenze,chi suona,chi viene da destra,chi è più veloce,9,"},
        {"tab", "numero\targomento\tdomanda\trisposta1\trisposta2\trisposta3\tesatte\tfigura\n"
                "7\tSegnali\t\"Il cartello \"\"rosso\"\":\nche cosa indica?\"\tun divieto\tun obbligo\t\t1\timg/a.png\n"
                "9\tPrecedenze\tChi passa prima?\tchi viene da destra\tchi suona\tchi è più veloce\t1;3\t\n"},
    };
    for (const TCase& c : cases)
    {
        // All spellings share the checks below, so the name of the case is attached to each
        // failure to tell which one broke.
        SCOPED_TRACE(c.szName);
        const TImportSource s = ReadSheet(c.Bytes);
        // ASSERT rather than EXPECT, since the references taken below would index past the end of
        // a shorter vector. It leaves the whole test, so spellings after the failing one are not
        // tried.
        ASSERT_EQ(s.Entries.size(), 2u);
        // Chapters are listed in the order in which the rows first name them, not alphabetically:
        // "Segnali" comes before "Precedenze".
        EXPECT_EQ(s.Chapters, (std::vector<std::string>{"Segnali", "Precedenze"}));
        const TImportEntry& a = s.Entries[0];
        EXPECT_FALSE(a.bStatement);
        EXPECT_EQ(a.nNumber, 7);
        // The line break inside the quoted cell is CRLF in the first spelling and LF in the
        // others, yet one LF is expected from all three. The doubled quotes come out as single
        // ones.
        EXPECT_EQ(Utf8(a.Question), "Il cartello \"rosso\":\nche cosa indica?");
        EXPECT_EQ(Utf8(a.Answers[0]), "un divieto");
        EXPECT_EQ(Utf8(a.Answers[1]), "un obbligo");
        // An answer column whose cell is empty leaves its slot empty; the row is still accepted
        // because "esatte" does not point at it.
        EXPECT_TRUE(a.Answers[2].empty());
        // The flags count from 0 and the sheet from 1, so "1" sets slot 0. The array has five
        // slots while these sheets have three answer columns, and the slots left over must stay
        // false.
        EXPECT_EQ(a.bCorrect, (std::array<bool, 5>{true, false, false, false, false}));
        EXPECT_EQ(a.Figure, "img/a.png");
        const TImportEntry& b = s.Entries[1];
        // An index into Chapters, counted from 0: "Precedenze" is the second name, hence 1.
        EXPECT_EQ(b.nChapter, 1u);
        EXPECT_EQ(Utf8(b.Answers[2]), "chi è più veloce");
        EXPECT_EQ(b.bCorrect, (std::array<bool, 5>{true, false, true, false, false}));
        EXPECT_TRUE(b.Figure.empty());
    }
}

// The kind of entry follows from the heading: with no "risposta" column a row is a statement, and
// "esatte" holds a letter for true or false instead of answer numbers. The second row uses a small
// "v" to show that case does not matter.
TEST(ImportSheet, WithoutAnswerColumnsEachRowIsAStatement)
{
    const TImportSource s = ReadSheet("argomento;domanda;esatte\nSosta;Si può sostare sul marciapiede;F\n"
                                      "Sosta;Il disco orario va esposto;v\n");
    ASSERT_EQ(s.Entries.size(), 2u);
    EXPECT_TRUE(s.Entries[0].bStatement);
    EXPECT_FALSE(s.Entries[0].bTrue);
    EXPECT_TRUE(s.Entries[1].bTrue);
    // Both rows name "Sosta", which must be entered once.
    EXPECT_EQ(s.Chapters.size(), 1u);
}

// Covers the optional columns, each filled in some rows and empty in others, so that a value
// carried over from the row before would show.
TEST(ImportSheet, ExplanationsNumbersAndTranslationsHaveColumnsOfTheirOwn)
{
    const std::string longExplanation(1500, 'e'); // longer than a record's field: an explanation may be
    const TImportSource s = ReadSheet("Argomento;Domanda;Esatte;Spiegazione;Numero ufficiale;Traduzione;Lingua;Fonte\n"
                                      "Sosta;Si può sostare sul marciapiede;F;Il marciapiede è dei pedoni.;  101 ;"
                                      "One may park on the pavement;FR;\n"
                                      "Sosta;Il disco orario va esposto;V;" +
                                      longExplanation +
                                      ";;;;Scuola Guida Esempio, CC BY-SA 4.0\n"
                                      "Sosta;Si sosta in doppia fila;F;;102;;;Un'altra fonte\n");
    ASSERT_EQ(s.Entries.size(), 3u);
    EXPECT_EQ(Utf8(s.Entries[0].Explanation), "Il marciapiede è dei pedoni.");
    // The cell is "  101 " in the sheet: the blanks around an official number are dropped. The
    // language goes through a similar clean-up, "FR" becoming "fr".
    EXPECT_EQ(s.Entries[0].Official, "101");
    EXPECT_EQ(Utf8(s.Entries[0].TranslationQuestion), "One may park on the pavement");
    EXPECT_EQ(s.Entries[0].TranslationLanguage, "fr");
    EXPECT_EQ(s.Entries[1].Explanation.size(), 1500u);
    EXPECT_EQ(s.Entries[1].Official, "");
    EXPECT_EQ(s.Entries[1].TranslationLanguage, "") << "no translation, no language";
    // Row 1 has an empty source and row 3 names another one, so the credit must come from row 2:
    // empty cells are passed over and later ones do not replace it.
    EXPECT_EQ(s.Credit, "Scuola Guida Esempio, CC BY-SA 4.0") << "the first source written counts";
    // Without a language column a translation is taken as English.
    const TImportSource english = ReadSheet("argomento;domanda;esatte;traduzione\nSosta;Si sosta;F;One parks\n");
    EXPECT_EQ(english.Entries[0].TranslationLanguage, "en");
}

TEST(ImportSheet, BadSheetsNameTheLine)
{
    // Six columns. The first case drops one cell, which gives the "5 celle, l'intestazione ne ha
    // 6" of its message.
    const std::string header = "argomento;domanda;risposta1;risposta2;risposta3;esatte\n";
    const std::string good = "Segnali;Domanda;a;b;c;1\n";
    const std::pair<std::string, std::string> cases[] = {
        {header + good + "Segnali;Domanda;a;b;1\n", "foglio.csv: riga 3: 5 celle, l'intestazione ne ha 6"},
        {header + "Segnali;Domanda;a;b;;3\n", "foglio.csv: riga 2: esatte indica la risposta 3, che è vuota"},
        {header + "Segnali;Domanda;a;b;c;4\n", "foglio.csv: riga 2: esatte \"4\": attesi numeri di risposta da 1 a 3"},
        {header + "Segnali;Domanda;a;b;c;\n", "foglio.csv: riga 2: esatte è vuota"},
        {header + good + "Segnali;\"Domanda;a;b;c;1\n", "foglio.csv: riga 3: virgolette aperte e mai chiuse"},
        {header + "Segnali;\"Domanda\"x;a;b;c;1\n", "foglio.csv: riga 2: testo dopo le virgolette"},
        {header + ";Domanda;a;b;c;1\n", "foglio.csv: riga 2: argomento vuoto"},
        // Not UTF-8, nor Windows-1252, which leaves 0x81 undefined.
        {header + "Segnali;\xC3(\x81;a;b;c;1\n", "foglio.csv: riga 2: domanda: testo non in UTF-8"},
        {"argomento;domanda;risposta;esatte\n", "foglio.csv: riga 1: colonna sconosciuta \"risposta\""},
        {"argomento;domanda;risposta1\n", "foglio.csv: riga 1: manca la colonna \"esatte\""},
        {"argomento;domanda;risposta2;esatte\n", "manca la colonna \"risposta1\" prima di \"risposta2\""},
        {"argomento;domanda;esatte\nSosta;Si sosta;forse\n", "foglio.csv: riga 2: esatte \"forse\": atteso V"},
        {"numero;argomento;domanda;esatte\n4;A;B;V\nx;A;C;F\n", "foglio.csv: riga 3: numero \"x\""},
        {"numero;argomento;domanda;esatte\n4;A;B;V\n4;A;C;F\n", "riga 3: il numero 4 è già usato alla riga 2"},
        {header, "foglio.csv: il foglio non contiene domande"},
        {"argomento;domanda;esatte;numero ufficiale\nA;B;V;7\nA;C;F;7\n",
         "foglio.csv: riga 3: il numero ufficiale \"7\" è già usato alla riga 2"},
        {"argomento;domanda;esatte;traduzione;lingua\nA;B;V;Bee;inglese!\n",
         "foglio.csv: riga 2: lingua \"inglese!\": attesa una sigla"},
        {"argomento;domanda;esatte;lingua\n", "foglio.csv: riga 1: la colonna \"lingua\" dice la lingua della"},
        {"argomento;domanda;esatte;spiegazione\nA;B;V;" + std::string(16385, 's') + "\n",
         "foglio.csv: riga 2: spiegazione: testo più lungo di 16384 unità UTF-16"},
        {"solo un titolo\n", "foglio.csv: riga 1: la riga d'intestazione non ha separatori"},
    };
    // A search for a fragment, not an equality, so an entry may leave out the start or the end of
    // the message. The streamed text is evaluated only when the check fails; that is when the
    // sheet is read a second time to show what came out.
    for (const auto& [bytes, expected] : cases)
        EXPECT_NE(ErrorOf([&] { ReadSheet(bytes); }).find(expected), std::string::npos)
            << "expected: " << expected << "\ngot: " << ErrorOf([&] { ReadSheet(bytes); });
}

// Order carries meaning in this list: chapter and group indexes are given out as the names appear,
// so a JSON reader that keeps its keys in a sorted map would break them. The byte order mark in
// front must be skipped.
TEST(ImportList, KeepsTheFilesOrderOfChaptersGroupsAndStatements)
{
    // Names in reverse alphabetical order: a reader that sorts them would turn them round.
    const std::string json = "\xEF\xBB\xBF" + ListJson({
                                                  {"zeta-capitolo",
                                                   {{"z-gruppo", {{"Prima", true, "/f/1.png"}, {"Seconda", false, ""}}},
                                                    {"a-gruppo", {{"Terza", true, ""}}}}},
                                                  {"alfa-capitolo", {{"m-gruppo", {{"Quarta", false, "f/2.png"}}}}},
                                              });
    const TImportSource s = ReadList(json);
    EXPECT_EQ(s.Chapters, (std::vector<std::string>{"zeta-capitolo", "alfa-capitolo"}));
    ASSERT_EQ(s.Entries.size(), 4u);
    const char* texts[] = {"Prima", "Seconda", "Terza", "Quarta"};
    // Group numbers run on through the whole list and do not start again in each chapter: the only
    // group of the second chapter is 2, after groups 0 and 1 of the first.
    const std::size_t chapters[] = {0, 0, 0, 1}, groups[] = {0, 0, 1, 2};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Utf8(s.Entries[i].Question), texts[i]);
        EXPECT_EQ(s.Entries[i].nChapter, chapters[i]);
        EXPECT_EQ(s.Entries[i].nGroup, groups[i]);
    }
    EXPECT_TRUE(s.Entries[0].bTrue);
    EXPECT_FALSE(s.Entries[1].bTrue);
    // The figure's path is kept as written, with its leading slash.
    EXPECT_EQ(s.Entries[0].Figure, "/f/1.png");
    // The place is written for people: chapter and group by name, and the statement counted from 1
    // within its group, so the entry at index 1 is "affermazione 2".
    EXPECT_EQ(s.Entries[1].Place, "capitolo \"zeta-capitolo\", gruppo \"z-gruppo\", affermazione 2");
}

// Once the JSON itself is well formed, faults are told by chapter, group and statement rather than
// by line.
TEST(ImportList, BadListsNameThePlace)
{
    const std::pair<std::string, std::string> cases[] = {
        {"{\"c\": {\"g\": [\n  {\"q\": \"x\", \"a\": tru}\n]}}", "elenco.json: JSON non valido alla riga 2, colonna"},
        {R"({"c": {"g": [{"q": "x", "a": true}, {"a": false}]}})",
         "elenco.json: capitolo \"c\", gruppo \"g\", affermazione 2: manca \"q\""},
        {R"({"c": {"g": [{"q": "x"}]}})", "elenco.json: capitolo \"c\", gruppo \"g\", affermazione 1: manca \"a\""},
        {R"({"c": {"g": [{"q": "x", "a": "vero"}]}})", "affermazione 1: \"a\": atteso true o false"},
        {R"({"c": {"g": [{"q": "x\u0000y", "a": true}]}})",
         "affermazione 1: \"q\": il testo contiene un carattere NUL"},
        {R"({"c": {"g": [{"q": "x", "a": true, "img": 4}]}})", "\"img\": atteso il nome di un file"},
        {R"({"c": {"g": []}, "d": {}})", "elenco.json: l'elenco non contiene affermazioni"},
        {R"({"c": {"g": [{"q": "x", "a": true}]}, "c": {}})", "elenco.json: il capitolo \"c\" compare due volte"},
        {R"({"c": {"g": [{"q": "x", "a": true}], "g": []}})", "capitolo \"c\": il gruppo \"g\" compare due volte"},
        {R"({"c": ["x"]})", "elenco.json: capitolo \"c\": atteso un oggetto di gruppi"},
        {R"({"c": {"g": {"q": "x"}}})", "gruppo \"g\": atteso un elenco di affermazioni"},
        {R"([1])", "elenco.json: il file è un array JSON, non l'elenco ufficiale: atteso un oggetto JSON di capitoli"},
        {R"({"c": {"g": [{"q": "x", "a": true}, {"q": "y", "a": true, "q": "z"}]}})",
         "elenco.json: capitolo \"c\", gruppo \"g\", affermazione 2: la chiave \"q\" compare due volte"},
        {R"({"c": {"g": [{"q": "x", "a": true, "\u0061": false}]}})",
         "affermazione 1: la chiave \"a\" compare due volte"},
        {R"({"c\u0000": {"g": [{"q": "x", "a": true}]}})", "\": nome del capitolo: il testo contiene un carattere NUL"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_NE(ErrorOf([&] { ReadList(bytes); }).find(expected), std::string::npos)
            << "expected: " << expected << "\ngot: " << ErrorOf([&] { ReadList(bytes); });
}

// Columns count from 1 and point at the offending character. In the first case the text opens at
// column 20, "due" fills 21 to 23, and the raw line break stands at 24. For a key repeated in a
// nested object the column is that of the second key's opening quote, here 52. A repeated key
// directly in a statement is told by its place instead, even when the key is empty.
TEST(ImportList, IsReadAsStrictlyAsABankSourceAndSaysSoInItalian)
{
    // What a lenient parser lets through and a later edit would trip over: refused, with the place.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"c\": {\"g\": [{\"q\": \"due\nrighe\", \"a\": true}]}}",
         "elenco.json: JSON non valido alla riga 1, colonna 24: carattere di controllo 0x0A scritto tale e quale"},
        {R"({"c": {"g": [{"q": "x", "a": true, "img": {"f": 1, "f": 2}}]}})",
         "elenco.json: JSON non valido alla riga 1, colonna 52: la chiave \"f\" compare due volte"},
        {"{\"c\": {\"g\": [{\"q\": \"\xC3(\", \"a\": true}]}}",
         "elenco.json: JSON non valido alla riga 1, colonna 21: testo non in UTF-8"},
        {R"({"c": {"g": [{"q": "x", "a": true}]}} x)",
         "JSON non valido alla riga 1, colonna 39: testo in più dopo la fine"},
        {R"({"c": {"g": [{"q": "x", "a": true, "": 1, "": 2}]}})", "affermazione 1: la chiave \"\" compare due volte"},
        // A fault of the JSON is told before one of the list's shape, wherever it stands.
        {R"({"c": {"g": [{"q": "x", "a": true}]}, "c": {}, "d": [})",
         "elenco.json: JSON non valido alla riga 1, colonna 54: atteso un valore, trovato '}'"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_NE(ErrorOf([&] { ReadList(bytes); }).find(expected), std::string::npos)
            << "expected: " << expected << "\ngot: " << ErrorOf([&] { ReadList(bytes); });
    // Numbers other than whole ones are still numbers here: the list's own fields hold none.
    const TImportSource s = ReadList(R"({"c": {"g": [{"q": "x", "a": true, "peso": 1.5e3}]}})");
    // "peso" is a key the list does not use: it must be passed over without costing the statement.
    ASSERT_EQ(s.Entries.size(), 1u);
}

// The 25 chapter names of the official list, in its order. The topic tests rely on both: they look
// up names by position, such as 1 for "segnali-pericolo" and 14 for "sorpasso", and expect totals
// of 26 and 27 after adding one or two names of their own.
const std::vector<std::string> OFFICIALSLUGS = {"definizioni-generali-doveri-strada",
                                                "segnali-pericolo",
                                                "segnali-divieto",
                                                "segnali-obbligo",
                                                "segnali-precedenza",
                                                "segnaletica-orizzontale-ostacoli",
                                                "semafori-vigili",
                                                "segnali-indicazione",
                                                "segnali-complementari-cantiere",
                                                "pannelli-integrativi",
                                                "limiti-di-velocita",
                                                "distanza-di-sicurezza",
                                                "norme-di-circolazione",
                                                "precedenza-incroci",
                                                "sorpasso",
                                                "fermata-sosta-arresto",
                                                "norme-varie-autostrade-pannelli",
                                                "luci-dispositivi-acustici",
                                                "cinture-casco-sicurezza",
                                                "patente-punti-documenti",
                                                "incidenti-stradali-comportamenti",
                                                "alcool-droga-primo-soccorso",
                                                "responsabilita-civile-penale-e-assicurazione",
                                                "consumi-ambiente-inquinamento",
                                                "elementi-veicolo-manutenzione-comportamenti"};

TImportSource ReadExplained(const std::string& Bytes)
{
    TImportSource source;
    source.FileName = "spiegato.json";
    TExplainedListReader::Read(Bytes, source);
    return source;
}

// Groups here carry a topic and a figure for all their statements. The first and third groups
// share a topic with another one between them, which shows that chapters are matched by name and
// not by being next to each other.
TEST(ImportExplainedList, KeepsNumbersExplanationsAndTranslationsOfEachStatement)
{
    const std::string json =
        "\xEF\xBB\xBF" +
        ExplainedJson({
            {7,
             "Segnali di divieto",
             "img/cerchio.png",
             {{"30001", "Il cerchio rosso vieta il passaggio alle biciclette", true,
               "Vero: lo dice [la figura del cerchio](notes:segnali/cerchio.png), che mostra una bicicletta.",
               "The red circle forbids bicycles", "True: see [the circle](notes:segnali/cerchio.png)."},
              {"30002", "Il cerchio rosso obbliga a suonare il clacson", false,
               "Falso: il cerchio non obbliga a nulla.", "The red circle requires sounding the horn", "False."}}},
            {8, "Precedenze", "", {{"", "Chi viene da destra passa per primo", true, "", "", ""}}},
            {9,
             "Segnali di divieto",
             "img/quadro.gif",
             {{"30004", "Il quadrato blu indica un parcheggio", true, "", "", ""}}},
        });
    const TImportSource s = ReadExplained(json);
    EXPECT_EQ(s.Chapters, (std::vector<std::string>{"Segnali di divieto", "Precedenze"}));
    ASSERT_EQ(s.Entries.size(), 4u);
    const TImportEntry& first = s.Entries[0];
    EXPECT_EQ(Utf8(first.Question), "Il cerchio rosso vieta il passaggio alle biciclette");
    EXPECT_TRUE(first.bTrue);
    EXPECT_FALSE(s.Entries[1].bTrue);
    EXPECT_EQ(first.Official, "30001");
    // The figure is given once on the group and must reach its statements.
    EXPECT_EQ(first.Figure, "img/cerchio.png");
    // A link shows its words; nothing of its target is left in the text.
    EXPECT_EQ(Utf8(first.Explanation), "Vero: lo dice la figura del cerchio, che mostra una bicicletta.");
    // The language is not part of the input: it is set to "en" because an English text is there,
    // and stays empty for a statement without one, as checked further down.
    EXPECT_EQ(first.TranslationLanguage, "en");
    EXPECT_EQ(Utf8(first.TranslationQuestion), "The red circle forbids bicycles");
    EXPECT_EQ(Utf8(first.TranslationExplanation), "True: see the circle.");
    // The last statement goes back to chapter 0 but has group 2: topics merge, groups do not.
    const std::size_t chapters[] = {0, 0, 1, 0}, groups[] = {0, 0, 1, 2};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.Entries[i].nChapter, chapters[i]);
        EXPECT_EQ(s.Entries[i].nGroup, groups[i]);
    }
    // A statement without number, explanation or translation has none.
    EXPECT_EQ(s.Entries[2].Official, "");
    EXPECT_TRUE(s.Entries[2].Explanation.empty());
    EXPECT_EQ(s.Entries[2].TranslationLanguage, "");
    EXPECT_EQ(s.Entries[2].Figure, "");
    // The message counts groups from 1 and adds the id from the file, so index 2 with id 9 reads
    // as group 3 (id "9").
    EXPECT_EQ(s.Entries[3].Place, "gruppo 3 (id \"9\"), affermazione 1");
}

// A link is square brackets followed at once by round ones. Its target is dropped unread, whether
// it is a web address, a file path or empty. Brackets with text between the two pairs are ordinary
// punctuation and must stay.
TEST(ImportExplainedList, LinksBecomeTheirWordsWhateverTheyPointAt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"vedi [il segnale](notes:pericolo/curva.png) sopra", "vedi il segnale sopra"},
        {"[uno](notes:a/b.png) e [due](notes:../../etc/passwd)", "uno e due"},
        {"[sito](https://esempio.invalid/x) e [file](file:///etc/hosts)", "sito e file"},
        {"parentesi [quadre] e (tonde) restano", "parentesi [quadre] e (tonde) restano"},
        {"[vuoto]()", "vuoto"},
    };
    for (const auto& [szIn, szOut] : cases)
        EXPECT_EQ(TExplainedListReader::PlainLinks(QString::fromUtf8(szIn)).toStdString(), szOut) << szIn;
}

// The place gains the id only when the group has one: compare "gruppo 1 (id \"4\")" with plain
// "gruppo 1".
TEST(ImportExplainedList, BadListsNameThePlace)
{
    // Official numbers are compared as text whichever way the JSON writes them, so "5" and 5 count
    // as the same number used twice. In the last case the quotes next to the raw string ends
    // belong to the JSON: they open and close a text one unit over MAXLONGTEXTUNITS. The first
    // case checks the file name alone.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id": 1})", "spiegato.json: "},
        {R"([1])", "spiegato.json: gruppo 1: atteso un oggetto"},
        {R"([{"id": 4, "topic": "t"}])", "gruppo 1 (id \"4\"): manca \"statements\""},
        {R"([{"id": 4, "topic": "", "statements": []}])",
         "gruppo 1 (id \"4\"): \"topic\": atteso il nome del capitolo"},
        {R"([{"id": 4, "topic": "t", "statements": [{"italian_text": "x", "answer": "forse"}]}])",
         "gruppo 1 (id \"4\"), affermazione 1: \"answer\": atteso \"VERO\" o \"FALSO\""},
        {R"([{"topic": "t", "statements": [{"answer": "VERO"}]}])",
         "gruppo 1, affermazione 1: \"italian_text\": atteso un testo non vuoto"},
        {R"([{"topic": "t", "statements": [{"italian_text": "x", "answer": "VERO", "number": [1]}]}])",
         "\"number\": atteso il numero ufficiale"},
        {R"([{"topic": "t", "statements": [{"italian_text": "x", "answer": "VERO", "explanation_it": 5}]}])",
         "\"explanation_it\": atteso un testo"},
        {R"([{"topic": "t", "statements": [{"number": "5", "italian_text": "x", "answer": "VERO"},)"
         R"({"number": 5, "italian_text": "y", "answer": "FALSO"}]}])",
         "gruppo 1, affermazione 2: il numero ufficiale \"5\" è già di gruppo 1, affermazione 1"},
        {R"([{"topic": "t", "image": 3, "statements": []}])", "\"image\": atteso il nome di un file"},
        {R"([{"topic": "t", "statements": []}])", "spiegato.json: l'elenco non contiene affermazioni"},
        {R"([{"topic": "t", "statements": [], "topic": "u"}])", "spiegato.json: JSON non valido"},
        {R"([{"topic": "t", "statements": [{"italian_text": "x", "answer": "VERO", "explanation_it": ")" +
             std::string(MAXLONGTEXTUNITS + 1, 'x') + R"("}]}])",
         "\"explanation_it\": testo più lungo di 16384 unità UTF-16"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_NE(ErrorOf([&] { ReadExplained(bytes); }).find(expected), std::string::npos)
            << "expected: " << expected << "\ngot: " << ErrorOf([&] { ReadExplained(bytes); });
}

// With all chapters used and their names distinct, topics must line up one to one with chapters.
// The chapter that the table does not know gets a name made from its slug: "capitolo-nuovo"
// becomes "Capitolo nuovo".
TEST(ImportTopics, EachOfficialChapterIsATopicUnderItsOwnNameAndANewOneToo)
{
    std::vector<std::string> chapters = OFFICIALSLUGS;
    chapters.push_back("capitolo-nuovo");
    const auto a = TImportTopics().Assign(chapters, std::vector<bool>(chapters.size(), true), true);
    ASSERT_EQ(a.Names.size(), 26u);
    for (std::size_t c = 0; c < chapters.size(); ++c)
        EXPECT_EQ(a.TopicOfChapter[c], c);
    EXPECT_EQ(a.Names[1], "Segnali di pericolo");
    EXPECT_EQ(a.Names[14], "Norme sul sorpasso");
    // A set drops repeats, so a size of 26 proves that no two topics ended up with the same name.
    EXPECT_EQ(std::set<std::string>(a.Names.begin(), a.Names.end()).size(), 26u);
    EXPECT_EQ(a.Names.back(), "Capitolo nuovo");
    for (const std::string& name : a.Names)
    {
        std::u16string text;
        // Stops at a name that is not valid UTF-8, because the check after it needs the converted
        // text.
        ASSERT_TRUE(Utf8ToUtf16(name, text));
        EXPECT_TRUE(IsAnsiRepresentable(text)) << name;
    }
}

TEST(ImportTopics, MoreThanSixteenChaptersAllKeepATopic)
{
    std::vector<std::string> chapters = OFFICIALSLUGS;
    chapters.insert(chapters.end(), {"extra-uno", "extra-due"});
    // One flag per chapter, in the same order, so it is sized from the list after the extra names
    // are added.
    const std::vector<bool> used(chapters.size(), true);
    const auto a = TImportTopics().Assign(chapters, used, true);
    // 25 official chapters and 2 extra ones: none may be merged or dropped for lack of room.
    EXPECT_EQ(a.Names.size(), 27u);
    EXPECT_EQ(a.Names.back(), "Extra due");
}

// Entries of the file are laid over the built-in table and do not replace it whole: "sorpasso" is
// not in the file and keeps its usual name.
TEST(ImportTopics, AFileReplacesEntriesOfTheTable)
{
    TTempDir dir;
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // LoadFile opens it. The content mixes a comment, an empty line and both kinds of line end; a
    // stray carriage return left in a name would make two topics out of "Cartelli".
    std::ofstream(dir / "argomenti.txt") << "# mia tabella\n\nsegnali-pericolo\tCartelli\r\nextra-uno\tCartelli\n";
    TImportTopics topics;
    topics.LoadFile(dir / "argomenti.txt");
    const std::vector<std::string> chapters = {"extra-uno", "segnali-pericolo", "sorpasso"};
    const auto a = topics.Assign(chapters, {true, true, true}, true);
    // Two chapters given the same name share one topic. Topics are numbered as the chapters first
    // need them: "extra-uno" creates topic 0, "segnali-pericolo" joins it, and "sorpasso" gets 1.
    EXPECT_EQ(a.Names, (std::vector<std::string>{"Cartelli", "Norme sul sorpasso"}));
    EXPECT_EQ(a.TopicOfChapter, (std::vector<std::size_t>{0, 0, 1}));

    // A space stands where the tab should be, so the line cannot be split into slug and name and
    // must be refused with its number.
    std::ofstream(dir / "rotta.txt") << "segnali-pericolo Cartelli\n";
    EXPECT_NE(ErrorOf([&] { TImportTopics().LoadFile(dir / "rotta.txt"); }).find("rotta.txt: riga 1: attesa una riga"),
              std::string::npos);
}

} // namespace
