// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TQuestion.h"
#include "commdefs.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// The question bank: one database file held in memory, with its queries and the quiz
/// selections. Records keep the file's order; a record's index is its position.
class TDataBanker
{
public:
    TDataBanker();
    ~TDataBanker();
    TDataBanker(const TDataBanker&) = delete;
    TDataBanker& operator=(const TDataBanker&) = delete;

    /// Empties the bank, then reads FileName. Returns true when the signature matched (also with
    /// no record), false when it did not (the bank stays empty). A truncated file keeps the records
    /// read in full. Throws EFileError, with the bank empty, when the file cannot be opened or read.
    bool Load(const std::filesystem::path& FileName);
    /// Empties records and topics, and abandons a load in pieces.
    void Clear();
    /// The file last loaded (or being loaded); empty after Clear.
    const std::filesystem::path& FileName() const { return m_FileName; }

    /// A load in pieces, for a caller that keeps a window alive meanwhile: BeginLoad, then
    /// ContinueLoad until it returns true. The bank is the same as after Load with the same file.
    /// Until the last piece the bank stays empty; Clear (or another load) abandons the load.
    /// BeginLoad returns and throws as Load does; true means records may follow.
    bool BeginLoad(const std::filesystem::path& FileName);
    /// Reads up to nMaxBytes more of the records (SIZE_MAX: all). Returns true when the load is
    /// complete (or none is under way). Throws EFileError as Load does, with the bank empty.
    bool ContinueLoad(std::size_t nMaxBytes);
    /// True between a BeginLoad that found the signature and the end of the load.
    bool IsLoading() const;
    /// Bytes of records read so far and in all, for a progress display; 0 and 0 when no load is under way.
    std::uint64_t LoadedBytes() const;
    std::uint64_t BytesToLoad() const;

    /// Number of records.
    int GetRecordCount() const;
    /// True when the bank holds at least one record.
    bool HasRecords() const;
    /// The records, in file order, of a bank of the first format; empty for the second, whose
    /// questions do not fit a record (GetQuestions holds them).
    const TVecDBRecords& GetRecords() const;
    /// The questions, in file order, whatever the file's version: what the rest of the program reads.
    const TVecQuestions& GetQuestions() const;
    /// The question at nPos (0 <= nPos < GetRecordCount()).
    const TQuestion& GetQuestion(int nPos) const;
    /// The version of the file loaded: 1 or 2; 0 when the bank is empty.
    int FileFormat() const { return m_nFormat; }
    /// The topic names as the file writes them (UTF-16), beside the code-page names of GetTopics.
    const std::vector<std::u16string>& TopicNames() const { return m_TopicNames; }
    /// Where the bank's explanations come from and their licence, to be credited; empty: none said.
    const std::u16string& Credit() const { return m_Credit; }
    /// How many figures the file stores apart, each shared by the questions that show it (second format).
    int GetFigureCount() const { return static_cast<int>(m_FigureSizes.size()); }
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
    /// Appends a copy of the record at each position, in list order. Positions must be valid. In a bank
    /// of the second format each question is put into a record, its texts cut to the fields.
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
    /// The searchable fields of one kind (the questions, or answers 1-3) of every record, in the
    /// code page, one after the other in record order, each followed by a NUL: a keyword never
    /// holds a NUL, so no match can run from one field into the next. Built once per load so
    /// that a search is one scan of one buffer.
    struct TSearchText
    {
        // In huge pages as the records are: first touched during a load, megabytes of small
        // pages would cost more faults than the records themselves.
        using TText = std::vector<char, TRecordAllocator<char>>;
        TText Lower;                         // in the code page and lower-cased
        std::vector<std::size_t> RecordEnds; // offset just past each record's last field

        /// Makes room for the texts of nRecords records of about nBytesPerRecord each.
        void Reserve(std::size_t nRecords, std::size_t nBytesPerRecord);
        /// Appends one record's fields.
        void Add(const std::u16string_view* Fields, int nFields, const unsigned char* LowerOf);
    };
    /// Appends each record whose text in Texts (its fields nFirstField..nFirstField+nFields-1) holds Keyword.
    void FindIn(const TSearchText& Texts, int nFirstField, int nFields, const AnsiString& Keyword, TVecInt& Out,
                bool bCaseSensitive) const;
    /// Appends each record one of whose fields nFirstField..nFirstField+nFields-1 holds Keyword.
    void FindInUtf16(int nFirstField, int nFields, std::u16string_view Keyword, TVecInt& Out) const;

    /// Reads the rest of a file of the second format, whose start Reader holds; the bank is then loaded.
    void LoadFormat2(const std::filesystem::path& FileName, class TDbFileReader& Reader);
    /// Builds the search texts of m_Questions.
    void IndexQuestions();

    TVecDBRecords m_DB;
    TVecStrings m_Topics;
    std::vector<std::u16string> m_TopicNames;
    std::u16string m_Credit;
    TVecQuestions m_Questions;
    int m_nFormat = 0;
    std::unique_ptr<uint32_t[]> m_pFile2; // the whole file of the second format, which the questions view
    std::vector<std::pair<int, int>> m_FigureSizes;
    std::filesystem::path m_FileName;
    TSearchText m_QuestionTexts;
    TSearchText m_AnswerTexts;

    struct TPendingLoad;
    std::unique_ptr<TPendingLoad> m_pPending;
};

/// The application's bank, created by the main window at start-up.
extern TDataBanker* DataBanker;
