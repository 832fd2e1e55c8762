// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStudyCsv.h"

#include <chrono>
#include <map>

namespace TStudyCsv
{

namespace
{

constexpr const char* COLUMNS[] = {"quando", "numero", "impronta", "esatta", "indovinata",
                                   "modo",   "quiz",   "secondi",  "profilo"};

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

std::optional<int64_t> Integer(const std::string& Text, int64_t nMax)
{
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

std::vector<TRecord> Split(std::string_view Text)
{
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    std::vector<TRecord> records;
    std::size_t nLine = 1, i = 0;
    while (i < Text.size())
    {
        TRecord record{nLine, {}};
        std::string field;
        bool bQuoted = false, bBlank = true;
        for (; i < Text.size(); ++i)
        {
            const char c = Text[i];
            if (bQuoted)
            {
                if (c == '"' && i + 1 < Text.size() && Text[i + 1] == '"')
                    field += Text[++i];
                else if (c == '"')
                    bQuoted = false;
                else
                {
                    nLine += c == '\n' ? 1 : 0;
                    field += c;
                }
                continue;
            }
            if (c == '\n')
                break;
            if (c == '\r')
                continue;
            bBlank = false;
            if (c == '"' && Trimmed(field).empty())
            {
                field.clear();
                bQuoted = true;
            }
            else if (c == ';')
                record.Fields.push_back(std::exchange(field, {}));
            else
                field += c;
        }
        if (bQuoted)
            throw ECsvError("riga " + std::to_string(record.nLine) + ": le virgolette aperte non si chiudono");
        ++i;
        ++nLine;
        if (bBlank)
            continue;
        record.Fields.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

std::string IsoTime(int64_t nMs)
{
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(nMs)};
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
            for (; pos < Text.size() && Text[pos] >= '0' && Text[pos] <= '9'; ++pos, ++nDigits)
                if (nDigits < 3)
                    nMs = nMs * 10 + (Text[pos] - '0');
            if (nDigits == 0)
                return std::nullopt;
            for (; nDigits < 3; ++nDigits)
                nMs *= 10;
        }
    }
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
        Take(Text, pos, ':');
        const auto om = pos < Text.size() ? Digits(Text, pos, 2) : std::optional<int>(0);
        if (!om || *oh > 23 || *om > 59)
            return std::nullopt;
        nOffsetMinutes = (bPlus ? 1 : -1) * (*oh * 60 + *om);
    }
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    if (pos != Text.size() || !date.ok() || *h > 23 || *mi > 59 || nSeconds > 59)
        return std::nullopt;
    const auto time =
        sys_days(date) + hours(*h) + minutes(*mi - nOffsetMinutes) + seconds(nSeconds) + milliseconds(nMs);
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

void Write(const std::vector<TStudyLine>& Lines, std::ostream& Out, const std::string& Profile)
{
    const std::string profile = Quoted(Profile);
    for (std::size_t i = 0; i < std::size(COLUMNS); ++i)
        Out << (i ? ";" : "") << COLUMNS[i];
    Out << '\n';
    for (const TStudyLine& line : Lines)
    {
        const TStudyAnswer& a = line.Answer;
        Out << IsoTime(a.nWhenMs) << ';' << a.nNumber << ';' << TRecordKey::Hex(a.Fingerprint) << ';'
            << (a.bRight ? 1 : 0) << ';' << (a.bGuessed ? 1 : 0) << ';' << StudyModeName(a.Mode) << ';'
            << Quoted(line.QuizKey) << ';' << (a.nSeconds ? std::to_string(*a.nSeconds) : std::string()) << ';'
            << profile << '\n';
    }
}

std::vector<TStudyLine> Read(std::string_view Text, const TStatementLookup& Bank, const std::string* pOnlyProfile)
{
    const std::vector<TRecord> records = Split(Text);
    if (records.empty())
        throw ECsvError("riga 1: manca la riga d'intestazione con i nomi delle colonne");
    std::map<std::string, std::size_t> columns;
    for (std::size_t i = 0; i < records[0].Fields.size(); ++i)
    {
        const std::string name = Trimmed(records[0].Fields[i]);
        if (!name.empty() && !columns.emplace(name, i).second)
            throw ECsvError("riga " + std::to_string(records[0].nLine) + ": la colonna «" + name +
                            "» compare due volte");
    }
    for (const char* szRequired : {"quando", "esatta", "modo", "quiz"})
        if (!columns.count(szRequired))
            throw ECsvError("riga " + std::to_string(records[0].nLine) + ": manca la colonna «" + szRequired + "»");
    if (!columns.count("numero") && !columns.count("impronta"))
        throw ECsvError("riga " + std::to_string(records[0].nLine) + ": manca la colonna «numero» o «impronta»");
    if (pOnlyProfile && !columns.count("profilo"))
        throw ECsvError("riga " + std::to_string(records[0].nLine) + ": manca la colonna «profilo»");

    std::vector<TStudyLine> lines;
    for (std::size_t r = 1; r < records.size(); ++r)
    {
        const TRecord& record = records[r];
        const std::string where = "riga " + std::to_string(record.nLine) + ": ";
        if (record.Fields.size() != records[0].Fields.size())
            throw ECsvError(where + std::to_string(record.Fields.size()) + " campi invece di " +
                            std::to_string(records[0].Fields.size()));
        const auto field = [&](const char* szName)
        {
            const auto it = columns.find(szName);
            return it == columns.end() ? std::string() : Trimmed(record.Fields[it->second]);
        };
        const auto fault = [&](const char* szName, const std::string& What)
        { return ECsvError(where + "«" + szName + "» " + What + ": «" + field(szName) + "»"); };
        const auto flag = [&](const char* szName, bool bOptional)
        {
            const std::string text = field(szName);
            if (text == "1" || text == "0" || (bOptional && text.empty()))
                return text == "1";
            throw fault(szName, bOptional ? "è 1, 0 o vuoto" : "è 1 o 0");
        };

        if (pOnlyProfile && field("profilo") != Trimmed(*pOnlyProfile))
            continue;
        TStudyLine line;
        TStudyAnswer& answer = line.Answer;
        const auto when = ParseIsoTime(field("quando"));
        if (!when)
            throw fault("quando", "non è una data e ora ISO 8601 con fuso (come 2026-12-17T21:59:59Z)");
        answer.nWhenMs = *when;
        const std::string number = field("numero"), fingerprint = field("impronta");
        const auto nNumber = Integer(number, INT32_MAX);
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
        if (const std::string seconds = field("secondi"); !seconds.empty())
        {
            const auto n = Integer(seconds, INT32_MAX);
            if (!n)
                throw fault("secondi", "non è un numero intero di secondi");
            answer.nSeconds = static_cast<int32_t>(*n);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace TStudyCsv
