// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TBankFile2.h"

#include "platform/core/AtomicFile.h"

#include <cstring>

namespace TBankFile2
{

namespace
{

// Section tags, in the order the writer puts them. A reader skips a section it does not know, so
// a later build of the same version may add one.
constexpr char CHAPTERS[4] = {'C', 'H', 'A', 'P'};
constexpr char FIGURES[4] = {'F', 'I', 'G', 'S'};
constexpr char STATEMENTS[4] = {'S', 'T', 'M', 'T'};
// Optional, after the others: the credit the explanations' source asks for, one text.
constexpr char CREDIT[4] = {'C', 'R', 'E', 'D'};
constexpr std::size_t FIXEDHEADER = MAGICSIZE + 8; // magic, version, section count
constexpr std::size_t SECTIONENTRY = 24;           // tag, reserved, offset, size
// Bounds the walk through the table when the count is damaged; the writer puts three or four.
constexpr uint32_t MAXSECTIONS = 64;
// The question, the answers and the five texts after them, as StatementSection writes them;
// ReadStatements needs the number for the smallest possible statement.
constexpr int STATEMENTTEXTS = 11;

// Gathers bytes in memory, numbers low byte first whatever the machine's order: 0x01020304 becomes
// 04 03 02 01. Pad counts from the start of this buffer, so a section stays aligned in the file
// only if it starts at a multiple of four.
class TOut
{
public:
    void U32(uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<char>(n >> (8 * i)));
    }
    void I32(int32_t n) { U32(static_cast<uint32_t>(n)); }
    void U64(uint64_t n)
    {
        U32(static_cast<uint32_t>(n));
        U32(static_cast<uint32_t>(n >> 32));
    }
    void Raw(const void* p, std::size_t n) { m_Bytes.append(static_cast<const char*>(p), n); }
    void Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back('\0');
    }
    // The length counts UTF-16 units, not bytes: three units take 4 bytes of length, 6 of text and
    // 2 of padding, 12 in all; an empty text takes 4.
    void Text(std::u16string_view Text)
    {
        U32(static_cast<uint32_t>(Text.size()));
        Raw(Text.data(), Text.size() * sizeof(char16_t));
        Pad();
    }
    // A reference, so that a finished section can be moved out instead of copied; the object is
    // not used after that.
    std::string& Bytes() { return m_Bytes; }

private:
    std::string m_Bytes;
};

std::string ChapterSection(const TContent& Content)
{
    TOut out;
    out.U32(static_cast<uint32_t>(Content.Chapters.size()));
    for (const TContent::TChapter& chapter : Content.Chapters)
    {
        out.Text(chapter.Name);
        out.U32(static_cast<uint32_t>(chapter.Groups.size()));
        for (const std::u16string& group : chapter.Groups)
            out.Text(group);
    }
    return std::move(out.Bytes());
}

std::string FigureSection(const TContent& Content)
{
    TOut out;
    out.U32(static_cast<uint32_t>(Content.Figures.size()));
    for (const TContent::TFigure& figure : Content.Figures)
    {
        out.I32(figure.nWidth);
        out.I32(figure.nHeight);
        // The JPEG's true size, without the padding that follows; the reader steps over that with
        // its own Pad.
        out.U32(static_cast<uint32_t>(figure.Jpeg.size()));
        out.Raw(figure.Jpeg.data(), figure.Jpeg.size());
        out.Pad();
    }
    return std::move(out.Bytes());
}

std::string StatementSection(const TContent& Content)
{
    TOut out;
    out.U32(static_cast<uint32_t>(Content.Statements.size()));
    for (const TContent::TStatement& s : Content.Statements)
    {
        out.I32(s.nId);
        out.I32(s.nTopicId);
        out.I32(s.nGroupId);
        // An index into Content.Figures, or -1 for none; ReadStatements refuses anything else.
        out.I32(s.nFigure);
        out.Raw(s.bCorrect.data(), DBANSWERS);
        out.Pad();
        out.Raw(s.Identity.data(), s.Identity.size());
        out.Text(s.Question);
        for (const std::u16string& answer : s.Answers)
            out.Text(answer);
        // The order is the format: ReadStatements assigns these texts by position, with no tag to
        // tell them apart.
        for (const std::u16string* p : {&s.OfficialNumber, &s.Explanation, &s.TranslationLanguage,
                                        &s.TranslationQuestion, &s.TranslationExplanation})
            out.Text(*p);
    }
    return std::move(out.Bytes());
}

// Reads within [0, size) of Bytes; any step past the end is a damaged file.
class TIn
{
public:
    // Keeps only a view of Bytes, which must outlive the reader and the views it hands out. Where
    // names the part of the file in error messages.
    TIn(std::string_view Bytes, std::string Where) : m_Bytes(Bytes), m_Where(std::move(Where)) {}
    [[noreturn]] void Damaged(const std::string& What) const
    {
        throw EBankFormatError("database danneggiato: " + m_Where + ": " + What);
    }
    void Need(std::size_t n) const
    {
        // m_nAt moves only after this check, so it never passes the size and the subtraction
        // cannot wrap, as m_nAt + n could for a huge n.
        if (m_Bytes.size() - m_nAt < n)
            Damaged("finisce prima del previsto");
    }
    uint32_t U32()
    {
        Need(4);
        uint32_t n = 0;
        // Through unsigned char first: a plain char above 0x7F may be negative, and its sign would
        // fill the higher bytes.
        for (int i = 0; i < 4; ++i)
            n |= uint32_t(static_cast<unsigned char>(m_Bytes[m_nAt + i])) << (8 * i);
        m_nAt += 4;
        return n;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64()
    {
        // Read in a statement of its own because the operands of | have no fixed order, and the
        // low half comes first in the file.
        const uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    std::string_view Raw(std::size_t n)
    {
        Need(n);
        const std::string_view out = m_Bytes.substr(m_nAt, n);
        m_nAt += n;
        return out;
    }
    // Steps to the next multiple of four from the section's start: 2 bytes from position 6, none
    // from 8.
    void Pad() { Raw((4 - m_nAt % 4) % 4); }
    std::u16string_view Text()
    {
        const uint32_t nUnits = U32();
        // Compares with half of what is left, so that doubling nUnits cannot overflow before the
        // check.
        if (nUnits > (m_Bytes.size() - m_nAt) / 2)
            Damaged("un testo va oltre la fine della sezione");
        const std::string_view raw = Raw(std::size_t(nUnits) * 2);
        Pad();
        // Nothing is copied: the result points into the file's bytes. Pad and the check of section
        // offsets in Read keep texts at multiples of four from the start of the file.
        return {reinterpret_cast<const char16_t*>(raw.data()), nUnits};
    }
    /// A count of items each at least nMinBytes long, bounded by what is left.
    uint32_t Count(std::size_t nMinBytes)
    {
        const uint32_t n = U32();
        // Stops a damaged count before a caller sizes a vector by it: with 100 bytes left and
        // items of at least 12, 9 is refused.
        if (n > (m_Bytes.size() - m_nAt) / nMinBytes)
            Damaged("dice " + std::to_string(n) + " elementi, più di quanti ne possa contenere");
        return n;
    }

private:
    std::string_view m_Bytes;
    std::size_t m_nAt = 0;
    std::string m_Where;
};

void ReadChapters(std::string_view Bytes, TView& View)
{
    TIn in(Bytes, "sezione dei capitoli");
    // An empty chapter takes 8 bytes: the length of its name and its group count.
    const uint32_t n = in.Count(8);
    View.Chapters.resize(n);
    for (TView::TChapter& chapter : View.Chapters)
    {
        chapter.Name = in.Text();
        const uint32_t nGroups = in.Count(4);
        chapter.Groups.reserve(nGroups);
        for (uint32_t g = 0; g < nGroups; ++g)
            chapter.Groups.push_back(in.Text());
    }
}

void ReadFigures(std::string_view Bytes, TView& View)
{
    TIn in(Bytes, "sezione delle figure");
    // Width, height and length make 12 bytes, the size of a figure with no JPEG data.
    const uint32_t n = in.Count(12);
    View.Figures.resize(n);
    for (TView::TFigure& figure : View.Figures)
    {
        figure.nWidth = in.I32();
        figure.nHeight = in.I32();
        const uint32_t nBytes = in.U32();
        figure.Jpeg = in.Raw(nBytes);
        in.Pad();
    }
}

void ReadStatements(std::string_view Bytes, TView& View)
{
    TIn in(Bytes, "sezione delle affermazioni");
    // The smallest statement: four numbers, the answers' flags padded to 8 bytes, 16 of Identity
    // and eleven empty texts of 4 bytes, 84 in all.
    const uint32_t n = in.Count(16 + 8 + 16 + 4 * STATEMENTTEXTS);
    View.Questions.resize(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        TQuestion& q = View.Questions[i];
        q.nId = in.I32();
        q.nTopicId = in.I32();
        q.nGroupId = in.I32();
        const int32_t nFigure = in.I32();
        const std::string_view correct = in.Raw(DBANSWERS);
        std::memcpy(q.bCorrect.data(), correct.data(), DBANSWERS);
        in.Pad();
        const std::string_view identity = in.Raw(q.Identity.size());
        std::memcpy(q.Identity.data(), identity.data(), q.Identity.size());
        q.Question = in.Text();
        for (std::u16string_view& answer : q.Answers)
            answer = in.Text();
        q.OfficialNumber = in.Text();
        q.Explanation = in.Text();
        q.Translation.Language = in.Text();
        q.Translation.Question = in.Text();
        q.Translation.Explanation = in.Text();
        // The size is cast to a signed type so that -1 is not compared as a huge unsigned number.
        // With three figures, -1 to 2 pass and 3 is refused.
        if (nFigure < -1 || nFigure >= static_cast<int64_t>(View.Figures.size()))
            in.Damaged("l'affermazione " + std::to_string(i + 1) + " mostra la figura " + std::to_string(nFigure) +
                       ", che non c'è");
        q.nFigure = nFigure;
        q.bFitToCard = true;
        if (nFigure >= 0)
        {
            q.bHasImage = true;
            q.bPictureInBounds = true;
            q.Picture = View.Figures[static_cast<std::size_t>(nFigure)].Jpeg;
        }
    }
}

} // namespace

bool HasMagic(std::string_view Bytes)
{
    // Input shorter than the magic gives a shorter substr, which compares unequal, so it needs no
    // length check.
    return Bytes.substr(0, MAGICSIZE) == std::string_view(MAGIC, MAGICSIZE);
}

std::string Bytes(const TContent& Content)
{
    std::string credit;
    if (!Content.Credit.empty())
    {
        TOut out;
        out.Text(Content.Credit);
        credit = std::move(out.Bytes());
    }
    // Built before the header, since the table in front needs their sizes. Sections and tags go by
    // the same index, with the credit last so that it can be left out.
    const std::string sections[] = {ChapterSection(Content), FigureSection(Content), StatementSection(Content), credit};
    const char* const tags[] = {CHAPTERS, FIGURES, STATEMENTS, CREDIT};
    // A bank without a credit is written as before: three sections.
    const int nSections = Content.Credit.empty() ? 3 : 4;
    TOut out;
    out.Raw(MAGIC, MAGICSIZE);
    out.U32(VERSION);
    out.U32(static_cast<uint32_t>(nSections));
    // The sections start right after the table, 72 bytes long for three entries and 96 for four.
    // Each is a multiple of four bytes long, so the later offsets are aligned as the first one is.
    uint64_t nOffset = FIXEDHEADER + static_cast<uint64_t>(nSections) * SECTIONENTRY;
    for (int s = 0; s < nSections; ++s)
    {
        out.Raw(tags[s], 4);
        out.U32(0);
        out.U64(nOffset);
        out.U64(sections[s].size());
        nOffset += sections[s].size();
    }
    for (int s = 0; s < nSections; ++s)
        out.Raw(sections[s].data(), sections[s].size());
    return std::move(out.Bytes());
}

void Write(const std::filesystem::path& FileName, const TContent& Content)
{
    // The content is composed in full before the file is touched, so a failure in composing leaves
    // an existing file as it was.
    WriteFileAtomically(FileName, Bytes(Content));
}

// The answers in the result are views into Bytes, so Bytes must stay alive and in place as long as
// the TView is used.
TView Read(std::string_view Bytes)
{
    TIn in(Bytes, "intestazione");
    // Only stepped over; HasMagic is what compares it.
    in.Raw(MAGICSIZE);
    TView view;
    view.nVersion = in.U32();
    if (view.nVersion > VERSION)
    {
        // Not thrown through Damaged, as the file is not broken: bNewer lets a handler tell the
        // two cases apart.
        EBankFormatError e("il database è della versione " + std::to_string(view.nVersion) +
                           ", più recente di quella che questa Brivola sa leggere (" + std::to_string(VERSION) +
                           "): serve una Brivola più recente");
        e.bNewer = true;
        throw e;
    }
    if (view.nVersion < VERSION)
        in.Damaged("versione " + std::to_string(view.nVersion) + " sconosciuta");
    const uint32_t nSections = in.U32();
    if (nSections > MAXSECTIONS)
        in.Damaged(std::to_string(nSections) + " sezioni");
    std::string_view found[4];
    // A flag of its own, because a section of size zero gives an empty view just as a missing one
    // does.
    bool bFound[4] = {false, false, false, false};
    for (uint32_t s = 0; s < nSections; ++s)
    {
        const std::string_view tag = in.Raw(4);
        in.U32();
        const uint64_t nOffset = in.U64();
        const uint64_t nSize = in.U64();
        // nSize is compared with what is left after nOffset, so no sum can wrap. In a file of 1000
        // bytes, offset 900 allows size 100 but not 101. Sections with an unknown tag are checked
        // as well.
        if (nOffset > Bytes.size() || nSize > Bytes.size() - nOffset || nOffset % 4 != 0)
            in.Damaged("una sezione va oltre la fine del file");
        const char* const tags[] = {CHAPTERS, FIGURES, STATEMENTS, CREDIT};
        for (int k = 0; k < 4; ++k)
            if (tag == std::string_view(tags[k], 4))
            {
                if (bFound[k])
                    in.Damaged("la sezione " + std::string(tag) + " compare due volte");
                bFound[k] = true;
                found[k] = Bytes.substr(static_cast<std::size_t>(nOffset), static_cast<std::size_t>(nSize));
            }
    }
    // Only the first three are required; the credit, at index 3, may be absent.
    for (int k = 0; k < 3; ++k)
        if (!bFound[k])
            in.Damaged("manca una sezione");
    ReadChapters(found[0], view);
    // Must come before ReadStatements, which checks each figure's index against View.Figures and
    // takes the picture from there.
    ReadFigures(found[1], view);
    ReadStatements(found[2], view);
    if (bFound[3])
        view.Credit = TIn(found[3], "sezione della fonte").Text();
    return view;
}

} // namespace TBankFile2
