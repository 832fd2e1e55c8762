// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDataBanker.h"

#include "TBankFile2.h"
#include "TDbFileReader.h"
#include "Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PathText.h"
#include "platform/core/SystemError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TDataBanker* DataBanker = nullptr;

namespace
{

constexpr char UNMAPPEDSEARCHBYTE = '\x81';
constexpr int SEARCHFIELDS = 4; // the question and answers 1-3

const char* const FILECHANGED = "il file \u00E8 cambiato durante la lettura";

std::string FileErrorText(const std::filesystem::path& FileName, const std::string& Reason)
{
    return "Impossibile leggere il file \"" + PathText(FileName) + "\": " + Reason;
}

std::string FileErrorText(const std::filesystem::path& FileName, int nErrno)
{
    return FileErrorText(FileName, SystemErrorItalian(nErrno));
}

// The first occurrence of Key (nKey >= 1 bytes) in [p, pEnd), or null. Sixteen starting places
// at a time, a place being a candidate only when the key's first two bytes and its last byte
// match there (the first byte alone, or first and last, are often common letters); the rare
// candidates are compared in full. The standard library's search takes the tail and short keys.
const char* FindKey(const char* p, const char* pEnd, const char* Key, std::size_t nKey)
{
#if defined(__SSE2__)
    if (nKey >= 3)
    {
        const __m128i first = _mm_set1_epi8(Key[0]);
        const __m128i second = _mm_set1_epi8(Key[1]);
        const __m128i last = _mm_set1_epi8(Key[nKey - 1]);
        for (; pEnd - p >= static_cast<std::ptrdiff_t>(nKey + 15); p += 16)
        {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + nKey - 1));
            const __m128i match = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second)),
                                                _mm_cmpeq_epi8(c, last));
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(match)); mask != 0; mask &= mask - 1)
            {
                const char* pAt = p + std::countr_zero(mask);
                if (std::memcmp(pAt + 2, Key + 2, nKey - 3) == 0)
                    return pAt;
            }
        }
    }
#endif
    const std::string_view rest(p, static_cast<std::size_t>(pEnd - p));
    const std::size_t nAt = rest.find(std::string_view(Key, nKey));
    return nAt == std::string_view::npos ? nullptr : p + nAt;
}

// Records are read in pieces of this size, straight into their place, and each piece's texts
// are indexed at once, while the piece is still in the processor's cache.
constexpr std::size_t READPIECEBYTES = std::size_t(1) << 20;

} // namespace

struct TDataBanker::TPendingLoad
{
    std::filesystem::path FileName;
    std::unique_ptr<TDbFileReader> Reader; // the open file, positioned after the header
    TVecStrings Topics;
    TVecDBRecords Records; // room for every record the file can hold, filled piece by piece
    std::uint64_t nBytesRead = 0;
    std::size_t nIndexed = 0; // records whose texts are in Questions and Answers
    TSearchText Questions;
    TSearchText Answers;
    unsigned char LowerOf[256]; // the code page's lower case of each byte
};

TDataBanker::TDataBanker() = default;

TDataBanker::~TDataBanker() = default;

bool TDataBanker::Load(const std::filesystem::path& FileName)
{
    if (!BeginLoad(FileName))
        return false;
    ContinueLoad(SIZE_MAX);
    return true;
}

bool TDataBanker::BeginLoad(const std::filesystem::path& FileName)
{
    Clear();
    m_FileName = FileName;

    // The shared reader opens without blocking and refuses pipes and devices once open, so no
    // swap between a check and the open can hang the window.
    std::unique_ptr<TDbFileReader> reader;
    try
    {
        reader = std::make_unique<TDbFileReader>(FileName);
    }
    catch (const EFileChangedError&)
    {
        throw EFileError(FileErrorText(FileName, FILECHANGED));
    }
    catch (const EReadError& e)
    {
        throw EFileError(FileErrorText(FileName, FileErrorItalian(e)));
    }
    const TDBHeader* header = &reader->Header();
    if (TBankFile2::HasMagic(std::string_view(reinterpret_cast<const char*>(header), reader->HeaderBytes())))
    {
        LoadFormat2(FileName, *reader);
        return true;
    }

    const AnsiString signature = Utf16ToAnsi(DBFieldText(header->wszSignature, DBSIGNATURELENGTH));
    if (!AnsiSameText(signature, DBSIGNATURE))
        return false;

    auto pending = std::make_unique<TPendingLoad>();
    pending->FileName = FileName;
    // The header has 16 name slots; a larger count reads those that exist.
    const int nTopics = std::clamp(header->nTopics, 0, DBMAXTOPICS);
    for (int k = 0; k < nTopics; ++k)
        pending->Topics.push_back(Utf16ToAnsi(DBFieldText(header->wszTopicNames[k])));

    // Never trust nRecords for the allocation: the open file's size bounds what can be read.
    const int64_t nWanted = reader->LoadedRecords();
    for (int c = 0; c < 256; ++c)
        pending->LowerOf[c] = AnsiLowerChar(static_cast<unsigned char>(c));
    try
    {
        pending->Records.resize(static_cast<size_t>(nWanted));
        // Room for questions and answers of a usual length; longer ones make the texts grow.
        pending->Questions.Reserve(static_cast<size_t>(nWanted), 192);
        pending->Answers.Reserve(static_cast<size_t>(nWanted), 256);
    }
    catch (const std::bad_alloc&)
    {
        throw EFileError(FileErrorText(FileName, ENOMEM));
    }
    pending->Reader = std::move(reader);
    m_pPending = std::move(pending);
    return true;
}

bool TDataBanker::ContinueLoad(std::size_t nMaxBytes)
{
    if (!m_pPending)
        return true;
    TPendingLoad& p = *m_pPending;
    try
    {
        const std::uint64_t nTotal = static_cast<std::uint64_t>(p.Records.size()) * sizeof(TDBRecord);
        auto* pBytes = reinterpret_cast<char*>(p.Records.data());
        std::uint64_t nLeft = std::min<std::uint64_t>(std::max<std::size_t>(nMaxBytes, 1), nTotal - p.nBytesRead);
        bool bEnd = p.nBytesRead == nTotal;
        while (nLeft > 0 && !bEnd)
        {
            const auto nAsk = static_cast<std::size_t>(std::min<std::uint64_t>(nLeft, READPIECEBYTES));
            errno = 0;
            const std::size_t nGot = ReadBytes(p.Reader->File(), pBytes + p.nBytesRead, nAsk);
            if (nGot < nAsk && std::ferror(p.Reader->File()))
                throw EFileError(FileErrorText(p.FileName, errno ? errno : EIO));
            // The records to read were counted from the size when the file was opened: ending
            // earlier, it was cut while it was read, and what is in memory is no bank.
            if (nGot < nAsk)
                throw EFileError(FileErrorText(p.FileName, FILECHANGED));
            p.nBytesRead += nGot;
            nLeft -= nGot;
            bEnd = p.nBytesRead == nTotal;

            const std::size_t nWhole = static_cast<std::size_t>(p.nBytesRead / sizeof(TDBRecord));
            for (; p.nIndexed < nWhole; ++p.nIndexed)
            {
                const TDBRecord& r = p.Records[p.nIndexed];
                const std::u16string_view question = DBFieldText(r.wszQuestion);
                p.Questions.Add(&question, 1, p.LowerOf);
                const std::u16string_view answers[3] = {DBFieldText(r.wszAnswer[0]), DBFieldText(r.wszAnswer[1]),
                                                        DBFieldText(r.wszAnswer[2])};
                p.Answers.Add(answers, 3, p.LowerOf);
            }
        }
        if (!bEnd)
            return false;
        // A file that grew or shrank meanwhile, even past the records read, is not the file opened.
        if (p.Reader->CurrentSize() != p.Reader->FileSize())
            throw EFileError(FileErrorText(p.FileName, FILECHANGED));

        m_DB = std::move(p.Records);
        m_Topics = std::move(p.Topics);
        m_Questions.reserve(m_DB.size());
        for (const TDBRecord& r : m_DB)
            m_Questions.push_back(QuestionOfRecord(r));
        {
            const int nTopics = static_cast<int>(m_Topics.size());
            const TDBHeader& header = p.Reader->Header();
            for (int k = 0; k < nTopics; ++k)
                m_TopicNames.emplace_back(DBFieldText(header.wszTopicNames[k]));
        }
        m_nFormat = 1;
        m_QuestionTexts = std::move(p.Questions);
        m_AnswerTexts = std::move(p.Answers);
        m_pPending.reset();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        const std::filesystem::path fileName = p.FileName;
        Clear();
        throw EFileError(FileErrorText(fileName, ENOMEM));
    }
    catch (...)
    {
        Clear();
        throw;
    }
}

bool TDataBanker::IsLoading() const
{
    return m_pPending != nullptr;
}

std::uint64_t TDataBanker::LoadedBytes() const
{
    return m_pPending ? m_pPending->nBytesRead : 0;
}

std::uint64_t TDataBanker::BytesToLoad() const
{
    return m_pPending ? static_cast<std::uint64_t>(m_pPending->Records.size()) * sizeof(TDBRecord) : 0;
}

void TDataBanker::LoadFormat2(const std::filesystem::path& FileName, TDbFileReader& Reader)
{
    // The whole file is held: the questions' texts and the figures are views into it.
    const uint64_t nSize = Reader.FileSize();
    if (nSize > (uint64_t(1) << 31))
        throw EFileError(FileErrorText(FileName, "file troppo grande per un database di domande"));
    std::unique_ptr<uint32_t[]> pFile;
    try
    {
        pFile = std::make_unique_for_overwrite<uint32_t[]>(static_cast<std::size_t>(nSize / 4 + 1));
    }
    catch (const std::bad_alloc&)
    {
        throw EFileError(FileErrorText(FileName, ENOMEM));
    }
    auto* pBytes = reinterpret_cast<char*>(pFile.get());
    const uint64_t nHead = Reader.HeaderBytes();
    std::memcpy(pBytes, &Reader.Header(), static_cast<std::size_t>(nHead));
    const auto nRest = static_cast<std::size_t>(nSize - nHead);
    errno = 0;
    const std::size_t nGot = ReadBytes(Reader.File(), pBytes + nHead, nRest);
    if (nGot < nRest && std::ferror(Reader.File()))
        throw EFileError(FileErrorText(FileName, errno ? errno : EIO));
    if (nGot < nRest || Reader.CurrentSize() != nSize)
        throw EFileError(FileErrorText(FileName, FILECHANGED));

    TBankFile2::TView view;
    try
    {
        view = TBankFile2::Read(std::string_view(pBytes, static_cast<std::size_t>(nSize)));
    }
    catch (const TBankFile2::EBankFormatError& e)
    {
        throw EFileError(FileErrorText(FileName, e.what()));
    }
    catch (const std::bad_alloc&)
    {
        throw EFileError(FileErrorText(FileName, ENOMEM));
    }
    for (const TBankFile2::TView::TChapter& chapter : view.Chapters)
    {
        m_TopicNames.emplace_back(chapter.Name);
        m_Topics.push_back(Utf16ToAnsi(chapter.Name));
    }
    for (const TBankFile2::TView::TFigure& figure : view.Figures)
        m_FigureSizes.emplace_back(figure.nWidth, figure.nHeight);
    m_Credit = view.Credit;
    m_Questions = std::move(view.Questions);
    m_pFile2 = std::move(pFile);
    m_nFormat = 2;
    IndexQuestions();
}

void TDataBanker::IndexQuestions()
{
    unsigned char lowerOf[256];
    for (int c = 0; c < 256; ++c)
        lowerOf[c] = AnsiLowerChar(static_cast<unsigned char>(c));
    TSearchText questions, answers;
    questions.Reserve(m_Questions.size(), 192);
    answers.Reserve(m_Questions.size(), 256);
    for (const TQuestion& q : m_Questions)
    {
        questions.Add(&q.Question, 1, lowerOf);
        answers.Add(q.Answers.data(), 3, lowerOf);
    }
    m_QuestionTexts = std::move(questions);
    m_AnswerTexts = std::move(answers);
}

void TDataBanker::Clear()
{
    m_pPending.reset();
    m_FileName.clear();
    TVecDBRecords().swap(m_DB);
    m_Topics.clear();
    m_TopicNames.clear();
    TVecQuestions().swap(m_Questions);
    m_nFormat = 0;
    m_pFile2.reset();
    m_FigureSizes.clear();
    m_Credit.clear();
    m_QuestionTexts = TSearchText();
    m_AnswerTexts = TSearchText();
}

int TDataBanker::GetRecordCount() const
{
    return static_cast<int>(m_Questions.size());
}

bool TDataBanker::HasRecords() const
{
    return !m_Questions.empty();
}

const TVecDBRecords& TDataBanker::GetRecords() const
{
    return m_DB;
}

const TVecQuestions& TDataBanker::GetQuestions() const
{
    return m_Questions;
}

const TQuestion& TDataBanker::GetQuestion(int nPos) const
{
    BRIVO_ASSERT(nPos >= 0 && nPos < GetRecordCount());
    return m_Questions[static_cast<std::size_t>(nPos)];
}

bool TDataBanker::HasTopics() const
{
    return !m_Topics.empty();
}

int TDataBanker::GetTopics(TVecStrings& Names) const
{
    Names = m_Topics;
    return static_cast<int>(Names.size());
}

int TDataBanker::CountTopicRecords(int nTopicId) const
{
    return static_cast<int>(std::count_if(m_Questions.begin(), m_Questions.end(),
                                          [nTopicId](const TQuestion& q) { return q.nTopicId == nTopicId; }));
}

int TDataBanker::GetTopicCounts(TVecInt& Counts) const
{
    // One pass instead of one per topic; a record of an unknown topic is counted nowhere.
    const int nTopics = static_cast<int>(m_Topics.size());
    Counts.assign(nTopics, 0);
    for (const TQuestion& r : m_Questions)
        if (r.nTopicId >= 1 && r.nTopicId <= nTopics)
            ++Counts[r.nTopicId - 1];
    int nSum = 0;
    for (int n : Counts)
        nSum += n;
    return nSum;
}

namespace
{

// Appends Field in the code page the search compares in. ASCII is the code page's own first half
// and most of every text: copied as it is; only the runs of other characters go through the
// conversion. A character the code page lacks becomes 0x81, a byte the code page leaves undefined,
// rather than '?': a typed question mark must find only real question marks.
template <class TBytes> void AppendSearchBytes(std::u16string_view Field, TBytes& Out)
{
    for (std::size_t i = 0; i < Field.size();)
    {
        if (Field[i] < 0x80)
        {
            Out.push_back(static_cast<char>(Field[i++]));
            continue;
        }
        std::size_t nEnd = i;
        while (nEnd < Field.size() && Field[nEnd] >= 0x80)
            ++nEnd;
        const AnsiString run = Utf16ToAnsi(Field.substr(i, nEnd - i), UNMAPPEDSEARCHBYTE);
        Out.insert(Out.end(), run.begin(), run.end());
        i = nEnd;
    }
}

} // namespace

void TDataBanker::TSearchText::Reserve(std::size_t nRecords, std::size_t nBytesPerRecord)
{
    Lower.reserve(nRecords * nBytesPerRecord);
    RecordEnds.reserve(nRecords);
}

void TDataBanker::TSearchText::Add(const std::u16string_view* Fields, int nFields, const unsigned char* LowerOf)
{
    for (int f = 0; f < nFields; ++f)
    {
        const std::size_t nStart = Lower.size();
        AppendSearchBytes(Fields[f], Lower);
        for (std::size_t k = nStart; k < Lower.size(); ++k)
            Lower[k] = static_cast<char>(LowerOf[static_cast<unsigned char>(Lower[k])]);
        Lower.push_back('\0');
    }
    RecordEnds.push_back(Lower.size());
}

void TDataBanker::FindIn(const TSearchText& Texts, int nFirstField, int nFields, const AnsiString& Keyword,
                         TVecInt& Out, bool bCaseSensitive) const
{
    // No field holds a NUL, so a keyword with one matches nothing; it must not match across fields.
    if (Keyword.empty() || Keyword.find('\0') != AnsiString::npos)
        return;
    // Only the lower-cased texts are kept. A record that holds the keyword as typed holds it
    // lower-cased at the same place, so a case-sensitive search takes the records the lower-cased
    // keyword finds and checks each one's own texts, converted again.
    const AnsiString key = AnsiLowerCase(Keyword);
    const TSearchText::TText& text = Texts.Lower;
    const char* const pBegin = text.data();
    const char* const pEnd = pBegin + text.size();
    const std::vector<std::size_t>& ends = Texts.RecordEnds;
    auto nextRecord = ends.begin();
    AnsiString record;
    for (const char* p = pBegin; p < pEnd;)
    {
        const char* pHit = FindKey(p, pEnd, key.data(), key.size());
        if (pHit == nullptr)
            break;
        const auto nHit = static_cast<std::size_t>(pHit - pBegin);
        // The record holding the hit is the first that ends beyond it; the scan goes on after
        // that record, so that each record is reported once.
        nextRecord = std::upper_bound(nextRecord, ends.end(), nHit);
        const auto nRecord = static_cast<std::size_t>(nextRecord - ends.begin());
        bool bFound = true;
        if (bCaseSensitive)
        {
            const TQuestion& q = m_Questions[nRecord];
            const std::u16string_view fields[SEARCHFIELDS] = {q.Question, q.Answers[0], q.Answers[1], q.Answers[2]};
            record.clear();
            for (int f = nFirstField; f < nFirstField + nFields; ++f)
            {
                AppendSearchBytes(fields[f], record);
                record.push_back('\0');
            }
            bFound = record.find(Keyword) != AnsiString::npos;
        }
        if (bFound)
            Out.push_back(static_cast<int>(nRecord));
        p = pBegin + *nextRecord;
        ++nextRecord;
    }
}

void TDataBanker::FindInQuestions(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const
{
    FindIn(m_QuestionTexts, 0, 1, Keyword, Out, bCaseSensitive);
}

void TDataBanker::FindInAnswers(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const
{
    FindIn(m_AnswerTexts, 1, 3, Keyword, Out, bCaseSensitive);
}

void TDataBanker::FindInUtf16(int nFirstField, int nFields, std::u16string_view Keyword, TVecInt& Out) const
{
    if (Keyword.empty())
        return;
    const std::u16string key = Utf16LowerCase(Keyword);
    for (size_t i = 0; i < m_Questions.size(); ++i)
    {
        const TQuestion& r = m_Questions[i];
        const std::u16string_view fields[SEARCHFIELDS] = {r.Question, r.Answers[0], r.Answers[1], r.Answers[2]};
        for (int f = nFirstField; f < nFirstField + nFields; ++f)
        {
            // Rare path (a keyword outside the code page): lowered on the fly, nothing cached.
            if (Utf16LowerCase(fields[f]).find(key) != std::u16string::npos)
            {
                Out.push_back(static_cast<int>(i));
                break;
            }
        }
    }
}

void TDataBanker::FindInQuestionsUtf16(std::u16string_view Keyword, TVecInt& Out) const
{
    FindInUtf16(0, 1, Keyword, Out);
}

void TDataBanker::FindInAnswersUtf16(std::u16string_view Keyword, TVecInt& Out) const
{
    FindInUtf16(1, 3, Keyword, Out);
}

void TDataBanker::CopyRecords(const TVecInt& Positions, TVecDBRecords& Out) const
{
    Out.reserve(Out.size() + Positions.size());
    for (int nPos : Positions)
    {
        BRIVO_ASSERT(nPos >= 0 && nPos < GetRecordCount());
        if (m_nFormat == 1)
            Out.push_back(m_DB[nPos]);
        else
        {
            Out.emplace_back();
            RecordOfQuestion(m_Questions[static_cast<std::size_t>(nPos)], Out.back());
        }
    }
}

void TDataBanker::SelectSequential(TVecInt& Out, int n) const
{
    const int k = std::min(n, GetRecordCount());
    for (int i = 0; i < k; ++i)
        Out.push_back(i);
}

void TDataBanker::SelectRandom(TVecInt& Out, int n) const
{
    if (n <= 0)
        return;
    TVecInt candidates(m_Questions.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = static_cast<int>(i);
    DrawWithoutRepeats(candidates, std::min(n, GetRecordCount()), Out);
}

void TDataBanker::ImageCandidates(TVecInt& Out) const
{
    for (size_t i = 0; i < m_Questions.size(); ++i)
        if (m_Questions[i].bHasImage)
            Out.push_back(static_cast<int>(i));
}

void TDataBanker::SelectImagesSequential(TVecInt& Out, int n) const
{
    TVecInt candidates;
    ImageCandidates(candidates);
    const size_t k = n < 0 ? candidates.size() : std::min<size_t>(n, candidates.size());
    Out.insert(Out.end(), candidates.begin(), candidates.begin() + static_cast<long>(k));
}

void TDataBanker::SelectImagesRandom(TVecInt& Out, int n) const
{
    TVecInt candidates;
    ImageCandidates(candidates);
    const int nCandidates = static_cast<int>(candidates.size());
    DrawWithoutRepeats(candidates, n < 0 ? nCandidates : std::min(n, nCandidates), Out);
}

void TDataBanker::SelectTopic(int nTopicId, TVecInt& Out) const
{
    for (size_t i = 0; i < m_Questions.size(); ++i)
        if (m_Questions[i].nTopicId == nTopicId)
            Out.push_back(static_cast<int>(i));
}

void TDataBanker::SelectTopicRandom(int nTopicId, TVecInt& Out, int n) const
{
    TVecInt candidates;
    SelectTopic(nTopicId, candidates);
    const int nCandidates = static_cast<int>(candidates.size());
    DrawWithoutRepeats(candidates, n < 0 ? nCandidates : std::min(n, nCandidates), Out);
}

void TDataBanker::DrawWithoutRepeats(const TVecInt& Candidates, int k, TVecInt& Out)
{
    // Each draw picks the p-th candidate still in the list and removes it. A Fenwick tree of
    // the candidates still present finds the p-th one in log time, where erasing from the
    // list would cost a move of the whole tail per draw; the drawn order is the same.
    const int c = static_cast<int>(Candidates.size());
    if (k <= 0 || c == 0)
        return;
    std::vector<int> tree(c + 1, 0);
    for (int i = 1; i <= c; ++i)
    {
        tree[i] += 1;
        const int parent = i + (i & -i);
        if (parent <= c)
            tree[parent] += tree[i];
    }
    int nTopBit = 1;
    while (nTopBit * 2 <= c)
        nTopBit *= 2;

    Out.reserve(Out.size() + k);
    for (int nLeft = c; nLeft > c - k; --nLeft)
    {
        int nRank = TRandom::DrawPosition(nLeft) + 1; // 1-based rank among the remaining
        int nIndex = 0;
        for (int bit = nTopBit; bit > 0; bit >>= 1)
        {
            const int next = nIndex + bit;
            if (next <= c && tree[next] < nRank)
            {
                nIndex = next;
                nRank -= tree[next];
            }
        }
        // nIndex + 1 is the 1-based place of the drawn candidate.
        Out.push_back(Candidates[nIndex]);
        for (int i = nIndex + 1; i <= c; i += i & -i)
            tree[i] -= 1;
    }
}

void TDataBanker::SelectByIds(const TVecInt& Ids, TVecInt& Out) const
{
    // Pairs of (nId, position) sorted once turn each id's scan of the bank into a lookup;
    // positions of one id stay in file order.
    std::vector<std::pair<int32_t, int>> byId;
    byId.reserve(m_Questions.size());
    for (size_t i = 0; i < m_Questions.size(); ++i)
        byId.emplace_back(m_Questions[i].nId, static_cast<int>(i));
    std::sort(byId.begin(), byId.end());
    for (int nId : Ids)
    {
        auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(nId, 0));
        for (; it != byId.end() && it->first == nId; ++it)
            Out.push_back(it->second);
    }
}
