// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQuizTextGenerator.h"

#include <cstddef>
#include <string_view>

namespace
{

// Short words make up about half of each text, as in real Italian.
constexpr std::string_view COMMONWORDS[] = {
    "di",   "a",   "da", "in",    "con", "su",   "per",   "tra",    "il",    "lo",     "la",    "i",
    "gli",  "le",  "un", "una",   "uno", "del",  "della", "dei",    "delle", "nel",    "nella", "che",
    "non",  "è",   "e",  "o",     "ma",  "come", "quale", "quando", "dove",  "perché", "più",   "anche",
    "sono", "era", "ha", "hanno", "già", "così", "può",   "al",     "alla",  "sulla"};

constexpr std::string_view CONTENTWORDS[] = {
    "storia",      "città",     "guerra",     "fiume",      "monte",      "lago",      "mare",       "regione",
    "capitale",    "anno",      "secolo",     "re",         "regina",     "impero",    "repubblica", "costituzione",
    "parlamento",  "governo",   "legge",      "scrittore",  "poeta",      "romanzo",   "poesia",     "opera",
    "pittore",     "affresco",  "chiesa",     "cattedrale", "castello",   "ponte",     "porto",      "isola",
    "penisola",    "pianura",   "vulcano",    "terremoto",  "clima",      "pioggia",   "neve",       "estate",
    "inverno",     "primavera", "autunno",    "energia",    "velocità",   "forza",     "massa",      "atomo",
    "molecola",    "cellula",   "organismo",  "pianta",     "animale",    "uccello",   "pesce",      "insetto",
    "foresta",     "deserto",   "università", "società",    "libertà",    "verità",    "qualità",    "quantità",
    "attività",    "virtù",     "gioventù",   "caffè",      "tè",         "menù",      "perciò",     "però",
    "cioè",        "ciò",       "partita",    "squadra",    "campionato", "calcio",    "ciclismo",   "corsa",
    "vittoria",    "sconfitta", "medaglia",   "musica",     "canzone",    "orchestra", "strumento",  "violino",
    "pianoforte",  "cucina",    "ricetta",    "pane",       "pasta",      "formaggio", "vino",       "olio",
    "pomodoro",    "basilico",  "numero",     "somma",      "prodotto",   "triangolo", "cerchio",    "quadrato",
    "angolo",      "area",      "volume",     "misura",     "metro",      "tempo",     "luce",       "suono",
    "colore",      "nome",      "autore",     "periodo",    "evento",     "battaglia", "trattato",   "confine",
    "popolazione", "lingua",    "dialetto",   "alfabeto",   "scuola",     "studente",  "maestro",    "medico",
    "ospedale",    "farmaco",   "malattia",   "cuore",      "sangue",     "cervello",  "muscolo"};

constexpr std::string_view QUESTIONLEADS[] = {"quale",  "chi",    "dove",     "quando",     "come",
                                              "perché", "quanti", "in quale", "è vero che", "che cosa"};

constexpr std::string_view ANSWERLEADS[] = {"il", "la", "una", "è"};

// Characters, not bytes: UTF-8 continuation bytes do not count.
int CharCount(std::string_view Text)
{
    // The top two bits of a continuation byte are 10. "è" is C3 A8: C3 masks to C0 and counts, A8
    // masks to 80 and does not, which makes one character.
    int n = 0;
    for (char c : Text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Upper-cases the first letter, ASCII or a Latin-1 letter such as è (two bytes, C3 xx).
void Capitalise(std::string& Text)
{
    if (Text.empty())
        return;
    auto c = static_cast<unsigned char>(Text[0]);
    if (c >= 'a' && c <= 'z')
        Text[0] = static_cast<char>(c - 0x20);
    else if (c == 0xC3 && Text.size() > 1)
    {
        auto d = static_cast<unsigned char>(Text[1]);
        // Small and capital letters lie 0x20 apart here too: è (C3 A8) becomes È (C3 88). B7 is
        // the division sign, not a letter, and BF (ÿ) is outside the range because its capital is
        // not in Latin-1. The byte length never changes.
        if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
            Text[1] = static_cast<char>(d - 0x20);
    }
}

} // namespace

TQuizTextGenerator::TQuizTextGenerator(uint64_t nSeed) : m_nState(nSeed) {}

std::vector<std::string> TQuizTextGenerator::Topics()
{
    return {"Storia", "Geografia", "Scienze", "Letteratura", "Arte", "Musica", "Sport", "Cucina e società"};
}

// The state advances by a fixed odd step and the result is a scrambled copy of it. The arithmetic
// relies on unsigned wrap-around. Each random choice in the class draws from this one sequence, so
// adding, removing or reordering a draw changes everything generated after it for the same seed.
uint64_t TQuizTextGenerator::NextBits()
{
    // splitmix64: tiny, and the same on every standard library.
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// nCount must be positive, as zero would divide by zero. The remainder's bias is negligible for
// counts this small against 64 bits.
int TQuizTextGenerator::Below(int nCount)
{
    return static_cast<int>(NextBits() % static_cast<uint64_t>(nCount));
}

std::string_view TQuizTextGenerator::Pick(std::span<const std::string_view> Words)
{
    return Words[Below(static_cast<int>(Words.size()))];
}

std::string TQuizTextGenerator::Sentence(const std::string& Lead, int nMinChars, int nMaxChars)
{
    // The rare word's length and its space are taken off the target beforehand (1 + 11 = 12
    // characters), so that inserting it later does not push the text past nMaxChars.
    const bool bRare = Below(300) == 0;
    const int nRare = bRare ? 1 + CharCount(RAREWORD) : 0;
    const int nTarget = nMinChars + Below(nMaxChars - nMinChars + 1) - nRare;
    std::string text = Lead;
    int nChars = CharCount(text);
    // A word that would overshoot is passed over; one-letter words let the text end close to the target.
    for (int nMisses = 0; nChars < nTarget - 2 && nMisses < 50;)
    {
        // A coin toss picks the list first, so the short words keep their share whatever the sizes
        // of the two lists.
        const std::string_view word = Below(2) == 0 ? Pick(COMMONWORDS) : Pick(CONTENTWORDS);
        const int nWord = CharCount(word);
        // The 1 is the space before the word. With 74 characters and a target of 80, "città" (5)
        // just fits, while "guerra" (6) would give 81 and counts as a miss. Misses add up over the
        // whole text, and the fiftieth ends it.
        if (nChars + 1 + nWord > nTarget)
        {
            ++nMisses;
            continue;
        }
        text += ' ';
        text += word;
        nChars += 1 + nWord;
    }
    if (bRare)
    {
        // After a word chosen at random.
        std::vector<std::size_t> spaces;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == ' ')
                spaces.push_back(i);
        // Inserting a space and the word in front of an existing space keeps single spacing:
        // "quale città" becomes "quale ornitorinco città". The lead stays first. Byte offsets are
        // fine here, because a space byte never occurs inside a UTF-8 sequence.
        const std::size_t nAt = spaces.empty() ? text.size() : spaces[Below(static_cast<int>(spaces.size()))];
        text.insert(nAt, std::string(" ") + RAREWORD);
    }
    Capitalise(text);
    return text;
}

std::vector<uint8_t> TQuizTextGenerator::Picture()
{
    // A JPEG's start and end markers around bytes that do not compress: the bank never decodes them.
    std::vector<uint8_t> image(5800 + Below(800));
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(NextBits());
    // The markers overwrite random bytes, so they must come after the fill. The size is 5800 to
    // 6599 bytes, which keeps the four indices valid and apart.
    image[0] = 0xFF;
    image[1] = 0xD8;
    image[image.size() - 2] = 0xFF;
    image[image.size() - 1] = 0xD9;
    return image;
}

// The count does not influence any draw, so with equal seeds a smaller bank equals the beginning
// of a larger one. A second call on the same object carries on the sequence: the ids start at 1
// again but the texts differ.
std::vector<TBenchRecord> TQuizTextGenerator::MakeBank(int nRecords)
{
    const int nTopics = static_cast<int>(Topics().size());
    std::vector<TBenchRecord> bank(nRecords);
    for (int i = 0; i < nRecords; ++i)
    {
        TBenchRecord& r = bank[i];
        r.nId = i + 1;
        r.nTopicId = 1 + Below(nTopics);
        // The maximum is 199 because the question mark adds the 200th character.
        r.Question = Sentence(std::string(Pick(QUESTIONLEADS)), 80, 199) + "?";
        for (int a = 0; a < 3; ++a)
            r.Answers[a] = Sentence(std::string(Pick(ANSWERLEADS)), 30, 80);
        // Only the first three answers have text, so the correct one is drawn among them; the last
        // two stay empty and wrong.
        const int nCorrect = Below(3);
        // All five flags are written, since a new TBenchRecord already marks its first answer as
        // correct.
        for (int a = 0; a < 5; ++a)
            r.bCorrect[a] = a == nCorrect ? 1 : 0;
        if (Below(10) == 0)
            r.Image = Picture();
    }
    return bank;
}
