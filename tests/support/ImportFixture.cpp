// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportFixture.h"

#include "PngWriter.h"

#include <fstream>

namespace
{

// Writes small import sources: two kinds of question list as JSON text, and the figures they name
// as PNG files. ListJson and ExplainedJson build their text by hand from nested structures,
// passing each string through Quote. Quote escapes only quotes and backslashes, so the strings
// must hold no control characters. WriteSmallList puts the parts together, drawing figures with
// DrawnFigure and saving them and the list with Write.
std::string Quote(const std::string& Text)
{
    std::string out = "\"";
    for (const char c : Text)
        out += c == '"' ? std::string("\\\"") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
}

void Write(const std::filesystem::path& Path, const std::string& Bytes)
{
    // Creates the missing folders on the way, so a caller can write "img/uno.png" into a folder
    // that does not exist yet.
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

} // namespace

std::string ListJson(const std::vector<TListChapter>& Chapters)
{
    std::string out = "{\n";
    for (std::size_t c = 0; c < Chapters.size(); ++c)
    {
        out += "  " + Quote(Chapters[c].Slug) + ": {\n";
        const auto& groups = Chapters[c].Groups;
        for (std::size_t g = 0; g < groups.size(); ++g)
        {
            out += "    " + Quote(groups[g].Name) + ": [\n";
            const auto& statements = groups[g].Statements;
            for (std::size_t s = 0; s < statements.size(); ++s)
            {
                out +=
                    "      {\"q\": " + Quote(statements[s].Q) + ", \"a\": " + (statements[s].bTrue ? "true" : "false");
                // A statement without a figure has no "img" key at all, rather than an empty one.
                if (!statements[s].Img.empty())
                    out += ", \"img\": " + Quote(statements[s].Img);
                // JSON allows no comma after the last element, so statements, groups and chapters
                // each check whether another follows.
                out += std::string("}") + (s + 1 < statements.size() ? "," : "") + "\n";
            }
            out += std::string("    ]") + (g + 1 < groups.size() ? "," : "") + "\n";
        }
        out += std::string("  }") + (c + 1 < Chapters.size() ? "," : "") + "\n";
    }
    return out + "}\n";
}

std::string DrawnFigure(int nSeed, int nWidth, int nHeight)
{
    std::vector<uint8_t> pixels(static_cast<std::size_t>(nWidth) * nHeight * 4, 0);
    // Leaves a margin around the disc: at 120 x 90 the radius is 43, around the point (60, 45).
    const int r = std::min(nWidth, nHeight) / 2 - 2;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const int dx = x - nWidth / 2, dy = y - nHeight / 2;
            // Pixels outside the disc keep the zeros of the new buffer, alpha included, which
            // makes them transparent.
            if (dx * dx + dy * dy > r * r)
                continue;
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * nWidth + x) * 4];
            // Wraps past 255: seed 1 gives 217 and seed 2 gives 234, but seed 4 gives 268, stored
            // as 12.
            p[0] = static_cast<uint8_t>(200 + nSeed * 17);
            p[1] = static_cast<uint8_t>((x * 3 + nSeed * 40) & 0xFF);
            p[2] = static_cast<uint8_t>((y * 5 + nSeed * 90) & 0xFF);
            p[3] = 255;
        }
    return EncodePng(pixels, nWidth, nHeight, 4);
}

std::filesystem::path WriteSmallList(const std::filesystem::path& Folder)
{
    Write(Folder / "img" / "uno.png", DrawnFigure(1));
    Write(Folder / "img" / "due.png", DrawnFigure(2));
    // Four statements of the first group share uno.png and the fifth has due.png, so a figure goes
    // with its statement and not with the group. The other three have none. The paths start with a
    // slash, but the files lie under Folder.
    const std::vector<TListChapter> chapters = {
        {"segnali-pericolo",
         {{"curva-pericolosa",
           {{"Il cartello avvisa di una curva vicina", true, "/img/uno.png"},
            {"Il cartello obbliga a svoltare", false, "/img/uno.png"},
            {"Conviene moderare la velocità", true, "/img/uno.png"},
            {"Il cartello vale solo di notte", false, "/img/uno.png"},
            {"Il cartello indica un parcheggio", false, "/img/due.png"}}},
          {"strada-sdrucciolevole", {{"Con la pioggia la strada scivola di più", true, ""}}}}},
        {"limiti-di-velocita",
         {{"velocita-citta",
           {{"In città si va piano vicino alle scuole", true, ""}, {"Il limite non vale mai di giorno", false, ""}}}}},
    };
    const std::filesystem::path list = Folder / "list.json";
    Write(list, ListJson(chapters));
    return list;
}

std::string ExplainedJson(const std::vector<TExplainedGroup>& Groups)
{
    std::string out = "[\n";
    for (std::size_t g = 0; g < Groups.size(); ++g)
    {
        const TExplainedGroup& group = Groups[g];
        // The image brings its own leading comma, so leaving it out keeps the JSON valid. The
        // extra key holds an object with an array inside, so a reader has to skip a nested value
        // and not just a plain one.
        out += "  {\"id\": " + std::to_string(group.nId) + ", \"topic\": " + Quote(group.Topic) +
               (group.Image.empty() ? "" : ", \"image\": " + Quote(group.Image)) +
               ", \"note_del_gruppo\": {\"x\": [1, 2]}, \"statements\": [\n";
        for (std::size_t s = 0; s < group.Statements.size(); ++s)
        {
            const TExplainedStatement& st = group.Statements[s];
            // The number comes first and brings its trailing comma along. Each choice needs its
            // parentheses, since + binds tighter than ?:. The answer is the string "VERO" or
            // "FALSO" here, where ListJson writes true or false.
            out += "    {" + (st.Number.empty() ? std::string() : "\"number\": " + Quote(st.Number) + ", ") +
                   "\"italian_text\": " + Quote(st.Text) + ", \"answer\": " + (st.bTrue ? "\"VERO\"" : "\"FALSO\"") +
                   ", \"english_translation\": " + Quote(st.Translation) +
                   ", \"explanation\": " + Quote(st.ExplanationEn) +
                   ", \"explanation_it\": " + Quote(st.ExplanationIt) + ", \"difficolta\": 3}" +
                   (s + 1 < group.Statements.size() ? "," : "") + "\n";
        }
        out += std::string("  ]}") + (g + 1 < Groups.size() ? "," : "") + "\n";
    }
    return out + "]\n";
}
