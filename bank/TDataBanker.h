#pragma once

#include "commdefs.h"

#include <array>
#include <filesystem>

/// The question bank: one database file held in memory, with its queries and the quiz
/// selections. Records keep the file's order; a record's index is its position.
class TDataBanker
{
public:
    TDataBanker() = default;
    TDataBanker(const TDataBanker&) = delete;
    TDataBanker& operator=(const TDataBanker&) = delete;

    /// Empties the bank, then reads FileName. Returns true when the signature matched (also with
    /// no record), false when it did not (the bank stays empty). A truncated file keeps the records
    /// read in full. Throws EFileError, with the bank empty, when the file cannot be opened or read.
    bool Load(const std::filesystem::path& FileName);
    /// Empties records and topics.
    void Clear();

    /// Number of records.
    int GetRecordCount() const;
    /// True when the bank holds at least one record.
    bool HasRecords() const;
    /// The records, in file order.
    const TVecDBRecords& GetRecords() const;
    /// True when the header named at least one topic.
    bool HasTopics() const;
    /// Replaces Names with the topic names (Windows-1252); returns how many there are.
    int GetTopics(TVecStrings& Names) const;
    /// Number of records whose nTopicId equals nTopicId.
    int CountTopicRecords(int nTopicId) const;
    /// Replaces Counts with the record count of each topic 1..n and returns their sum. Records of no
    /// known topic are counted nowhere, so the sum is then below the record count.
    int GetTopicCounts(TVecInt& Counts) const;

    /// Appends the position of every record whose question contains Keyword (Windows-1252).
    void FindInQuestions(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const;
    /// Appends, once per record, the position of every record one of whose answers 1 to 3 contains Keyword.
    void FindInAnswers(const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const;
    /// As FindInQuestions and FindInAnswers, without regard to case, for a keyword that the code page
    /// cannot hold: it is matched on the texts as stored, so a character the code page lacks finds only
    /// itself, not every '?' that the conversion would leave in its place.
    void FindInQuestionsUtf16(std::u16string_view Keyword, TVecInt& Out) const;
    void FindInAnswersUtf16(std::u16string_view Keyword, TVecInt& Out) const;
    /// Appends a copy of the record at each position, in list order. Positions must be valid.
    void CopyRecords(const TVecInt& Positions, TVecDBRecords& Out) const;

    /// Appends positions 0..k-1, k = n limited to the record count; nothing when n <= 0.
    void SelectSequential(TVecInt& Out, int n) const;
    /// Appends k distinct positions drawn at random, k = n limited to the record count; nothing when n <= 0.
    void SelectRandom(TVecInt& Out, int n) const;
    /// Appends the first k positions of records with a picture; a negative n takes all.
    void SelectImagesSequential(TVecInt& Out, int n) const;
    /// Appends k distinct positions drawn at random among records with a picture; a negative n takes all.
    void SelectImagesRandom(TVecInt& Out, int n) const;
    /// Appends k distinct positions drawn at random among the records of a topic; a negative n takes all.
    void SelectTopicRandom(int nTopicId, TVecInt& Out, int n) const;
    /// For each id in list order, appends the positions of all records with that nId, in file order.
    void SelectByIds(const TVecInt& Ids, TVecInt& Out) const;

private:
    /// Positions of a topic's records, in file order.
    void SelectTopic(int nTopicId, TVecInt& Out) const;
    /// Positions of the records with a picture, in file order.
    void ImageCandidates(TVecInt& Out) const;
    /// Draws k of the candidates, removing each drawn one, exactly as repeated DrawPosition and RemoveAt.
    static void DrawWithoutRepeats(const TVecInt& Candidates, int k, TVecInt& Out);
    /// Converts the searchable texts once, so that searches need no conversion.
    void BuildTextIndex();
    /// Appends each record one of whose fields nFirstField..nFirstField+nFields-1 holds Keyword.
    void FindInUtf16(int nFirstField, int nFields, std::u16string_view Keyword, TVecInt& Out) const;
    /// Appends each record one of whose fields nFirstField..nFirstField+nFields-1 holds Keyword.
    void FindIn(int nFirstField, int nFields, const AnsiString& Keyword, TVecInt& Out, bool bCaseSensitive) const;

    TVecDBRecords m_DB;
    TVecStrings m_Topics;

    // The question and answers 1-3 of every record in Windows-1252, and the same lower-cased,
    // at the same offsets. A span per record and field.
    struct TTextSpan
    {
        std::size_t nOffset;
        std::size_t nLength;
    };
    static constexpr int SEARCHFIELDS = 4;
    std::string m_AnsiText;
    std::string m_LowerText;
    std::vector<std::array<TTextSpan, SEARCHFIELDS>> m_TextSpans;
};

/// The application's bank, created by the main window at start-up.
extern TDataBanker* DataBanker;
