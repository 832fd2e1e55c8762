// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonReader.h"

#include "JsonText.h"
#include "TImportSource.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"
#include "platform/text/TextConversions.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{

// Reads JSON strictly in one forward pass, from a file through a buffer or from bytes already in
// memory. Bytes come in through Peek and leave through Get, which also moves the place that error
// messages quote. A caller can walk a large document level by level, opening an object or array
// and asking for the next item until the answer is false, or take or skip a whole value, which
// recurses. The open levels in m_Levels are shared by both ways. A syntax or read error throws
// Exception and no step tries to recover; End belongs after the outermost value.
constexpr std::size_t BUFFERBYTES = 64 * 1024;
// Deeper nesting than any bank or list needs; a hostile file must not exhaust the stack.
constexpr int MAXDEPTH = 64;

} // namespace

TJsonReader::TJsonReader(std::FILE* pFile, std::string FileName, TJsonOptions Options)
    : m_pFile(pFile), m_FileName(std::move(FileName)), m_Options(Options), m_Buffer(BUFFERBYTES)
{
}

// With m_bEnd true from the start, Peek does not call Fill, so the file pointer is not read in
// this mode.
TJsonReader::TJsonReader(std::string_view Bytes, std::string FileName, TJsonOptions Options)
    : m_FileName(std::move(FileName)), m_Options(Options), m_Bytes(Bytes), m_bEnd(true)
{
}

const char* TJsonReader::Say(const char* szEnglish, const char* szItalian) const
{
    return m_Options.bItalian ? szItalian : szEnglish;
}

// Gives a byte for an error message without writing it raw: only 0x21 to 0x7E appear as
// characters, so a space reads as byte 0x20. A negative c is the end of input, as Peek returns it.
std::string TJsonReader::Printable(int c) const
{
    if (c < 0)
        return Say("the end of the file", "la fine del file");
    char szText[24];
    if (c >= 0x21 && c < 0x7F)
        std::snprintf(szText, sizeof szText, "'%c'", c);
    else if (m_Options.bItalian)
        std::snprintf(szText, sizeof szText, "il byte 0x%02X", c);
    else
        std::snprintf(szText, sizeof szText, "byte 0x%02X", c);
    return szText;
}

void TJsonReader::FailRead(int nErrno) const
{
    if (m_Options.bItalian)
        throw Exception(m_FileName + ": impossibile leggere il file: " + SystemErrorItalian(nErrno));
    throw Exception(m_FileName + ": cannot read: " + SystemErrorText(nErrno));
}

// Starts a second pass over the same input. Bytes in memory only need the position set back; a
// file must also seek and drop its buffer, so that the next Peek fills it again.
void TJsonReader::Rewind()
{
    if (m_pFile)
    {
        // rewind would hide a failure, and the second pass would then read from the end.
        int nResult = 0;
        do
            nResult = fseeko(m_pFile, 0, SEEK_SET);
        while (nResult != 0 && errno == EINTR);
        if (nResult != 0)
            FailRead(errno);
        // A stale error flag would make Fill take a later empty read for a failure.
        std::clearerr(m_pFile);
        m_Bytes = {};
        m_bEnd = false;
    }
    m_nPos = 0;
    m_Place = TPlace();
    m_Levels.clear();
}

void TJsonReader::Fill()
{
    // Cleared so that an old error code is not reported for this read; if the stream fails without
    // setting one, EIO stands in.
    errno = 0;
    const std::size_t nRead = ReadBytes(m_pFile, m_Buffer.data(), m_Buffer.size());
    m_Bytes = std::string_view(m_Buffer.data(), nRead);
    m_nPos = 0;
    if (nRead == 0)
    {
        // An empty read means either the end or a failure. Without this test a failing disk would
        // look like a file cut short, and be reported as bad JSON.
        if (std::ferror(m_pFile))
            FailRead(errno ? errno : EIO);
        m_bEnd = true;
    }
}

// Returns the next byte without consuming it, or -1 at the end. The cast to unsigned char keeps
// byte 0xFF apart from that -1.
int TJsonReader::Peek()
{
    if (m_nPos == m_Bytes.size() && !m_bEnd)
        Fill();
    return m_nPos < m_Bytes.size() ? static_cast<unsigned char>(m_Bytes[m_nPos]) : -1;
}

// Consumes one byte and keeps the place in step; at the end it returns -1 and moves nothing. Other
// code must take bytes through here, or the places in messages would drift.
int TJsonReader::Get()
{
    const int c = Peek();
    if (c < 0)
        return c;
    ++m_nPos;
    ++m_Place.nOffset;
    if (c == '\n')
    {
        // Only the line feed starts a line, so CR LF counts once.
        ++m_Place.nLine;
        m_Place.nColumn = 1;
    }
    else if ((c & 0xC0) != 0x80)
        ++m_Place.nColumn;
    return c;
}

void TJsonReader::FailAt(const TPlace& Place, const std::string& What) const
{
    if (m_Options.bItalian)
        throw Exception(m_FileName + ": JSON non valido alla riga " + std::to_string(Place.nLine) + ", colonna " +
                        std::to_string(Place.nColumn) + ": " + What);
    throw Exception(m_FileName + ": invalid JSON at offset " + std::to_string(Place.nOffset) + " (line " +
                    std::to_string(Place.nLine) + ", column " + std::to_string(Place.nColumn) + "): " + What);
}

void TJsonReader::Fail(const std::string& What) const
{
    FailAt(m_Place, What);
}

void TJsonReader::SkipSpace()
{
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek())
        Get();
}

void TJsonReader::Expect(char c)
{
    SkipSpace();
    if (Peek() != static_cast<unsigned char>(c))
        Fail(std::string(Say("expected '", "atteso '")) + c + Say("', found ", "', trovato ") + Printable(Peek()));
    Get();
}

// Skips space and returns the first byte of the next value, still unconsumed, so that the caller
// can choose how to read it.
int TJsonReader::PeekValue()
{
    SkipSpace();
    // A byte order mark may open the file; it is no part of the text.
    if (m_Place.nOffset == 0 && Peek() == 0xEF)
    {
        Get();
        if (Get() != 0xBB || Get() != 0xBF)
            Fail(Say("invalid UTF-8", "testo non in UTF-8"));
        // Places count from after the mark, so a reported offset leaves out its three bytes.
        m_Place = TPlace();
        SkipSpace();
    }
    return Peek();
}

// Opens a level that NextMember closes. The caller must go on until it returns false, reading or
// skipping each member's value in between.
void TJsonReader::BeginObject()
{
    if (PeekValue() != '{')
        Fail(Say("expected an object, found ", "atteso un oggetto, trovato ") + Printable(Peek()));
    Get();
    m_Levels.push_back(TLevel());
}

void TJsonReader::BeginArray()
{
    if (PeekValue() != '[')
        Fail(Say("expected an array, found ", "atteso un elenco, trovato ") + Printable(Peek()));
    Get();
    m_Levels.push_back(TLevel());
}

// Reads a key and its colon, leaving the reader before the value. Keys holds the names seen so far
// in this object; a name already there sets bRepeated and is still returned.
QString TJsonReader::Key(std::set<QString>& Keys, bool& bRepeated)
{
    SkipSpace();
    if (Peek() != '"')
        Fail(Say("expected a key in double quotes, found ", "atteso un nome tra virgolette, trovato ") +
             Printable(Peek()));
    QString key = String(true);
    bRepeated = !Keys.insert(key).second;
    Expect(':');
    return key;
}

QString TJsonReader::UniqueKey(std::set<QString>& Keys)
{
    SkipSpace();
    // Noted before Key moves past the name and colon, so that the error points at the repeated key
    // itself.
    const TPlace place = m_Place;
    bool bRepeated = false;
    QString key = Key(Keys, bRepeated);
    // The last of two values would win without a word: an edit that went to the wrong copy.
    if (bRepeated)
        FailAt(place, m_Options.bItalian ? "la chiave " + QuotedInput(key.toStdString()) + " compare due volte"
                                         : "duplicated key " + JsonQuote(Utf16View(key)));
    return key;
}

// Moves to the next item of the innermost open level, or consumes Close, drops the level and
// returns false. A level must be open, and the previous item's value must have been consumed,
// since a comma is expected next.
bool TJsonReader::NextItem(char Close)
{
    TLevel& level = m_Levels.back();
    SkipSpace();
    if (Peek() == static_cast<unsigned char>(Close))
    {
        Get();
        m_Levels.pop_back();
        return false;
    }
    // A comma is wanted before each item but the first. After it the closing bracket is not looked
    // for again, so in [1,] the caller is told of another element and reading its value fails at
    // the bracket.
    if (!level.bFirst)
        Expect(',');
    level.bFirst = false;
    return true;
}

bool TJsonReader::NextMember(QString& Key)
{
    if (!NextItem('}'))
        return false;
    Key = UniqueKey(m_Levels.back().Keys);
    return true;
}

// Leaves a repeated key to the caller, where the other form refuses it.
bool TJsonReader::NextMember(QString& Key, bool& bRepeated)
{
    if (!NextItem('}'))
        return false;
    Key = this->Key(m_Levels.back().Keys, bRepeated);
    return true;
}

bool TJsonReader::NextElement()
{
    return NextItem(']');
}

// The depth starts at the levels already open, so both ways of reading share one limit: inside two
// open levels, a value may nest 62 more.
QJsonValue TJsonReader::ReadValue()
{
    return Value(true, static_cast<int>(m_Levels.size()));
}

// The skipped value is still parsed in full, so bad syntax or a repeated key inside it is refused
// just the same.
void TJsonReader::SkipValue()
{
    Value(false, static_cast<int>(m_Levels.size()));
}

void TJsonReader::End()
{
    SkipSpace();
    if (Peek() >= 0)
        Fail(m_Options.bItalian ? "testo in pi\u00F9 dopo la fine: " + Printable(Peek())
                                : "unexpected " + Printable(Peek()) + " after the end of the document");
}

// Reads one value of any kind, recursing for objects and arrays. With bKeep false the containers
// stay empty and texts are not stored, which saves memory but drops no check.
QJsonValue TJsonReader::Value(bool bKeep, int nDepth)
{
    const int c = PeekValue();
    if (c == '{' || c == '[')
    {
        // Tested before the bracket is consumed and before recursing, so the stack use stays
        // bounded whatever the input.
        if (nDepth >= MAXDEPTH)
            Fail(Say("nested more than ", "annidamento troppo profondo: pi\u00F9 di ") + std::to_string(MAXDEPTH) +
                 Say(" levels deep", " livelli"));
        Get();
        const char close = c == '{' ? '}' : ']';
        QJsonObject object;
        QJsonArray array;
        std::set<QString> keys;
        SkipSpace();
        // The empty container is settled here, because the loop below demands an item on every
        // turn; that is also how a comma before the closing bracket is refused.
        if (Peek() == close)
        {
            Get();
            return c == '{' ? QJsonValue(object) : QJsonValue(array);
        }
        for (;;)
        {
            if (c == '{')
            {
                // Names are read even when the value is skipped, since finding a repeat needs
                // them.
                const QString key = UniqueKey(keys);
                QJsonValue member = Value(bKeep, nDepth + 1);
                if (bKeep)
                    object.insert(key, member);
            }
            else
            {
                QJsonValue element = Value(bKeep, nDepth + 1);
                if (bKeep)
                    array.append(element);
            }
            SkipSpace();
            if (Peek() == close)
            {
                Get();
                break;
            }
            if (Peek() != ',')
                Fail(std::string(Say("expected ',' or '", "atteso ',' o '")) + close + Say("', found ", "', trovato ") +
                     Printable(Peek()));
            Get();
        }
        return c == '{' ? QJsonValue(object) : QJsonValue(array);
    }
    if (c == '"')
        return bKeep ? QJsonValue(String(true)) : (String(false), QJsonValue());
    if (c == '-' || (c >= '0' && c <= '9'))
        return QJsonValue(Number());
    if (c == 't')
        return Word("true"), QJsonValue(true);
    if (c == 'f')
        return Word("false"), QJsonValue(false);
    if (c == 'n')
        return Word("null"), QJsonValue(QJsonValue::Null);
    if (c < 0)
        Fail(Say("the file ends where a value should be", "il file finisce dove serve un valore"));
    Fail(Say("expected a value, found ", "atteso un valore, trovato ") + Printable(c));
}

// Matches the letters from the first one, which the caller has only peeked at. What follows is not
// looked at: in "truex" the x fails at the next read.
void TJsonReader::Word(const char* szWord)
{
    const TPlace place = m_Place;
    for (const char* p = szWord; *p; ++p)
        if (Get() != static_cast<unsigned char>(*p))
            FailAt(place, std::string(Say("expected '", "atteso '")) + szWord + "'");
}

// Checks the JSON number grammar while collecting the literal, then converts it. Errors point at
// the number's first character.
double TJsonReader::Number()
{
    const TPlace place = m_Place;
    std::string literal;
    auto digits = [&]
    {
        std::size_t n = 0;
        for (int c = Peek(); c >= '0' && c <= '9'; c = Peek(), ++n)
            literal += static_cast<char>(Get());
        return n;
    };
    if (Peek() == '-')
        literal += static_cast<char>(Get());
    const bool bZero = Peek() == '0';
    const std::size_t nDigits = digits();
    if (nDigits == 0)
        FailAt(place, Say("a number needs digits", "numero non valido: mancano le cifre"));
    // 0, -0 and 0.5 pass, while 007 is refused.
    if (bZero && nDigits > 1)
        FailAt(place, Say("a number may not begin with 0", "numero non valido: non pu\u00F2 cominciare con 0"));
    // Records the form, not the value: 1.0 and 1e3 both clear it.
    bool bInteger = true;
    if (Peek() == '.')
    {
        literal += static_cast<char>(Get());
        if (digits() == 0)
            FailAt(place, Say("a number needs digits after its decimal point",
                              "numero non valido: mancano le cifre dopo il punto decimale"));
        bInteger = false;
    }
    if (Peek() == 'e' || Peek() == 'E')
    {
        literal += static_cast<char>(Get());
        if (Peek() == '+' || Peek() == '-')
            literal += static_cast<char>(Get());
        if (digits() == 0)
            FailAt(place, Say("a number needs digits in its exponent", "numero non valido: mancano le cifre "
                                                                       "dell'esponente"));
        bInteger = false;
    }
    // Where every number is a whole number, another form is a slip to be shown, not rounded.
    if (!bInteger && m_Options.bIntegersOnly)
        FailAt(place, literal + Say(" is not a whole number written as an integer literal",
                                    " non \u00E8 un numero intero scritto senza decimali n\u00E9 esponente"));
    // Read the same whatever the locale's decimal separator. Past a double's range a number is as
    // large, or as small, as a double holds, as strtod gives it.
    double value = 0;
    // On an out-of-range result from_chars leaves value untouched, so it is chosen here by the
    // exponent's sign: 1e999 gives HUGE_VAL, -1e999 gives -HUGE_VAL and 1e-999 gives 0.
    if (std::from_chars(literal.data(), literal.data() + literal.size(), value).ec == std::errc::result_out_of_range)
    {
        const std::size_t nExponent = literal.find_first_of("eE");
        const bool bTiny = nExponent != std::string::npos && literal[nExponent + 1] == '-';
        value = bTiny ? 0.0 : literal[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

// The next byte must be the opening quote, which the callers have already seen. With bKeep false
// the text is checked just as strictly but an empty string is returned.
QString TJsonReader::String(bool bKeep)
{
    const TPlace start = m_Place;
    Get(); // the opening quote
    std::u16string text;
    auto put = [&](char32_t nCode)
    {
        if (bKeep)
            AppendUtf16(text, nCode);
    };
    // Builds one unit from four digits, a multiply by 16 for each: 00E9 goes 0, 0, 14, 233.
    // Setting bit 0x20 folds capital letters to small ones, and the -1 of the end of input fails
    // both ranges.
    auto hex4 = [&]
    {
        char32_t n = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int h = Get();
            if (h >= '0' && h <= '9')
                n = n * 16 + static_cast<char32_t>(h - '0');
            else if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f')
                n = n * 16 + static_cast<char32_t>((h | 0x20) - 'a' + 10);
            else
                Fail(Say("\\u needs four hexadecimal digits", "\\u vuole quattro cifre esadecimali"));
        }
        return n;
    };
    for (;;)
    {
        // Taken before each character, so that an error inside an escape or a UTF-8 sequence can
        // name where it begins. An unclosed text names its opening quote instead, as the end of
        // the file would tell little.
        const TPlace place = m_Place;
        const int c = Get();
        if (c < 0)
            FailAt(start, Say("a text in double quotes is not closed", "testo non chiuso"));
        if (c == '"')
            break;
        if (c < 0x20)
        {
            char szByte[8];
            std::snprintf(szByte, sizeof szByte, "0x%02X", c);
            FailAt(place, m_Options.bItalian
                              ? std::string("carattere di controllo ") + szByte +
                                    " scritto tale e quale in un testo (va scritto come escape)"
                              : "control character " + Printable(c) + " written raw in a text (write it as an escape)");
        }
        if (c == '\\')
        {
            const int e = Get();
            switch (e)
            {
            case '"': put('"'); break;
            case '\\': put('\\'); break;
            case '/': put('/'); break;
            case 'b': put('\b'); break;
            case 'f': put('\f'); break;
            case 'n': put('\n'); break;
            case 'r': put('\r'); break;
            case 't': put('\t'); break;
            // A unit of UTF-16 as written: lone surrogates too, since a dump writes them so.
            case 'u': put(hex4()); break;
            default:
                FailAt(place, Say("unknown escape \\", "sequenza di escape non valida \\") +
                                  std::string(e < 0 ? "" : std::string(1, static_cast<char>(e))));
            }
            continue;
        }
        // UTF-8 sequences are taken whole; a byte that is not part of one is refused where its sequence begins.
        const std::size_t nLength = Utf8SequenceLength(static_cast<unsigned char>(c));
        if (nLength == 0)
            FailAt(place, Say("invalid UTF-8", "testo non in UTF-8"));
        char bytes[4] = {static_cast<char>(c)};
        for (std::size_t i = 1; i < nLength; ++i)
        {
            // Going through Peek and Get lets a sequence run across two buffer fills.
            const int b = Peek();
            if (b < 0 || (b & 0xC0) != 0x80)
                FailAt(place, Say("invalid UTF-8", "testo non in UTF-8"));
            bytes[i] = static_cast<char>(Get());
        }
        char32_t nCode = 0;
        // The loop above checks only the form of the following bytes; the decoder must also accept
        // the sequence at its full length.
        if (DecodeUtf8(std::string_view(bytes, nLength), nCode) != nLength)
            FailAt(place, Say("invalid UTF-8", "testo non in UTF-8"));
        put(nCode);
    }
    return bKeep ? FromUtf16(text) : QString();
}
