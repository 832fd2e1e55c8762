// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The fingerprint of a statement, and the history as a sheet: written, read against a bank,
// and every fault named by its line.
#include "StudyTestSupport.h"
#include "study/TBankStatements.h"
#include "study/TStudyCsv.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// Three statements in two topics, the third with a picture.
TFixtureDb SmallBank()
{
    TFixtureDb db;
    // Topic numbers count from 1 in this order, so nTopicId 2 is "Precedenza"; the reading tests
    // rely on that name for statement 102.
    db.Topics = {u"Segnali di pericolo", u"Precedenza"};
    // Gives the numbers 101, 102 and 103; 102 goes to topic 2 and the other two to topic 1. The
    // sheets below name statements by these numbers, so changing them breaks their expected
    // results.
    for (int i = 1; i <= 3; ++i)
        db.Questions.push_back(MakeQuestion(100 + i, i == 2 ? 2 : 1));
    SetPicture(db.Questions[2]);
    return db;
}

// Builds the bank's fixed-size record from a fixture question, so that a test can compute the
// fingerprint it expects without reading the database. The picture is copied whole, whatever
// nImageSize says, so it must fit in ImageData.
TDBRecord RecordOf(const TFixtureQuestion& Question)
{
    // The zeroing matters: the texts are hashed with their NULs, so stray bytes after a short text
    // would change the fingerprint.
    TDBRecord record{};
    record.nId = Question.nId;
    record.nTopicId = Question.nTopicId;
    // copy() writes no terminator. Stopping at DBTEXTLENGTH - 1 leaves the last element at the
    // zero set above, so even a text cut short ends with a NUL.
    Question.Question.copy(record.wszQuestion, DBTEXTLENGTH - 1);
    for (int k = 0; k < DBANSWERS; ++k)
    {
        Question.Answers[k].copy(record.wszAnswer[k], DBTEXTLENGTH - 1);
        record.bCorrect[k] = Question.bCorrect[k];
    }
    record.bHasImage = Question.bHasImage;
    record.nImageSize = Question.nImageSize;
    std::copy(Question.Image.begin(), Question.Image.end(), record.ImageData);
    return record;
}

// TRecordKey::Hex takes a 16-byte fingerprint, while a SHA-256 digest has 32 bytes. The digest is
// therefore written as two halves, 32 digits each, joined in order into the usual 64.
std::string Hex(const std::array<uint8_t, 32>& Digest)
{
    TRecordKey::TFingerprint a{}, b{};
    std::copy(Digest.begin(), Digest.begin() + 16, a.begin());
    std::copy(Digest.begin() + 16, Digest.end(), b.begin());
    return TRecordKey::Hex(a) + TRecordKey::Hex(b);
}

} // namespace

TEST(StudyFingerprint, Sha256MatchesPublishedVectors)
{
    EXPECT_EQ(Hex(TRecordKey::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(TRecordKey::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first last block.
    EXPECT_EQ(Hex(TRecordKey::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes are exactly 15625 blocks of 64, so the padding and the length fill a further
    // block that holds no data.
    EXPECT_EQ(Hex(TRecordKey::Sha256(std::string(1000000, 'a'))),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Lengths about the block's edges, where the tail takes one block or two; the digests are
// Python's hashlib over bytes (i * 13) mod 256. Both ways of compressing must give them.
TEST(StudyFingerprint, Sha256AgreesAtEveryLengthOnEveryProcessor)
{
    // The tail needs one byte of padding mark and eight of length. 55 + 9 = 64 still fits one
    // block, while 56 needs a second; 119 and 120 are the same edge one block later (64 + 55 and
    // 64 + 56).
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "01206acda841900ec3b85c5e5b6ba22f2b1df3ce2e7c169bbda853f2f9b0faaa"},
        {56, "d7a15500417ad85d79ddc4a2fe895c563b464501c0bfbf0b1aa902e70b9f1890"},
        {63, "3f70b0839938660a964192e78f7a5b41f84d8d8428f0ecfb5aa65849512a69be"},
        {64, "11e4e9b0dce58ae9cde19cd8ed7f5f6d7c7a156c055f4afd00dcef357d30e372"},
        {65, "b3d2919bff41f1770cdbceb4c46f10d94d4d22e50bfbe2c635a9224c7e478618"},
        {119, "17ef48bd4611fdd7076596e3bc2e6eaa7926f6a4bf0247156354bd4bb5bae09f"},
        {120, "c4b3288e2e7b81c31c13932775a257463a807f2432a8345690ccba0a3d871f3c"},
        {128, "d20c19b0c6b9dc5fb07550af97045bdda52c47156c1960bf1309db102e37c8eb"},
        {1000, "d65421767957649d707b553fb0062bfa78475eaacc89f973272a4841de37ae79"},
    };
    std::string bytes;
    // 1100 bytes cover the longest case, 1000, and the shifted range used further down, which ends
    // at 307. As 13 is odd, every byte value turns up once in each run of 256.
    for (int i = 0; i < 1100; ++i)
        bytes += static_cast<char>(i * 13 % 256);
    for (const auto& [nLength, szDigest] : cases)
    {
        // The length is given explicitly because the first byte is 0: a view made from a C string
        // would end there.
        const std::string_view part(bytes.data(), nLength);
        EXPECT_EQ(Hex(TRecordKey::Sha256(part)), szDigest) << nLength;
        EXPECT_EQ(Hex(TRecordKey::Sha256Portable(part)), szDigest) << nLength;
    }
    // No reference digests here: the two ways of computing are held against each other at every
    // length from 0 to 300, that is up to four whole blocks and a tail of 44. Starting at byte 7
    // also gives them other data than the table above, from a shifted address.
    for (std::size_t n = 0; n <= 300; ++n)
        EXPECT_EQ(TRecordKey::Sha256(std::string_view(bytes.data() + 7, n)),
                  TRecordKey::Sha256Portable(std::string_view(bytes.data() + 7, n)))
            << n;
}

// The study history names its statements by these values: however they are computed, they must
// stay what they were (Python's hashlib over the texts as UTF-16LE with their NULs, the five flags
// and the picture).
TEST(StudyFingerprint, ValuesStayAsTheHistoryKnowsThem)
{
    // The three answers not set below stay all NULs, and those NULs are part of what is hashed.
    TDBRecord record{};
    std::u16string_view(u"Il segnale indica una strada con diritto di precedenza")
        .copy(record.wszQuestion, DBTEXTLENGTH - 1);
    std::u16string_view(u"Vero").copy(record.wszAnswer[0], DBTEXTLENGTH - 1);
    std::u16string_view(u"Falso").copy(record.wszAnswer[1], DBTEXTLENGTH - 1);
    record.bCorrect[0] = 1;
    // The number and the topic are filled in although the digest leaves them out; the reference
    // value was computed from the texts, the flags and the picture alone.
    record.nId = 17;
    record.nTopicId = 3;
    EXPECT_EQ(TRecordKey::Hex(TRecordKey::Fingerprint(record)), "b0abc31e3040a12739a2c0e782b310c1");
    // The same statement taken through QuestionOfRecord must give the same value, or a statement
    // would have two names depending on the form it was in when hashed.
    EXPECT_EQ(TRecordKey::Hex(TRecordKey::Fingerprint(QuestionOfRecord(record))), "b0abc31e3040a12739a2c0e782b310c1");
    record.bHasImage = 1;
    record.nImageSize = 9000;
    // A fixed pattern, beginning 7, 38, 69, that the reference digest was computed from; changing
    // it or the size of 9000 means computing the digest again.
    for (int i = 0; i < record.nImageSize; ++i)
        record.ImageData[i] = static_cast<uint8_t>((i * 31 + 7) % 256);
    EXPECT_EQ(TRecordKey::Hex(TRecordKey::Fingerprint(record)), "e85f9bd4c92e5bb5acee46e530b45bc2");
    EXPECT_EQ(TRecordKey::Hex(TRecordKey::Fingerprint(QuestionOfRecord(record))), "e85f9bd4c92e5bb5acee46e530b45bc2");
    EXPECT_EQ(TRecordKey::Hex(TRecordKey::Identity(QuestionOfRecord(record))), "e85f9bd4c92e5bb5acee46e530b45bc2");
}

// The same statement in two banks is one; a changed text, answer or picture is another.
TEST(StudyFingerprint, FollowsTheContentNotTheNumber)
{
    const TFixtureDb bank = SmallBank();
    const auto key = [](const TFixtureQuestion& q) { return TRecordKey::Fingerprint(RecordOf(q)); };
    // The third statement is used because it has a picture, which the last two changes below need.
    TFixtureQuestion q = bank.Questions[2];
    const auto original = key(q);
    // From number 103 in topic 1 to number 9000 in topic 7: the key must not move, since another
    // bank may number and group the same statement differently.
    q.nId = 9000;
    q.nTopicId = 7;
    EXPECT_EQ(key(q), original);
    struct TChange
    {
        const char* szWhat;
        void (*Apply)(TFixtureQuestion&);
    };
    // One change to one part of the content at a time. The picture loses a single bit three bytes
    // from its end, which a hash of only its beginning would miss; "no picture" clears the flag
    // but leaves the bytes, so the flag itself must count.
    const TChange changes[] = {
        {"question", [](TFixtureQuestion& x) { x.Question += u"?"; }},
        {"answer", [](TFixtureQuestion& x) { x.Answers[4] = u"Altro"; }},
        {"right answers", [](TFixtureQuestion& x) { x.bCorrect[1] = 1; }},
        {"picture", [](TFixtureQuestion& x) { x.Image[x.Image.size() - 3] ^= 1; }},
        {"no picture", [](TFixtureQuestion& x) { x.bHasImage = 0; }},
    };
    for (const auto& change : changes)
    {
        // A fresh copy for each change, so that a change which went unnoticed is not hidden by an
        // earlier one.
        TFixtureQuestion changed = bank.Questions[2];
        change.Apply(changed);
        EXPECT_NE(key(changed), original) << change.szWhat;
    }
    EXPECT_EQ(TRecordKey::FromHex(TRecordKey::Hex(original)), original);
    // Capital and small digits are both accepted, even mixed in one key. The two refusals that
    // follow are a key of 31 digits and one of the right length with a letter that is not
    // hexadecimal.
    EXPECT_EQ(TRecordKey::FromHex("ABCDEF0123456789abcdef0123456789").has_value(), true);
    EXPECT_FALSE(TRecordKey::FromHex("abcdef0123456789abcdef012345678").has_value());
    EXPECT_FALSE(TRecordKey::FromHex("gbcdef0123456789abcdef0123456789").has_value());
}

// The first line fills the optional columns and the second leaves them unset, so both forms of
// each are seen in the output.
TEST(StudyCsv, WritesEveryColumn)
{
    TStudyLine a, b;
    a.Answer.nWhenMs = 1797515999123; // 2026-12-17 13:59:59.123 UTC
    a.Answer.nNumber = 42;
    a.Answer.Fingerprint = TestFingerprint(1);
    a.Answer.bRight = true;
    a.Answer.nSeconds = 12;
    a.QuizKey = "2026-12-17T13:59:00Z";
    a.Answer.nTicks = 5;
    a.nQuizMinutes = 20;
    a.bQuizTimedOut = true;
    // Time zero must still be written in full, with its three digits of milliseconds.
    b.Answer.nWhenMs = 0;
    b.Answer.nNumber = 7;
    b.Answer.Fingerprint = TestFingerprint(2);
    b.Answer.bGuessed = true;
    b.Answer.Mode = TStudyMode::Ripasso;
    // Holds both the separator and quotes, so the field must be put in quotes and its own quotes
    // doubled.
    b.QuizKey = "Scuola \"Roma\"; allievo 3";
    std::ostringstream out;
    TStudyCsv::Write({a, b}, out);
    // The exact text is compared, so the order of the columns is fixed here. Flags are written as
    // 1 or 0, while a missing number of seconds, ticks or minutes leaves its field empty rather
    // than 0, which would read as a real value.
    EXPECT_EQ(out.str(), "quando;numero;impronta;esatta;indovinata;modo;quiz;secondi;spunte;minuti;scaduto;profilo\n"
                         "2026-12-17T13:59:59.123Z;42;" +
                             TRecordKey::Hex(TestFingerprint(1)) +
                             ";1;0;esame;2026-12-17T13:59:00Z;12;5;20;1;\n"
                             "1970-01-01T00:00:00.000Z;7;" +
                             TRecordKey::Hex(TestFingerprint(2)) +
                             ";0;1;ripasso;\"Scuola \"\"Roma\"\"; allievo 3\";;;;0;\n");
}

TEST(StudyCsv, ReadsTimesWithTheirZone)
{
    // The offset is subtracted to reach UTC: 14:59:59 at +01:00 and 08:59:59 at -05 are both
    // 13:59:59Z. A comma may stand for the decimal point, digits past the milliseconds are cut
    // (,1234 gives 123), and missing seconds count as zero.
    const std::pair<const char*, int64_t> good[] = {
        {"2026-12-17T13:59:59.123Z", 1797515999123},
        {"2026-12-17T14:59:59.123+01:00", 1797515999123},
        {"2026-12-17 14:59:59,1234+0100", 1797515999123},
        {"2026-12-17T08:59:59.123-05", 1797515999123},
        {"2026-12-17T13:59Z", 1797515940000},
        {"2024-02-29T00:00:00z", 1709164800000},
        // A leap second is the last moment of its minute.
        {"2016-12-31T23:59:60Z", 1483228799999},
        {"2017-01-01T00:59:60+01:00", 1483228799999},
    };
    for (const auto& [text, nMs] : good)
        EXPECT_EQ(TStudyCsv::ParseIsoTime(text), nMs) << text;
    // Refused in turn: no zone, no time, 29 February in a common year, hour 24, a point without
    // decimals, another date format, a trailing space, an empty text and second 61.
    for (const char* szBad :
         {"2026-12-17T13:59:59", "2026-12-17", "2026-02-29T10:00Z", "2026-12-17T24:00Z", "2026-12-17T13:59:59.Z",
          "17/12/2026 13:59", "2026-12-17T13:59:59Z ", "", "2026-12-17T23:59:61Z"})
        EXPECT_FALSE(TStudyCsv::ParseIsoTime(szBad).has_value()) << szBad;
    EXPECT_EQ(TStudyCsv::IsoTime(1797515999123), "2026-12-17T13:59:59.123Z");
}

// Columns in any order, a byte-order mark, CRLF, a column of its own, a statement by number or
// by fingerprint (which wins), and a statement this bank does not hold.
TEST(StudyCsv, ReadsAgainstTheBank)
{
    // Declared before the bank so that it is destroyed after it: the folder outlives the object
    // made from a file inside it.
    TTempDir dir;
    const TFixtureDb fixture = SmallBank();
    const TBankStatements bank(fixture.Write(dir / "banca.db"));
    const auto third = TRecordKey::Fingerprint(RecordOf(fixture.Questions[2]));
    const std::string unknown = TRecordKey::Hex(TestFingerprint(99));
    // The blank line yields no record, so three lines come back. The second row gives number 101
    // together with the fingerprint of 103, to show which of the two decides.
    const std::string text = "\xEF\xBB\xBF"
                             "modo;allievo;quiz;esatta;numero;quando;impronta\r\n"
                             "esame;Anna;q1;1;102;2026-12-17T13:59:59Z;\r\n"
                             "\r\n"
                             "errori;Anna;q1;0;101;2026-12-17T14:00:00+01:00;" +
                             TRecordKey::Hex(third) +
                             "\r\n"
                             "ripasso;Anna;\"q;2\";0;55;2026-12-17T14:00:00Z;" +
                             unknown + "\r\n";
    const auto lines = TStudyCsv::Read(text, bank);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Answer.nNumber, 102);
    // The row gave only the number 102; the fingerprint and the topic are filled in from the bank.
    EXPECT_EQ(lines[0].Answer.Fingerprint, TRecordKey::Fingerprint(RecordOf(fixture.Questions[1])));
    EXPECT_EQ(lines[0].Answer.Topic, "Precedenza");
    EXPECT_TRUE(lines[0].Answer.bRight);
    EXPECT_FALSE(lines[0].Answer.bGuessed);
    EXPECT_FALSE(lines[0].Answer.nSeconds.has_value());
    EXPECT_EQ(lines[0].Answer.nWhenMs, 1797515999000);
    EXPECT_EQ(lines[1].Answer.Fingerprint, third);
    // The number follows the fingerprint too: the bank's 103 replaces the 101 written in the
    // sheet.
    EXPECT_EQ(lines[1].Answer.nNumber, 103);
    EXPECT_EQ(lines[1].Answer.Topic, "Segnali di pericolo");
    EXPECT_EQ(lines[1].Answer.Mode, TStudyMode::Errori);
    // 14:00 at +01:00 is 13:00Z, which is 3599 seconds before the first row's 13:59:59Z.
    EXPECT_EQ(lines[1].Answer.nWhenMs, 1797512400000);
    EXPECT_EQ(lines[2].QuizKey, "q;2");
    // A statement the bank does not know is kept when it comes with a fingerprint: it retains the
    // sheet's own number and has an empty topic. With a number alone it would be an error, as the
    // faults below show.
    EXPECT_EQ(TRecordKey::Hex(lines[2].Answer.Fingerprint), unknown);
    EXPECT_EQ(lines[2].Answer.nNumber, 55);
    EXPECT_EQ(lines[2].Answer.Topic, "");
}

TEST(StudyCsv, WhatItWritesItReadsBack)
{
    TTempDir dir;
    const TFixtureDb fixture = SmallBank();
    const TBankStatements bank(fixture.Write(dir / "banca.db"));
    // The key contains a semicolon, so the round trip also passes through the quoting.
    TTestQuiz quiz = MakeQuiz("2026-12-17T10:00:00.000Z;1", 3, 1797465600000);
    std::vector<TStudyLine> lines;
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The made-up answers take the fingerprints, numbers and topics of real statements in the
        // bank. The sheet has no topic column, so the topics can come back only by looking the
        // statements up.
        quiz.Answers[i].Fingerprint = TRecordKey::Fingerprint(RecordOf(fixture.Questions[i]));
        quiz.Answers[i].nNumber = fixture.Questions[i].nId;
        quiz.Answers[i].Topic = i == 1 ? "Precedenza" : "Segnali di pericolo";
        quiz.Answers[i].nTicks.reset(); // the sheet has no ticks
        lines.push_back({quiz.Answers[i], quiz.Quiz.Key});
    }
    std::ostringstream out;
    TStudyCsv::Write(lines, out);
    const auto back = TStudyCsv::Read(out.str(), bank);
    ASSERT_EQ(back.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(back[i].QuizKey, lines[i].QuizKey);
        EXPECT_EQ(back[i].Answer.nWhenMs, lines[i].Answer.nWhenMs);
        EXPECT_EQ(back[i].Answer.Fingerprint, lines[i].Answer.Fingerprint);
        EXPECT_EQ(back[i].Answer.nNumber, lines[i].Answer.nNumber);
        EXPECT_EQ(back[i].Answer.Topic, lines[i].Answer.Topic);
        EXPECT_EQ(back[i].Answer.bRight, lines[i].Answer.bRight);
        EXPECT_EQ(back[i].Answer.bGuessed, lines[i].Answer.bGuessed);
        EXPECT_EQ(back[i].Answer.nSeconds, lines[i].Answer.nSeconds);
        EXPECT_EQ(back[i].Answer.Mode, lines[i].Answer.Mode);
    }
}

// Each case pairs a whole sheet with the exact message it must give, so rewording a message in the
// reader means changing it here too.
TEST(StudyCsv, EveryFaultNamesItsLine)
{
    TTempDir dir;
    const TBankStatements bank(SmallBank().Write(dir / "banca.db"));
    const std::string header = "quando;numero;esatta;modo;quiz\n";
    const std::string good = "2026-12-17T10:00:00Z;101;1;esame;q\n";
    // A quoted value is cut at 80 characters, counted before escaping: the escape sequences make
    // 7, so 73 of the x's follow. In the last case the line is exactly as long as allowed, so the
    // number of fields is what stops it.
    const std::pair<std::string, std::string> cases[] = {
        {"", "riga 1: manca la riga d'intestazione con i nomi delle colonne"},
        {"quando;numero;esatta;quiz\n", "riga 1: manca la colonna «modo»"},
        {"quando;esatta;modo;quiz\n", "riga 1: manca la colonna «numero» o «impronta»"},
        {"quando;numero;esatta;modo;quiz;numero\n", "riga 1: la colonna «numero» compare due volte"},
        {header + good + "2026-12-17T10:00:00;101;1;esame;q\n",
         "riga 3: «quando» non è una data e ora ISO 8601 con fuso (come 2026-12-17T21:59:59Z): "
         "«2026-12-17T10:00:00»"},
        {header + good + "\n" + "2026-12-17T10:00:00Z;999;1;esame;q\n",
         "riga 4: «numero» non è nel database indicato: «999»"},
        {header + "2026-12-17T10:00:00Z;10x;1;esame;q\n", "riga 2: «numero» non è un numero: «10x»"},
        {header + "2026-12-17T10:00:00Z;;1;esame;q\n", "riga 2: manca il numero o l'impronta della domanda"},
        {header + "2026-12-17T10:00:00Z;101;sì;esame;q\n", "riga 2: «esatta» è 1 o 0: «sì»"},
        {header + "2026-12-17T10:00:00Z;101;1;prova;q\n",
         "riga 2: «modo» è esame, simulazione, argomento, errori, indice o ripasso: «prova»"},
        {header + "2026-12-17T10:00:00Z;101;1;esame;\n", "riga 2: «quiz» è vuoto"},
        {header + "2026-12-17T10:00:00Z;101;1;esame\n", "riga 2: 4 campi invece di 5"},
        {header + "2026-12-17T10:00:00Z;101;1;esame;\"q\n\n", "riga 2: le virgolette aperte non si chiudono"},
        {"quando;impronta;esatta;modo;quiz\n2026-12-17T10:00:00Z;abc;1;esame;q\n",
         "riga 2: «impronta» non è un'impronta (32 cifre esadecimali): «abc»"},
        {"quando;numero;esatta;modo;quiz;indovinata;secondi\n2026-12-17T10:00:00Z;101;1;esame;q;2;\n",
         "riga 2: «indovinata» è 1, 0 o vuoto: «2»"},
        {"quando;numero;esatta;modo;quiz;indovinata;secondi\n2026-12-17T10:00:00Z;101;1;esame;q;;-3\n",
         "riga 2: «secondi» non è un numero intero di secondi: «-3»"},
        // A quoted field over two lines: the next record's line is counted after it.
        {"quando;numero;esatta;modo;quiz;nota\n2026-12-17T10:00:00Z;101;1;esame;q;\"a\nb\"\n"
         "2026-12-17T10:00:00Z;101;1;esame;q\n",
         "riga 4: 5 campi invece di 6"},
        // What a field holds is quoted bounded and with its control characters escaped.
        {header + "2026-12-17T10:00:00Z;101;1;\x1B[2J\x1B[H" + std::string(10000, 'x') + ";q\n",
         "riga 2: «modo» è esame, simulazione, argomento, errori, indice o ripasso: «\\x1B[2J\\x1B[H" +
             std::string(73, 'x') + "…»"},
        {header + "2026-12-17T10:00:00Z;101;1;esame\x1B[31m;q\n",
         "riga 2: «modo» è esame, simulazione, argomento, errori, indice o ripasso: «esame\\x1B[31m»"},
        {header + "2026-12-17T10:00:00Z;101;1;" + std::string(200, 'm') + ";q\n",
         "riga 2: «modo» è esame, simulazione, argomento, errori, indice o ripasso: «" + std::string(80, 'm') + "…»"},
        // A quiz's key is text: no control characters, no bytes that are not UTF-8, no NUL.
        {header + "2026-12-17T10:00:00Z;101;1;esame;q\x01\n",
         "riga 2: «quiz» contiene caratteri di controllo o byte che non sono UTF-8: «q\\x01»"},
        {header + "2026-12-17T10:00:00Z;101;1;esame;q\xFF\n",
         "riga 2: «quiz» contiene caratteri di controllo o byte che non sono UTF-8: «q\\xFF»"},
        {header + "2026-12-17T10:00:00Z;101;1;esame;q" + std::string(1, '\0') + "\n",
         "riga 2: «quiz» contiene caratteri di controllo o byte che non sono UTF-8: «q\\x00»"},
        // Lines end with a CR alone too: the header is not one line with the answers.
        {"quando;numero;esatta;modo;quiz\r2026-12-17T10:00:00Z;101;1;esame;q\r2026-12-17T10:00:00Z;999;1;esame;q\r",
         "riga 3: «numero» non è nel database indicato: «999»"},
        // A line far longer than any sheet's is refused as soon as it is seen.
        {header + std::string(TStudyCsv::MAXLINEBYTES + 1, 'x'),
         "riga 2: più lunga di " + std::to_string(TStudyCsv::MAXLINEBYTES) + " byte: non è un elenco di risposte"},
        {header + std::string(TStudyCsv::MAXLINEBYTES, ';'),
         "riga 2: più di " + std::to_string(TStudyCsv::MAXFIELDS) + " campi: non è un elenco di risposte"},
    };
    for (const auto& [text, message] : cases)
    {
        try
        {
            // The result is dropped, since only the exception matters. Reaching the next statement
            // means the sheet was accepted; ADD_FAILURE records that and lets the remaining cases
            // run.
            TStudyCsv::Read(text, bank);
            ADD_FAILURE() << "accepted: " << text;
        }
        catch (const TStudyCsv::ECsvError& e)
        {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
}
