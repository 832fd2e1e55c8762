// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyCsv.h"

#include "platform/core/PathText.h"
#include "platform/core/QuotedText.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SystemError.h"
#include "platform/core/Utf8.h"

#include <cerrno>

#include <chrono>
#include <map>

namespace TStudyCsv
{

namespace
{

// Turns study answers into a semicolon-separated sheet and reads such a sheet back, refusing bad
// input with an ECsvError that names the line where possible. On reading, bytes pass through
// TSplitter, which hands over each record as it ends, and TLineReader takes the first record as
// the header and turns the later ones into TStudyLine values, looking statements up in the bank.
// Read feeds a text held in memory, ReadFile a file piece by piece; both call Feed, then the
// splitter's Finish to deliver the last record, then the reader's Finish to take the lines. Write
// puts the columns in the order of this table, while reading finds them by name in whatever order
// the header gives.
constexpr const char* COLUMNS[] = {"quando", "numero",  "impronta", "esatta", "indovinata", "modo",
                                   "quiz",   "secondi", "spunte",   "minuti", "scaduto",    "profilo"};

// Quotes a field only when it holds a separator, a quote or a line end, doubling inner quotes as
// TSplitter expects: a"b;c becomes "a""b;c".
std::string Quoted(const std::string& Field)
{
    if (Field.find_first_of(";\"\r\n") == std::string::npos)
        return Field;
    std::string out = "\"";
    for (const char c : Field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Reads a run of digits of exactly nDigits at Pos.
std::optional<int> Digits(std::string_view Text, std::size_t& Pos, std::size_t nDigits)
{
    // Pos moves only on success, so a failed read leaves the caller where it was.
    if (Pos + nDigits > Text.size())
        return std::nullopt;
    int n = 0;
    for (std::size_t i = 0; i < nDigits; ++i)
    {
        const char c = Text[Pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    Pos += nDigits;
    return n;
}

// Consumes c only when it stands at Pos, so that calls can be joined with || to accept one of
// several characters.
bool Take(std::string_view Text, std::size_t& Pos, char c)
{
    if (Pos < Text.size() && Text[Pos] == c)
    {
        ++Pos;
        return true;
    }
    return false;
}

std::string Trimmed(std::string_view Text)
{
    const auto first = Text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(Text.substr(first, Text.find_last_not_of(" \t") - first + 1));
}

// Reads an unsigned decimal of at most nMax. Signs, inner blanks and empty text give nothing, so
// callers with an optional field must test for empty first to tell absent from malformed.
std::optional<int64_t> Integer(const std::string& Text, int64_t nMax)
{
    // Ten digits hold INT32_MAX (2147483647) and cannot overflow the int64_t sum; the comparison
    // with nMax then refuses the likes of 9999999999.
    if (Text.empty() || Text.size() > 10)
        return std::nullopt;
    int64_t n = 0;
    for (const char c : Text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n <= nMax ? std::optional<int64_t>(n) : std::nullopt;
}

// One record of the sheet, with the line it starts on.
struct TRecord
{
    std::size_t nLine = 0;
    std::vector<std::string> Fields;
};

// Splits bytes into records as they come, a piece at a time, so that only the record being read
// is held: a line longer than MAXLINEBYTES, or with more than MAXFIELDS fields, is refused as soon
// as it is seen. Lines end with LF, CR LF or a CR alone.
class TSplitter
{
public:
    // All parsing state lives in members, so a piece may end anywhere, even between CR and LF or
    // between two doubled quotes. OnRecord gets a reference to a record that is cleared as soon as
    // it returns, and must copy what it keeps.
    template <typename F> void Feed(std::string_view Bytes, F&& OnRecord)
    {
        for (const char c : Bytes)
        {
            // Counts the bytes of the whole record, line ends within quotes included, so an
            // opening quote that is never closed cannot make the field grow without bound.
            if (++m_nBytes > MAXLINEBYTES)
                throw ECsvError("riga " + std::to_string(m_Record.nLine) + ": più lunga di " +
                                std::to_string(MAXLINEBYTES) + " byte: non è un elenco di risposte");
            if (m_bAfterCr)
            {
                m_bAfterCr = false;
                if (c == '\n')
                {
                    // This LF belongs to the CR that already ended the record, so it is taken off
                    // the count of the new one and must not end a second, blank record.
                    --m_nBytes;
                    continue;
                }
            }
            // The previous byte was a quote inside a quoted field. Only this byte tells what it
            // meant: another quote makes the pair one literal quote, anything else shows that the
            // field had closed, and is then handled as unquoted.
            if (m_bQuoteEnd)
            {
                m_bQuoteEnd = false;
                if (c == '"')
                {
                    m_Field += c;
                    continue;
                }
                m_bQuoted = false;
            }
            if (m_bQuoted)
            {
                if (c == '"')
                    m_bQuoteEnd = true;
                else
                {
                    // Keeps line numbers right across quoted line ends: CR LF counts once, at the
                    // CR, and a lone LF or CR counts once too.
                    if (c == '\n' && m_cLast != '\r')
                        ++m_nLine;
                    else if (c == '\r')
                        ++m_nLine;
                    m_Field += c;
                }
                m_cLast = c;
                continue;
            }
            m_cLast = c;
            if (c == '\n' || c == '\r')
            {
                m_bAfterCr = c == '\r';
                End(OnRecord);
                continue;
            }
            // Any byte but a line end makes the record count, so a line of spaces alone is not
            // skipped as blank but reaches the reader as one field.
            m_bBlank = false;
            // A quote opens a quoted field only when nothing but spaces or tabs precede it, and
            // those are dropped. Later in a field it is an ordinary character: 5"a stays as it is.
            if (c == '"' && Trimmed(m_Field).empty())
            {
                m_Field.clear();
                m_bQuoted = true;
            }
            else if (c == ';')
            {
                // This separator ends one field and promises another, so the check counts both:
                // MAXFIELDS fields need MAXFIELDS - 1 separators, and the next one is refused.
                if (m_Record.Fields.size() + 1 >= MAXFIELDS)
                    throw ECsvError("riga " + std::to_string(m_Record.nLine) + ": più di " + std::to_string(MAXFIELDS) +
                                    " campi: non è un elenco di risposte");
                m_Record.Fields.push_back(std::exchange(m_Field, {}));
            }
            else
                m_Field += c;
        }
    }
    // Must be called once after the last Feed: it delivers a last line that has no line end. After
    // a final line end the record is blank and nothing more is delivered.
    template <typename F> void Finish(F&& OnRecord)
    {
        // A quote as the very last byte has no successor to settle its meaning, so it is taken
        // here as the closing one.
        if (m_bQuoteEnd)
            m_bQuoted = false;
        if (m_bQuoted)
            throw ECsvError("riga " + std::to_string(m_Record.nLine) + ": le virgolette aperte non si chiudono");
        End(OnRecord);
    }

private:
    template <typename F> void End(F&& OnRecord)
    {
        ++m_nLine;
        if (!m_bBlank)
        {
            m_Record.Fields.push_back(std::exchange(m_Field, {}));
            OnRecord(m_Record);
        }
        m_Record.Fields.clear();
        m_Field.clear();
        m_Record.nLine = m_nLine;
        m_bBlank = true;
        m_nBytes = 0;
    }

    TRecord m_Record{1, {}};
    std::string m_Field;
    std::size_t m_nLine = 1, m_nBytes = 0;
    bool m_bQuoted = false, m_bQuoteEnd = false, m_bAfterCr = false, m_bBlank = true;
    char m_cLast = 0;
};

// A field as a message quotes it: bounded, control characters and stray bytes escaped.
std::string Echo(const std::string& Field)
{
    const std::string quoted = QuotedInput(Field);
    return "«" + quoted.substr(1, quoted.size() - 2) + "»";
}

// True when Text is UTF-8 without control characters.
bool IsPlainText(std::string_view Text)
{
    for (std::size_t i = 0; i < Text.size();)
    {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(Text.substr(i), c);
        // Refuses undecodable bytes, the controls below 0x20, and DEL with the C1 controls (0x7F
        // to 0x9F).
        if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0))
            return false;
        i += n;
    }
    return true;
}

// Reads the records of a sheet one at a time: the header first, then a line of answers each.
class TLineReader
{
public:
    /// pOnlyProfile: only the lines whose profilo is that name; null reads every line.
    TLineReader(const TStatementLookup& Bank, const std::string* pOnlyProfile)
        : m_Bank(Bank), m_pOnlyProfile(pOnlyProfile)
    {
    }
    void Add(const TRecord& Record)
    {
        if (!m_bHeader)
        {
            Header(Record);
            if (m_pOnlyProfile && !m_Columns.count("profilo"))
                throw ECsvError("riga " + std::to_string(Record.nLine) + ": manca la colonna «profilo»");
            return;
        }
        // The size is tested before the field is indexed. A record with the wrong number of fields
        // is not filtered out but goes on to Line, which refuses it; a well-formed record of
        // another profile is skipped with its other fields unchecked.
        if (m_pOnlyProfile && Record.Fields.size() == m_nColumns &&
            Trimmed(Record.Fields[m_Columns.at("profilo")]) != Trimmed(*m_pOnlyProfile))
            return;
        m_Lines.push_back(Line(Record));
    }
    // Moves the lines out, so it is to be called once. A sheet with no record at all, or blank
    // lines only, fails here for want of a header.
    std::vector<TStudyLine> Finish()
    {
        if (!m_bHeader)
            throw ECsvError("riga 1: manca la riga d'intestazione con i nomi delle colonne");
        return std::move(m_Lines);
    }

private:
    void Header(const TRecord& Record);
    TStudyLine Line(const TRecord& Record) const;

    // The bank and the profile name are held by reference and pointer, so both must outlive the
    // reader.
    const TStatementLookup& m_Bank;
    const std::string* m_pOnlyProfile;
    bool m_bHeader = false;
    // The number of fields in the header, unnamed ones included; every line that is read must have
    // as many.
    std::size_t m_nColumns = 0;
    std::map<std::string, std::size_t> m_Columns;
    std::vector<TStudyLine> m_Lines;
};

} // namespace

std::string IsoTime(int64_t nMs)
{
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(nMs)};
    // Rounds down rather than towards zero, so the time within the day is never negative: -1 gives
    // 1969-12-31T23:59:59.999Z.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

// Accepts a date and a time with a zone, seconds and their fraction being optional:
// 2026-12-17T21:59Z is read, the same without Z is not. The fields are read first and most ranges
// checked together at the end.
std::optional<int64_t> ParseIsoTime(std::string_view Text)
{
    using namespace std::chrono;
    std::size_t pos = 0;
    const auto y = Digits(Text, pos, 4);
    if (!y || !Take(Text, pos, '-'))
        return std::nullopt;
    const auto mo = Digits(Text, pos, 2);
    if (!mo || !Take(Text, pos, '-'))
        return std::nullopt;
    const auto d = Digits(Text, pos, 2);
    if (!d || !(Take(Text, pos, 'T') || Take(Text, pos, 't') || Take(Text, pos, ' ')))
        return std::nullopt;
    const auto h = Digits(Text, pos, 2);
    if (!h || !Take(Text, pos, ':'))
        return std::nullopt;
    const auto mi = Digits(Text, pos, 2);
    int nSeconds = 0, nMs = 0;
    if (mi && Take(Text, pos, ':'))
    {
        const auto s = Digits(Text, pos, 2);
        if (!s)
            return std::nullopt;
        nSeconds = *s;
        if (Take(Text, pos, '.') || Take(Text, pos, ','))
        {
            // Milliseconds; finer digits are dropped.
            std::size_t nDigits = 0;
            // Every digit is consumed but only three are kept, and the loop after pads a short
            // fraction with zeros: .5 gives 500 and .0427 gives 42.
            for (; pos < Text.size() && Text[pos] >= '0' && Text[pos] <= '9'; ++pos, ++nDigits)
                if (nDigits < 3)
                    nMs = nMs * 10 + (Text[pos] - '0');
            if (nDigits == 0)
                return std::nullopt;
            for (; nDigits < 3; ++nDigits)
                nMs *= 10;
        }
    }
    // A missing minute is caught only here, since the test for seconds above simply passes it by.
    if (!mi)
        return std::nullopt;
    int nOffsetMinutes = 0;
    if (!(Take(Text, pos, 'Z') || Take(Text, pos, 'z')))
    {
        const bool bPlus = Take(Text, pos, '+');
        if (!bPlus && !Take(Text, pos, '-'))
            return std::nullopt;
        const auto oh = Digits(Text, pos, 2);
        if (!oh)
            return std::nullopt;
        // The colon is optional and so are the offset's minutes: +01:30, +0130 and +01 are all
        // read.
        Take(Text, pos, ':');
        const auto om = pos < Text.size() ? Digits(Text, pos, 2) : std::optional<int>(0);
        if (!om || *oh > 23 || *om > 59)
            return std::nullopt;
        nOffsetMinutes = (bPlus ? 1 : -1) * (*oh * 60 + *om);
    }
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    // A leap second (23:59:60 UTC, another minute in another zone) is the last moment of its
    // minute: the clock never counts it.
    if (nSeconds == 60)
    {
        nSeconds = 59;
        nMs = 999;
    }
    // Leftover text is refused, and so are impossible dates such as 30 February, hour 24 and
    // seconds above 60.
    if (pos != Text.size() || !date.ok() || *h > 23 || *mi > 59 || nSeconds > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC, and the duration arithmetic carries any overflow into
    // hours and days: 00:10 at +01:30 has 10 - 90 = -80 minutes, which is 22:50 of the day before.
    const auto time =
        sys_days(date) + hours(*h) + minutes(*mi - nOffsetMinutes) + seconds(nSeconds) + milliseconds(nMs);
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// Writes the header even when there are no lines. The topic is not written; Line takes it from the
// bank again on reading.
void Write(const std::vector<TStudyLine>& Lines, std::ostream& Out, const std::string& Profile)
{
    const std::string profile = Quoted(Profile);
    for (std::size_t i = 0; i < std::size(COLUMNS); ++i)
        Out << (i ? ";" : "") << COLUMNS[i];
    Out << '\n';
    for (const TStudyLine& line : Lines)
    {
        const TStudyAnswer& a = line.Answer;
        // The fields must stay in the order of COLUMNS. An absent optional value is written as an
        // empty field, which Line reads back as absent and so keeps apart from 0.
        Out << IsoTime(a.nWhenMs) << ';' << a.nNumber << ';' << TRecordKey::Hex(a.Fingerprint) << ';'
            << (a.bRight ? 1 : 0) << ';' << (a.bGuessed ? 1 : 0) << ';' << StudyModeName(a.Mode) << ';'
            << Quoted(line.QuizKey) << ';' << (a.nSeconds ? std::to_string(*a.nSeconds) : std::string()) << ';'
            << (a.nTicks ? std::to_string(*a.nTicks) : std::string()) << ';'
            << (line.nQuizMinutes ? std::to_string(*line.nQuizMinutes) : std::string()) << ';'
            << (line.bQuizTimedOut ? 1 : 0) << ';' << profile << '\n';
    }
}

// Maps each column name to its position. Unnamed columns count towards the width but cannot be
// looked up, and unknown names are accepted and never read; a repeated name is refused, as it
// would leave two candidates for one value.
void TLineReader::Header(const TRecord& Record)
{
    m_bHeader = true;
    m_nColumns = Record.Fields.size();
    for (std::size_t i = 0; i < Record.Fields.size(); ++i)
    {
        const std::string name = Trimmed(Record.Fields[i]);
        if (!name.empty() && !m_Columns.emplace(name, i).second)
            throw ECsvError("riga " + std::to_string(Record.nLine) + ": la colonna " + Echo(name) +
                            " compare due volte");
    }
    for (const char* szRequired : {"quando", "esatta", "modo", "quiz"})
        if (!m_Columns.count(szRequired))
            throw ECsvError("riga " + std::to_string(Record.nLine) + ": manca la colonna «" + szRequired + "»");
    if (!m_Columns.count("numero") && !m_Columns.count("impronta"))
        throw ECsvError("riga " + std::to_string(Record.nLine) + ": manca la colonna «numero» o «impronta»");
}

// Checks one record and builds its answer, throwing at the first fault with the line, the column
// and the offending text.
TStudyLine TLineReader::Line(const TRecord& record) const
{
    const TStatementLookup& Bank = m_Bank;
    const auto& columns = m_Columns;
    const std::string where = "riga " + std::to_string(record.nLine) + ": ";
    // Must come before any call of field, which indexes the record by the header's positions
    // without a check of its own.
    if (record.Fields.size() != m_nColumns)
        throw ECsvError(where + std::to_string(record.Fields.size()) + " campi invece di " +
                        std::to_string(m_nColumns));
    const auto field = [&](const char* szName)
    {
        const auto it = columns.find(szName);
        // A column the header lacks reads as empty, so optional columns and optional values take
        // the same path.
        return it == columns.end() ? std::string() : Trimmed(record.Fields[it->second]);
    };
    const auto fault = [&](const char* szName, const std::string& What)
    { return ECsvError(where + "«" + szName + "» " + What + ": " + Echo(field(szName))); };
    const auto flag = [&](const char* szName, bool bOptional)
    {
        const std::string text = field(szName);
        // An empty optional flag passes the test and then yields false.
        if (text == "1" || text == "0" || (bOptional && text.empty()))
            return text == "1";
        throw fault(szName, bOptional ? "è 1, 0 o vuoto" : "è 1 o 0");
    };
    TStudyLine line;
    TStudyAnswer& answer = line.Answer;
    const auto when = ParseIsoTime(field("quando"));
    if (!when)
        throw fault("quando", "non è una data e ora ISO 8601 con fuso (come 2026-12-17T21:59:59Z)");
    if (*when < TStudyHistory::EARLIEST_MS || *when > TStudyHistory::LATEST_MS)
        throw fault("quando", "è prima del 1970: nessun orologio l'ha data");
    answer.nWhenMs = *when;
    const std::string number = field("numero"), fingerprint = field("impronta");
    const auto nNumber = Integer(number, INT32_MAX);
    // A malformed number is refused even when a fingerprint is given and would be enough to
    // identify the statement.
    if (!number.empty() && !nNumber)
        throw fault("numero", "non è un numero");
    const TStatementInfo* pInfo = nullptr;
    if (!fingerprint.empty())
    {
        const auto key = TRecordKey::FromHex(fingerprint);
        if (!key)
            throw fault("impronta", "non è un'impronta (32 cifre esadecimali)");
        answer.Fingerprint = *key;
        // The fingerprint wins over the number, but where the number names a statement of the
        // same content (a bank may hold the same statement twice) that one is kept. A statement
        // this bank does not hold keeps its history all the same.
        if (nNumber)
            if (const TStatementInfo* pNumbered = Bank.ByNumber(static_cast<int32_t>(*nNumber));
                pNumbered && pNumbered->Fingerprint == *key)
                pInfo = pNumbered;
        if (!pInfo)
            pInfo = Bank.ByFingerprint(*key);
        // The bank's number replaces the sheet's: if the sheet says 12 and the fingerprint is
        // found only at 40, the answer gets 40. For a statement the bank lacks, the sheet's number
        // is kept, or 0 without one.
        answer.nNumber = pInfo ? pInfo->nNumber : static_cast<int32_t>(nNumber.value_or(0));
    }
    else
    {
        if (!nNumber)
            throw ECsvError(where + "manca il numero o l'impronta della domanda");
        pInfo = Bank.ByNumber(static_cast<int32_t>(*nNumber));
        if (!pInfo)
            throw fault("numero", "non è nel database indicato");
        answer.Fingerprint = pInfo->Fingerprint;
        answer.nNumber = pInfo->nNumber;
    }
    // Without a match in the bank the topic keeps its default value.
    if (pInfo)
        answer.Topic = pInfo->Topic;
    answer.bRight = flag("esatta", false);
    answer.bGuessed = flag("indovinata", true);
    const auto mode = StudyModeFromName(field("modo"));
    if (!mode)
        throw fault("modo", "è esame, simulazione, argomento, errori, indice o ripasso");
    answer.Mode = *mode;
    line.QuizKey = field("quiz");
    if (line.QuizKey.empty())
        throw ECsvError(where + "«quiz» è vuoto");
    if (line.QuizKey.size() > MAXQUIZKEYBYTES)
        throw fault("quiz", "è più lungo di " + std::to_string(MAXQUIZKEYBYTES) + " byte");
    if (!IsPlainText(line.QuizKey))
        throw fault("quiz", "contiene caratteri di controllo o byte che non sono UTF-8");
    if (const std::string seconds = field("secondi"); !seconds.empty())
    {
        const auto n = Integer(seconds, INT32_MAX);
        if (!n)
            throw fault("secondi", "non è un numero intero di secondi");
        answer.nSeconds = static_cast<int32_t>(*n);
    }
    if (const std::string ticks = field("spunte"); !ticks.empty())
    {
        // A bit mask of the ticked answers, the first being bit 0: the first and third ticked give
        // 1 + 4 = 5. The highest value allowed has DBANSWERS bits set, and must fit the uint8_t it
        // is stored in.
        const auto n = Integer(ticks, (1 << DBANSWERS) - 1);
        if (!n)
            throw fault("spunte", "non è la somma di 1, 2, 4, 8, 16 per la prima, la seconda … risposta segnata");
        answer.nTicks = static_cast<uint8_t>(*n);
    }
    if (const std::string minutes = field("minuti"); !minutes.empty())
    {
        // At most a whole day, 1440 minutes.
        const auto n = Integer(minutes, 24 * 60);
        if (!n)
            throw fault("minuti", "non è un numero intero di minuti");
        line.nQuizMinutes = static_cast<int32_t>(*n);
    }
    line.bQuizTimedOut = flag("scaduto", true);
    return line;
}

std::vector<TStudyLine> Read(std::string_view Text, const TStatementLookup& Bank, const std::string* pOnlyProfile)
{
    // A UTF-8 byte order mark would otherwise stick to the first header name, and that column
    // would not be found.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    TSplitter splitter;
    TLineReader reader(Bank, pOnlyProfile);
    const auto add = [&](const TRecord& Record) { reader.Add(Record); };
    splitter.Feed(Text, add);
    splitter.Finish(add);
    return reader.Finish();
}

std::vector<TStudyLine> ReadFile(const std::filesystem::path& Path, const TStatementLookup& Bank, bool bItalian,
                                 const std::string* pOnlyProfile)
{
    // Every error leaving this function starts with the escaped path, added here.
    const auto fail = [&](const std::string& What) { return ECsvError(EscapedText(PathText(Path)) + ": " + What); };
    const auto system = [&](int nErrno) { return bItalian ? SystemErrorItalian(nErrno) : SystemErrorText(nErrno); };
    TRegularFile file = OpenRegularFile(Path);
    if (file.Fault == TFileFault::NotRegular)
        throw fail(bItalian ? "non è un file regolare" : "not a regular file");
    if (file.Fault != TFileFault::None)
        throw fail(system(file.nErrno));
    // Refuses an oversized file before reading; the running total in the loop checks again, since
    // the size may change while the file is read.
    if (file.nSize > MAXSHEETBYTES)
        throw fail("il file è troppo grande per un elenco di risposte");
    try
    {
        TSplitter splitter;
        TLineReader reader(Bank, pOnlyProfile);
        const auto add = [&](const TRecord& Record) { reader.Add(Record); };
        std::string piece(std::size_t(1) << 20, '\0');
        bool bFirst = true;
        uint64_t nRead = 0;
        for (;;)
        {
            const std::size_t n = ReadBytes(file.pFile.get(), piece.data(), piece.size());
            // A short read means either the end or an error, and only ferror tells them apart.
            // Without this test a failed read would pass for a complete, shorter sheet.
            if (n < piece.size() && std::ferror(file.pFile.get()))
                throw fail(system(errno));
            nRead += n;
            if (nRead > MAXSHEETBYTES)
                throw fail("il file è troppo grande per un elenco di risposte");
            std::string_view bytes(piece.data(), n);
            // The mark can stand only at the start of the file, so later pieces are left
            // untouched.
            if (bFirst && bytes.substr(0, 3) == "\xEF\xBB\xBF")
                bytes.remove_prefix(3);
            bFirst = false;
            splitter.Feed(bytes, add);
            // A file whose size is an exact multiple of the piece ends with one more read of zero
            // bytes, which is harmless to Feed.
            if (n < piece.size())
                break;
        }
        splitter.Finish(add);
        return reader.Finish();
    }
    catch (const ECsvError& e)
    {
        // Errors made by fail inside the try block already carry the path and are passed on as
        // they are; those from the splitter and the reader start with the line and get the path
        // here.
        if (e.Message().rfind(EscapedText(PathText(Path)) + ": ", 0) == 0)
            throw;
        throw fail(e.Message());
    }
}

} // namespace TStudyCsv
