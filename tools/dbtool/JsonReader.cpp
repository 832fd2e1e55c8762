// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonReader.h"

#include "JsonText.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// Reads JSON from an open FILE as a stream, so that a caller can walk a large document without
// holding it whole. The caller opens containers with BeginObject or BeginArray, calls NextMember
// or NextElement until it returns false, and takes each value with ReadValue, SkipValue or a
// further Begin. Bytes come through one buffer with a single byte of lookahead: Peek looks, and
// Get consumes and keeps the place that messages report. Syntax errors leave as an Exception, and
// the grammar is stricter than JSON's: duplicate keys, fractions and exponents are refused.
constexpr std::size_t BUFFERBYTES = 64 * 1024;
// Deeper nesting than any bank needs; a hostile file must not exhaust the stack.
constexpr int MAXDEPTH = 64;

// The view borrows the QString's storage, so the string must outlive it.
std::u16string_view View(const QString& Text)
{
    return {reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size())};
}

// A space falls outside the quoted range and shows as "byte 0x20", since a quoted blank would be
// hard to read in a message.
std::string Printable(int c)
{
    if (c < 0)
        return "the end of the file";
    char szText[16];
    if (c >= 0x21 && c < 0x7F)
        std::snprintf(szText, sizeof szText, "'%c'", c);
    else
        std::snprintf(szText, sizeof szText, "byte 0x%02X", c);
    return szText;
}

} // namespace

TJsonReader::TJsonReader(std::FILE* pFile, std::string FileName)
    : m_pFile(pFile), m_FileName(std::move(FileName)), m_Buffer(BUFFERBYTES)
{
}

void TJsonReader::Rewind()
{
    // rewind would hide a failure, and the second pass would then read from the end.
    int nResult = 0;
    do
        nResult = fseeko(m_pFile, 0, SEEK_SET);
    while (nResult != 0 && errno == EINTR);
    if (nResult != 0)
        throw Exception(m_FileName + ": cannot read: " + SystemErrorText(errno));
    // Fill takes an empty read with the error flag set for a failure, so a flag left by the first
    // pass would turn the real end of the file into an error.
    std::clearerr(m_pFile);
    // Equal positions mean an empty buffer: the next Peek refills from the start instead of
    // serving bytes of the earlier pass.
    m_nPos = m_nEnd = 0;
    m_bEnd = false;
    m_Place = TPlace();
    m_Levels.clear();
}

// Overwrites the whole buffer, so it may run only once all its bytes are consumed, as Peek makes
// sure.
void TJsonReader::Fill()
{
    // Cleared first so that an older error is not blamed for this read; if the read fails without
    // setting errno, EIO is reported.
    errno = 0;
    m_nEnd = ReadBytes(m_pFile, m_Buffer.data(), m_Buffer.size());
    m_nPos = 0;
    if (m_nEnd == 0)
    {
        if (std::ferror(m_pFile))
            throw Exception(m_FileName + ": cannot read: " + SystemErrorText(errno ? errno : EIO));
        // Remembered so that Peek does not read again after the end.
        m_bEnd = true;
    }
}

// Gives 0 to 255, or -1 at the end. The unsigned cast keeps byte 0xFF apart from -1.
int TJsonReader::Peek()
{
    if (m_nPos == m_nEnd && !m_bEnd)
        Fill();
    return m_nPos < m_nEnd ? static_cast<unsigned char>(m_Buffer[m_nPos]) : -1;
}

// All consumption goes through here, or the reported place would drift. Columns count characters,
// not bytes: "è" (C3 A8) moves the offset by 2 and the column by 1, because continuation bytes are
// left out.
int TJsonReader::Get()
{
    const int c = Peek();
    if (c < 0)
        return c;
    ++m_nPos;
    ++m_Place.nOffset;
    if (c == '\n')
    {
        ++m_Place.nLine;
        m_Place.nColumn = 1;
    }
    else if ((c & 0xC0) != 0x80)
        ++m_Place.nColumn;
    return c;
}

void TJsonReader::FailAt(const TPlace& Place, const std::string& What) const
{
    throw Exception(m_FileName + ": invalid JSON at offset " + std::to_string(Place.nOffset) + " (line " +
                    std::to_string(Place.nLine) + ", column " + std::to_string(Place.nColumn) + "): " + What);
}

// Blames the next unread byte, which is why callers Peek at a wrong byte instead of consuming it
// first.
void TJsonReader::Fail(const std::string& What) const
{
    FailAt(m_Place, What);
}

void TJsonReader::Unexpected()
{
    Fail("unexpected " + Printable(Peek()));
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
        Fail(std::string("expected '") + c + "', found " + Printable(Peek()));
    Get();
}

int TJsonReader::PeekValue()
{
    SkipSpace();
    // A byte order mark may open the file; it is no part of the text.
    if (m_Place.nOffset == 0 && Peek() == 0xEF)
    {
        Get();
        if (Get() != 0xBB || Get() != 0xBF)
            Fail("invalid UTF-8");
        // Places count from after the mark, so the same text gives the same messages with or
        // without it.
        m_Place = TPlace();
        SkipSpace();
    }
    return Peek();
}

void TJsonReader::BeginObject()
{
    if (PeekValue() != '{')
        Fail("expected an object, found " + Printable(Peek()));
    Get();
    // The new level holds the keys seen so far and whether a comma is due; NextItem removes it at
    // the closing bracket.
    m_Levels.push_back(TLevel());
}

void TJsonReader::BeginArray()
{
    if (PeekValue() != '[')
        Fail("expected an array, found " + Printable(Peek()));
    Get();
    m_Levels.push_back(TLevel());
}

QString TJsonReader::Key(std::set<QString>& Keys)
{
    SkipSpace();
    const TPlace place = m_Place;
    if (Peek() != '"')
        Fail("expected a key in double quotes, found " + Printable(Peek()));
    QString key = String(true);
    // The last of two values would win without a word: an edit that went to the wrong copy.
    if (!Keys.insert(key).second)
        FailAt(place, "duplicated key " + JsonQuote(View(key)));
    Expect(':');
    return key;
}

// Needs an open level, with the previous item's value already consumed. For [1,2] the first call
// wants no comma, the second consumes one, and the third meets the bracket, drops the level and
// returns false. In [1,] the second call returns true, and reading the value then fails at the
// bracket.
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
    if (!level.bFirst)
        Expect(',');
    level.bFirst = false;
    return true;
}

bool TJsonReader::NextMember(QString& Key)
{
    if (!NextItem('}'))
        return false;
    Key = this->Key(m_Levels.back().Keys);
    return true;
}

bool TJsonReader::NextElement()
{
    return NextItem(']');
}

QJsonValue TJsonReader::ReadValue()
{
    // Depth starts at the levels already open, so streamed and recursive nesting share one limit:
    // with 2 open, a value may nest 62 containers more.
    return Value(true, static_cast<int>(m_Levels.size()));
}

// Runs the same parser as ReadValue, so a skipped value is checked just as strictly; only its
// contents are not kept.
void TJsonReader::SkipValue()
{
    Value(false, static_cast<int>(m_Levels.size()));
}

void TJsonReader::End()
{
    SkipSpace();
    if (Peek() >= 0)
        Fail("unexpected " + Printable(Peek()) + " after the end of the document");
}

QJsonValue TJsonReader::Value(bool bKeep, int nDepth)
{
    const int c = PeekValue();
    if (c == '{' || c == '[')
    {
        // Depth counts the containers around this one: starting from none, the 64th nested
        // container passes and the 65th is refused.
        if (nDepth >= MAXDEPTH)
            Fail("nested more than " + std::to_string(MAXDEPTH) + " levels deep");
        Get();
        const char close = c == '{' ? '}' : ']';
        QJsonObject object;
        QJsonArray array;
        // One set for each object, so a nested object may reuse its parent's keys.
        std::set<QString> keys;
        SkipSpace();
        // Only here may a container close without an item; after a comma the loop demands another,
        // so a trailing comma fails.
        if (Peek() == close)
        {
            Get();
            return c == '{' ? QJsonValue(object) : QJsonValue(array);
        }
        for (;;)
        {
            if (c == '{')
            {
                const QString key = Key(keys);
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
                Fail(std::string("expected ',' or '") + close + "', found " + Printable(Peek()));
            Get();
        }
        return c == '{' ? QJsonValue(object) : QJsonValue(array);
    }
    // The unkept text is still read to its closing quote and checked.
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
        Fail("the file ends where a value should be");
    Fail("expected a value, found " + Printable(c));
}

void TJsonReader::Word(const char* szWord)
{
    // Taken before the first letter, so a misspelt word is reported at its start.
    const TPlace place = m_Place;
    for (const char* p = szWord; *p; ++p)
        if (Get() != static_cast<unsigned char>(*p))
            FailAt(place, std::string("expected '") + szWord + "'");
}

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
        FailAt(place, "a number needs digits");
    // A lone 0 or -0 passes; 007 has three digits after a leading zero and fails.
    if (bZero && nDigits > 1)
        FailAt(place, "a number may not begin with 0");
    // A fraction or exponent is still read to its end, so the refusal can quote the whole literal;
    // 1e3 is refused although its value is whole.
    bool bInteger = true;
    if (Peek() == '.')
    {
        literal += static_cast<char>(Get());
        if (digits() == 0)
            FailAt(place, "a number needs digits after its decimal point");
        bInteger = false;
    }
    if (Peek() == 'e' || Peek() == 'E')
    {
        literal += static_cast<char>(Get());
        if (Peek() == '+' || Peek() == '-')
            literal += static_cast<char>(Get());
        if (digits() == 0)
            FailAt(place, "a number needs digits in its exponent");
        bInteger = false;
    }
    // Every number of a bank is a whole number; another form is a slip to be shown, not rounded.
    if (!bInteger)
        FailAt(place, literal + " is not a whole number written as an integer literal");
    // Only digits and a possible minus sign are left here, so the locale's decimal point cannot
    // affect strtod.
    return std::strtod(literal.c_str(), nullptr);
}

// The caller must have seen the opening quote with Peek, since it is consumed unchecked.
QString TJsonReader::String(bool bKeep)
{
    const TPlace start = m_Place;
    Get(); // the opening quote
    std::u16string text;
    auto put = [&](uint32_t nCode)
    {
        if (!bKeep)
            return;
        // Characters past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (nCode >= 0x10000)
        {
            text += static_cast<char16_t>(0xD800 + ((nCode - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((nCode - 0x10000) & 0x3FF));
        }
        else
            text += static_cast<char16_t>(nCode);
    };
    auto hex4 = [&]
    {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int h = Get();
            // Setting bit 0x20 folds capitals to small letters, and the end of the file stays -1
            // and fails.
            if (h >= '0' && h <= '9')
                n = n * 16 + static_cast<uint32_t>(h - '0');
            else if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f')
                n = n * 16 + static_cast<uint32_t>((h | 0x20) - 'a' + 10);
            else
                Fail("\\u needs four hexadecimal digits");
        }
        return n;
    };
    for (;;)
    {
        const TPlace place = m_Place;
        const int c = Get();
        // Reported at the opening quote, as the end of the file would not show which text was left
        // open.
        if (c < 0)
            FailAt(start, "a text in double quotes is not closed");
        if (c == '"')
            break;
        if (c < 0x20)
            FailAt(place, "control character " + Printable(c) + " written raw in a text (write it as an escape)");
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
                FailAt(place, "unknown escape \\" + std::string(e < 0 ? "" : std::string(1, static_cast<char>(e))));
            }
            continue;
        }
        if (c < 0x80)
        {
            put(static_cast<uint32_t>(c));
            continue;
        }
        // UTF-8: the shortest form only, no surrogates, nothing past U+10FFFF.
        int nMore = 0;
        // nMin is the smallest code that needs this length; a smaller result means an overlong
        // form.
        uint32_t nCode = 0, nMin = 0;
        if ((c & 0xE0) == 0xC0)
            nMore = 1, nCode = static_cast<uint32_t>(c & 0x1F), nMin = 0x80;
        else if ((c & 0xF0) == 0xE0)
            nMore = 2, nCode = static_cast<uint32_t>(c & 0x0F), nMin = 0x800;
        else if ((c & 0xF8) == 0xF0)
            nMore = 3, nCode = static_cast<uint32_t>(c & 0x07), nMin = 0x10000;
        else
            FailAt(place, "invalid UTF-8");
        for (int i = 0; i < nMore; ++i)
        {
            const int b = Peek();
            if (b < 0 || (b & 0xC0) != 0x80)
                FailAt(place, "invalid UTF-8");
            Get();
            // Each continuation byte adds six bits: C8 98 gives 8, then 8 * 64 + 0x18 = 0x218,
            // "Ș".
            nCode = (nCode << 6) | static_cast<uint32_t>(b & 0x3F);
        }
        // C0 AF decodes to 0x2F, below 0x80, and is refused; F4 90 80 80 gives 0x110000, past the
        // last code point.
        if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode < 0xE000))
            FailAt(place, "invalid UTF-8");
        put(nCode);
    }
    return bKeep ? QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())) : QString();
}
