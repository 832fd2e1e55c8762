// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gui/RtfWriter.h"
#include "platform/core/AnsiCodePage.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Fonts and text documents want a GUI application; the offscreen platform needs no display.
class TGuiEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once, before the first test runs, so the tests here can create fonts
    // and documents freely.
    void SetUp() override
    {
        // A platform chosen by the caller wins; offscreen is set when the variable is unset or
        // empty. This has to come before the application is constructed, because Qt picks its
        // platform plugin there.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps a reference to argc and the argv pointers for its whole life, so
        // these are static rather than locals of SetUp.
        static int argc = 1;
        static char szName[] = "RtfWriterTest";
        static char* argv[] = {szName, nullptr};
        m_pApp = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application while the test program is still running, instead of leaving it to
    // static destruction after main.
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_pApp;
};

// The variable exists so that the call runs during static initialisation, ahead of RUN_ALL_TESTS.
// GoogleTest takes ownership of the environment and deletes it.
const ::testing::Environment* const GuiEnvironment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

// What a reader makes of a document: its text (paragraphs joined by '\n'), and for each character
// whether it is bold and the name of its font.
struct TReadDocument
{
    // Text, Bold and Fonts run in parallel: index i means the same UTF-16 unit in all three. A
    // character outside the BMP, such as an emoji, therefore takes two entries.
    std::u16string Text;
    std::vector<bool> Bold;
    std::vector<std::string> Fonts;
};

// A minimal RTF reader, independent of the writer: groups, control words with their numeric
// parameter and delimiter, \'hh in code page 1252, \uN with one fallback character, the escaped
// symbols, and the font table. Enough to tell whether another reader sees the text we meant.
class TRtfReader
{
public:
    explicit TRtfReader(const QByteArray& Rtf) : m_Rtf(Rtf.toStdString()) {}

    // Walks the bytes once, keeping a stack of group states and sending characters to Emit or
    // EmitAnsi. Control words that match no branch, such as \fs17, fall through without effect.
    // m_Result is not cleared here, so a reader is meant for one call.
    TReadDocument Read()
    {
        // The bottom state belongs to no group. It keeps stack.back() valid before the first '{'
        // and after the last '}'.
        std::vector<TState> stack{TState{}};
        std::map<int, std::string> fontNames;
        // Gathers the name of the font table entry being read; it is stored under its number when
        // the entry's group closes.
        std::string fontName;
        int nSkipFallback = 0;
        for (m_nPos = 0; m_nPos < m_Rtf.size();)
        {
            const char c = m_Rtf[m_nPos++];
            if (c == '{')
                stack.push_back(stack.back());
            else if (c == '}')
            {
                // A surplus '}' is reported as a failure, but the bottom state stays so that
                // reading can go on.
                EXPECT_GT(stack.size(), 1u) << "unbalanced '}' at " << m_nPos;
                // In {\f0 Verdana;} the \f0 sets the number, the letters collect in fontName, and
                // this '}' files "Verdana" under 0. That relies on each entry having a group of
                // its own.
                if (stack.back().Destination == EDestination::FontEntry)
                    fontNames[stack.back().nFont] = fontName;
                if (stack.size() > 1)
                    stack.pop_back();
            }
            else if (c == '\r' || c == '\n')
                continue;
            else if (c == '\\')
            {
                std::string word;
                int nParam = 0;
                const bool bHasParam = ReadControl(word, nParam);
                // The reference stays valid through this branch because nothing is pushed or
                // popped until the next byte is read.
                TState& state = stack.back();
                if (word == "fonttbl")
                    state.Destination = EDestination::FontTable;
                else if (word == "colortbl")
                    state.Destination = EDestination::Skip;
                else if (word == "f" && state.Destination == EDestination::FontTable)
                {
                    // The change lasts until the entry's group closes; the pop then brings back
                    // FontTable, so the next \f starts a new entry instead of selecting a font.
                    state.Destination = EDestination::FontEntry;
                    state.nFont = nParam;
                    fontName.clear();
                }
                else if (word == "f")
                    state.nFont = nParam;
                else if (word == "b")
                    state.bBold = !bHasParam || nParam != 0;
                else if (word == "plain")
                {
                    // \plain goes back to the defaults: not bold, and font 0, the one that \deff0
                    // in the header names.
                    state.bBold = false;
                    state.nFont = 0;
                }
                else if (word == "par")
                    Emit(stack.back(), u'\n', fontNames);
                else if (word == "tab")
                    Emit(stack.back(), u'\t', fontNames);
                else if (word == "line")
                    Emit(stack.back(), u'\u2028', fontNames);
                else if (word == "u")
                {
                    // RTF writes the UTF-16 unit as a signed 16-bit number, so -10916 has to wrap
                    // round to 0xD55C.
                    Emit(stack.back(), static_cast<char16_t>(static_cast<int16_t>(nParam)), fontNames);
                    nSkipFallback = 1;
                    // Skips the reset at the end of this branch, which would cancel the fallback
                    // count just set.
                    continue;
                }
                else if (word == "'")
                    EmitAnsi(stack.back(), static_cast<char>(nParam), fontNames, fontName);
                else if (word == "\\" || word == "{" || word == "}")
                    EmitAnsi(stack.back(), word[0], fontNames, fontName);
                // Any other control word ends the wait for a fallback. A fallback written as \'hh
                // would thus be read as text; this reader expects a plain character such as '?'.
                nSkipFallback = 0;
            }
            else if (nSkipFallback > 0)
                --nSkipFallback;
            else
                EmitAnsi(stack.back(), c, fontNames, fontName);
        }
        // After a balanced document only the bottom state is left.
        EXPECT_EQ(stack.size(), 1u) << "unbalanced '{'";
        return m_Result;
    }

private:
    // Says where characters go: Text reaches the result, FontEntry builds a font name, and
    // FontTable and Skip discard them.
    enum class EDestination
    {
        Text,
        FontTable,
        FontEntry,
        Skip
    };
    // The properties that a group inherits on '{' and gives back on '}'. They are copied as a
    // whole, so a change inside a group cannot leak out.
    struct TState
    {
        EDestination Destination = EDestination::Text;
        bool bBold = false;
        int nFont = 0;
    };

    // Reads the control word or symbol after a backslash; true when it had a numeric parameter.
    bool ReadControl(std::string& Word, int& nParam)
    {
        // A backslash as the last byte leaves Word empty, which matches no branch in Read.
        if (m_nPos >= m_Rtf.size())
            return false;
        const char c = m_Rtf[m_nPos];
        if (c == '\'')
        {
            Word = "'";
            // Two hex digits follow the quote: \'e9 gives 233, and the position moves on by three,
            // past the quote and both digits.
            nParam = std::stoi(m_Rtf.substr(m_nPos + 1, 2), nullptr, 16);
            m_nPos += 3;
            return true;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)))
        {
            // A control symbol is one character with no parameter and no delimiter, so a space
            // after \} is text.
            Word = std::string(1, c);
            ++m_nPos;
            return false;
        }
        while (m_nPos < m_Rtf.size() && std::isalpha(static_cast<unsigned char>(m_Rtf[m_nPos])))
            Word += m_Rtf[m_nPos++];
        std::string digits;
        if (m_nPos < m_Rtf.size() && m_Rtf[m_nPos] == '-')
            digits += m_Rtf[m_nPos++];
        while (m_nPos < m_Rtf.size() && std::isdigit(static_cast<unsigned char>(m_Rtf[m_nPos])))
            digits += m_Rtf[m_nPos++];
        // One space at most is swallowed. In "\par  a)" the second space is text, which is how a
        // paragraph's leading blank survives.
        if (m_nPos < m_Rtf.size() && m_Rtf[m_nPos] == ' ')
            ++m_nPos; // the delimiter belongs to the control word
        // std::stoi would throw on these strings. nParam keeps the caller's 0, and the return
        // value lets Read tell \b, which turns bold on, from \b0, which turns it off.
        if (digits.empty() || digits == "-")
            return false;
        nParam = std::stoi(digits);
        return true;
    }

    // Takes a single byte of the file: inside a font entry it extends the name, elsewhere it is
    // converted from the code page and passed to Emit.
    void EmitAnsi(const TState& State, char c, const std::map<int, std::string>& FontNames, std::string& FontName)
    {
        if (State.Destination == EDestination::FontEntry)
        {
            // The semicolon ends an entry's name and is not part of it.
            if (c != ';')
                FontName += c;
            return;
        }
        const std::u16string text = AnsiToUtf16(std::string_view(&c, 1));
        Emit(State, text[0], FontNames);
    }

    // The one place where the result grows, which keeps its three sequences the same length.
    void Emit(const TState& State, char16_t c, const std::map<int, std::string>& FontNames)
    {
        if (State.Destination != EDestination::Text)
            return;
        m_Result.Text += c;
        m_Result.Bold.push_back(State.bBold);
        // The name is looked up as the character is read, so the font table has to come before the
        // text. An unknown number gives "?", which fails the font comparison visibly.
        const auto it = FontNames.find(State.nFont);
        m_Result.Fonts.push_back(it == FontNames.end() ? std::string("?") : it->second);
    }

    std::string m_Rtf;
    // Next byte to read, shared by Read and ReadControl.
    std::size_t m_nPos = 0;
    TReadDocument m_Result;
};

TReadDocument ReadRtf(const QByteArray& Rtf)
{
    return TRtfReader(Rtf).Read();
}

// The size is in pixels, so the writer has to convert it to the half points RTF uses.
QFont PaneFont(const QString& Family, int nPixels, bool bBold)
{
    QFont font(Family);
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

// Checks the raw bytes without TRtfReader. A failing ASSERT leaves this helper but not the test
// that called it.
void ExpectWellFormed(const QByteArray& Rtf)
{
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0 {\\fonttbl")) << Rtf.toStdString();
    EXPECT_TRUE(Rtf.endsWith('}')) << Rtf.toStdString();
    for (const char c : Rtf)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "a byte above 127 in " << Rtf.toStdString();
    // The outermost group closes at the very end and nowhere before.
    int nDepth = 0;
    for (qsizetype i = 0; i < Rtf.size(); ++i)
    {
        if (Rtf[i] == '\\')
        {
            ++i; // an escaped character never opens or closes a group
            continue;
        }
        if (Rtf[i] == '{')
            ++nDepth;
        else if (Rtf[i] == '}')
            --nDepth;
        // Depth may reach zero at the last byte but not earlier: "{a}{b}" fails at index 2.
        if (i + 1 < Rtf.size())
        {
            ASSERT_GT(nDepth, 0) << "document closed early at " << i;
        }
    }
    EXPECT_EQ(nDepth, 0);
}

} // namespace

TEST(RtfWriter, EscapesSyntaxCharactersAndWritesEachCharacterTheCodePageHoldsAsItsByte)
{
    struct TCase
    {
        QString Text;
        QByteArray Expected;
    };
    // Worked numbers: 0xD55C is 54620, less 65536 gives -10916. U+1F600 is the pair D83D DE00,
    // hence -10179 and -8704, each with its own fallback. The blank in "a\\tab b" is the
    // delimiter, not text.
    const std::vector<TCase> cases = {
        {QStringLiteral("a\\b {c} d"), "a\\\\b \\{c\\} d"},
        {QStringLiteral("perché È così"), "perch\\'e9 \\'c8 cos\\'ec"},
        {QString::fromUtf8("€ Œœ Šš Ÿ “x” – …"), "\\'80 \\'8c\\'9c \\'8a\\'9a \\'9f \\'93x\\'94 \\'96 \\'85"},
        {QString(QChar(0x00A0)) + QChar(0x00FF), "\\'a0\\'ff"},
        // Characters outside the code page: the UTF-16 unit as a signed number, then the fallback.
        {QString(QChar(0x0101)), "\\u257?"},
        {QString(QChar(0x0416)), "\\u1046?"},
        {QString(QChar(0xD55C)), "\\u-10916?"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"},
        // A real question mark is a plain character, not a failed conversion.
        {QStringLiteral("?"), "?"},
        {QStringLiteral("a\tb"), "a\\tab b"},
        {QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"), "a\\line b"},
        {QStringLiteral("a") + QChar(0x01) + QChar(0x7F) + QChar(QChar::ObjectReplacementCharacter) +
             QStringLiteral("b"),
         "ab"},
        {QString(), ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RtfEscape(c.Text).toStdString(), c.Expected.toStdString()) << c.Text.toStdString();
}

TEST(RtfWriter, AReaderGetsBackTheSameParagraphsAndCharacters)
{
    // Each paragraph is a trap: an empty one, one whose leading blank could pass for a delimiter,
    // syntax characters, digits that could pass for a parameter of the preceding control word, and
    // a leading tab.
    const QString text = QString::fromUtf8("Domanda: 12\n"
                                           "\n"
                                           " a) risposta con blank iniziale\n"
                                           "*b) perché {graffe} e \\barra\\ € ā 한 😀\n"
                                           "123 cifre dopo un cambio di formato\n"
                                           "\tdopo una tabulazione");
    const QByteArray rtf = PlainTextToRtf(text, PaneFont(QStringLiteral("Verdana"), 11, true));
    ExpectWellFormed(rtf);
    const TReadDocument read = ReadRtf(rtf);
    EXPECT_EQ(QString::fromStdU16String(read.Text), text);
    // Has to hold before the loop, which indexes Bold and Fonts by positions in Text.
    ASSERT_EQ(read.Bold.size(), read.Text.size());
    for (std::size_t i = 0; i < read.Text.size(); ++i)
    {
        EXPECT_TRUE(read.Bold[i]) << "character " << i;
        EXPECT_EQ(read.Fonts[i], "Verdana") << "character " << i;
    }
}

TEST(RtfWriter, AnEmptyDocumentIsAValidDocumentWithoutText)
{
    QTextDocument document;
    document.setDefaultFont(PaneFont(QStringLiteral("Verdana"), 11, true));
    const QByteArray rtf = DocumentToRtf(document);
    ExpectWellFormed(rtf);
    // Even an empty QTextDocument has one block, so the writer must not end that block with a
    // \par.
    EXPECT_TRUE(ReadRtf(rtf).Text.empty()) << rtf.toStdString();
    EXPECT_NE(rtf.indexOf("Verdana;"), -1) << rtf.toStdString();
}

TEST(RtfWriter, RunsKeepTheirOwnFontAndBoldAndSizesAreInHalfPoints)
{
    QTextDocument document;
    document.setDefaultFont(PaneFont(QStringLiteral("Verdana"), 11, true));
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("grassetto"));
    QTextCharFormat plain;
    // Sets family, weight and size explicitly, so nothing of the bold default font shows through
    // in this run.
    plain.setFontFamilies({QStringLiteral("Courier New")});
    plain.setFontWeight(QFont::Normal);
    plain.setFontPointSize(10);
    cursor.insertText(QStringLiteral(" normale"), plain);
    cursor.insertBlock();
    // The empty format matters: without it the cursor would go on with the format of the previous
    // run.
    cursor.insertText(QStringLiteral("{di nuovo}"), QTextCharFormat());

    const QByteArray rtf = DocumentToRtf(document);
    ExpectWellFormed(rtf);
    const TReadDocument read = ReadRtf(rtf);
    ASSERT_EQ(QString::fromStdU16String(read.Text), QStringLiteral("grassetto normale\n{di nuovo}"));
    std::string boldMask;
    for (bool b : read.Bold)
        boldMask += b ? 'B' : '.';
    // Nine characters of "grassetto", then eight of " normale" plus the paragraph break at index
    // 17, which takes the state of the run before it, then ten of "{di nuovo}".
    EXPECT_EQ(boldMask, "BBBBBBBBB.........BBBBBBBBBB");
    EXPECT_EQ(read.Fonts[0], "Verdana");
    EXPECT_EQ(read.Fonts[9], "Courier New");
    EXPECT_EQ(read.Fonts[18], "Verdana");
    // 11 pixels are 8.25 points at 96 pixels per inch: 17 half points; 10 points are 20.
    EXPECT_NE(rtf.indexOf("\\fs17"), -1) << rtf.toStdString();
    EXPECT_NE(rtf.indexOf("\\fs20"), -1) << rtf.toStdString();
}

TEST(RtfWriter, FontNamesCannotBreakTheFontTable)
{
    const QByteArray rtf = PlainTextToRtf(QStringLiteral("x"), PaneFont(QStringLiteral("Odd;{Font}"), 12, false));
    ExpectWellFormed(rtf);
    const TReadDocument read = ReadRtf(rtf);
    EXPECT_EQ(QString::fromStdU16String(read.Text), QStringLiteral("x"));
    // A single entry shows that no part of the odd font name spilled into the text.
    ASSERT_EQ(read.Fonts.size(), 1u);
    // The semicolon is gone because it would end the entry early; the braces survive because they
    // are escaped.
    EXPECT_EQ(read.Fonts[0], "Odd{Font}");
}

TEST(RtfWriter, ExplicitColoursGoIntoTheColourTable)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("rosso"), red);
    // This format has no foreground, so the run must come out without a colour reference of its
    // own.
    cursor.insertText(QStringLiteral(" normale"), QTextCharFormat());
    const QByteArray rtf = DocumentToRtf(document);
    ExpectWellFormed(rtf);
    // The empty entry before the first semicolon is colour 0, the automatic one, so red becomes
    // number 1.
    EXPECT_NE(rtf.indexOf("{\\colortbl ;\\red255\\green0\\blue0;}"), -1) << rtf.toStdString();
    EXPECT_EQ(rtf.count("\\cf1"), 1) << rtf.toStdString();
    EXPECT_EQ(QString::fromStdU16String(ReadRtf(rtf).Text), QStringLiteral("rosso normale"));
}
