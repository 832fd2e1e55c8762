#include "TDataBanker.h"

#include "TDbFileReader.h"
#include "Utils.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

TDataBanker* DataBanker = nullptr;

namespace
{

constexpr char UNMAPPEDSEARCHBYTE = '\x81';

struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string FileErrorText(const std::filesystem::path& FileName, int nErrno)
{
    return "Impossibile leggere il file \"" + FileName.string() + "\": " + std::generic_category().message(nErrno);
}

} // namespace

bool TDataBanker::Load(const std::filesystem::path& FileName)
{
    Clear();

    // The shared reader opens without blocking and refuses pipes and devices once open, so no
    // swap between a check and the open can hang the window.
    std::unique_ptr<TDbFileReader> reader;
    try
    {
        reader = std::make_unique<TDbFileReader>(FileName);
    }
    catch (const EReadError& e)
    {
        throw EFileError(FileErrorText(FileName, e.Errno()));
    }
    const TDBHeader* header = &reader->Header();
    std::FILE* const file = reader->File();

    const AnsiString signature = Utf16ToAnsi(DBFieldText(header->wszSignature, DBSIGNATURELENGTH));
    if (!AnsiSameText(signature, DBSIGNATURE))
        return false;

    // The header has 16 name slots; a larger count reads those that exist.
    const int nTopics = std::clamp(header->nTopics, 0, DBMAXTOPICS);
    for (int k = 0; k < nTopics; ++k)
        m_Topics.push_back(Utf16ToAnsi(DBFieldText(header->wszTopicNames[k])));

    // Never trust nRecords for the allocation: the open file's size bounds what can be read.
    const int64_t nWanted = reader->LoadedRecords();
    try
    {
        m_DB.resize(static_cast<size_t>(nWanted));
        // fread counts whole records only, so a record cut short is dropped.
        const size_t nRead = nWanted > 0 ? std::fread(m_DB.data(), sizeof(TDBRecord), m_DB.size(), file) : 0;
        if (nRead < m_DB.size() && std::ferror(file))
            throw EFileError(FileErrorText(FileName, errno ? errno : EIO));
        m_DB.resize(nRead);
        m_DB.shrink_to_fit();
        BuildTextIndex();
    }
    catch (const std::bad_alloc&)
    {
        Clear();
        throw EFileError(FileErrorText(FileName, ENOMEM));
    }
    catch (...)
    {
        Clear();
        throw;
    }
    return true;
}

void TDataBanker::Clear()
{
    TVecDBRecords().swap(m_DB);
    m_Topics.clear();
    std::string().swap(m_AnsiText);
    std::string().swap(m_LowerText);
    m_TextSpans.clear();
    m_TextSpans.shrink_to_fit();
}

int TDataBanker::GetRecordCount() const
{
    return static_cast<int>(m_DB.size());
}

bool TDataBanker::HasRecords() const
{
    return !m_DB.empty();
}

const TVecDBRecords& TDataBanker::GetRecords() const
{
    return m_DB;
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
    return static_cast<int>(
        std::count_if(m_DB.begin(), m_DB.end(), [nTopicId](const TDBRecord& r) { return r.nTopicId == nTopicId; }));
}

int TDataBanker::GetTopicCounts(TVecInt& Counts) const
{
    // One pass instead of one per topic; a record of an unknown topic is counted nowhere.
    const int nTopics = static_cast<int>(m_Topics.size());
    Counts.assign(nTopics, 0);
    for (const TDBRecord& r : m_DB)
        if (r.nTopicId >= 1 && r.nTopicId <= nTopics)
            ++Counts[r.nTopicId - 1];
    int nSum = 0;
    for (int n : Counts)
        nSum += n;
    return nSum;
}

void TDataBanker::BuildTextIndex()
{
    m_TextSpans.resize(m_DB.size());
    for (size_t i = 0; i < m_DB.size(); ++i)
    {
        const TDBRecord& r = m_DB[i];
        const char16_t* fields[SEARCHFIELDS] = {r.wszQuestion, r.wszAnswer[0], r.wszAnswer[1], r.wszAnswer[2]};
        for (int f = 0; f < SEARCHFIELDS; ++f)
        {
            // A character the code page lacks becomes 0x81, a byte the code page leaves undefined,
            // rather than '?': a typed question mark must find only real question marks.
            const AnsiString text = Utf16ToAnsi(DBFieldText(fields[f]), UNMAPPEDSEARCHBYTE);
            m_TextSpans[i][f] = {m_AnsiText.size(), text.size()};
            m_AnsiText += text;
        }
    }
    m_LowerText = AnsiLowerCase(m_AnsiText);
}

void TDataBanker::FindIn(int nFirstField, int nFields, const AnsiString& Keyword, TVecInt& Out,
                         bool bCaseSensitive) const
{
    if (Keyword.empty())
        return;
    const AnsiString key = bCaseSensitive ? Keyword : AnsiLowerCase(Keyword);
    const std::string_view all = bCaseSensitive ? m_AnsiText : m_LowerText;
    const std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
    for (size_t i = 0; i < m_TextSpans.size(); ++i)
    {
        for (int f = nFirstField; f < nFirstField + nFields; ++f)
        {
            const TTextSpan& span = m_TextSpans[i][f];
            if (span.nLength < key.size())
                continue;
            const std::string_view text = all.substr(span.nOffset, span.nLength);
            if (std::search(text.begin(), text.end(), searcher) != text.end())
            {
                Out.push_back(static_cast<int>(i));
                break;
            }
        }
    }
}

void TDataBanker::FindInQuestions(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const
{
    FindIn(0, 1, Keyword, Out, bCaseSensitive);
}

void TDataBanker::FindInAnswers(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const
{
    FindIn(1, 3, Keyword, Out, bCaseSensitive);
}

void TDataBanker::FindInUtf16(int nFirstField, int nFields, std::u16string_view Keyword, TVecInt& Out) const
{
    if (Keyword.empty())
        return;
    const std::u16string key = Utf16LowerCase(Keyword);
    for (size_t i = 0; i < m_DB.size(); ++i)
    {
        const TDBRecord& r = m_DB[i];
        const char16_t* fields[SEARCHFIELDS] = {r.wszQuestion, r.wszAnswer[0], r.wszAnswer[1], r.wszAnswer[2]};
        for (int f = nFirstField; f < nFirstField + nFields; ++f)
        {
            // Rare path (a keyword outside the code page): lowered on the fly, nothing cached.
            if (Utf16LowerCase(DBFieldText(fields[f])).find(key) != std::u16string::npos)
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
        Out.push_back(m_DB[nPos]);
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
    TVecInt candidates(m_DB.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = static_cast<int>(i);
    DrawWithoutRepeats(candidates, std::min(n, GetRecordCount()), Out);
}

void TDataBanker::ImageCandidates(TVecInt& Out) const
{
    for (size_t i = 0; i < m_DB.size(); ++i)
        if (m_DB[i].bHasImage != 0)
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
    for (size_t i = 0; i < m_DB.size(); ++i)
        if (m_DB[i].nTopicId == nTopicId)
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
    byId.reserve(m_DB.size());
    for (size_t i = 0; i < m_DB.size(); ++i)
        byId.emplace_back(m_DB[i].nId, static_cast<int>(i));
    std::sort(byId.begin(), byId.end());
    for (int nId : Ids)
    {
        auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(nId, 0));
        for (; it != byId.end() && it->first == nId; ++it)
            Out.push_back(it->second);
    }
}
