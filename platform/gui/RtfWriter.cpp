// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RtfWriter.h"

#include "platform/core/AnsiCodePage.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// The formatting that one run of text carries into the file.
struct TRunFormat
{
    int nFont = 0;
    // 24 half points are 12 points.
    int nHalfPoints = 24;
    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    int nColor = 0; // 0: the reader's automatic colour

    // Compares every field, so AddRun can leave out the control words when nothing has changed.
    bool operator==(const TRunFormat&) const = default;
};

// Collects the font and colour tables while the body is written, since the header needs both.
class TRtfBody
{
public:
    explicit TRtfBody(const QFont& DefaultFont) : m_DefaultFont(DefaultFont) {}

    // Writes \par before each paragraph but the first, so that it separates paragraphs and none
    // trails at the end. The format is written even when it equals the last one, which gives a
    // block without text its font and size too.
    void BeginParagraph(const QTextCharFormat& Format)
    {
        if (m_bFirstParagraph)
            m_bFirstParagraph = false;
        else
            m_Body += "\\par\r\n";
        m_Body += "\\pard";
        WriteFormat(FormatOf(Format));
    }

    // Call after BeginParagraph, which has already written a format and set m_Current;
    // neighbouring runs with equal formats then share one set of control words.
    void AddRun(const QTextCharFormat& Format, const QString& Text)
    {
        const TRunFormat format = FormatOf(Format);
        if (format != m_Current)
            WriteFormat(format);
        m_Body += RtfEscape(Text);
    }

    // Puts the header before the collected body. Call it once all runs are added: only then do the
    // tables hold every font and colour that the body refers to by number.
    QByteArray Document() const
    {
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0 {\\fonttbl";
        for (int i = 0; i < m_Fonts.size(); ++i)
            rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + FontName(m_Fonts[i]) + ";}";
        rtf += "}\r\n";
        if (!m_Colors.isEmpty())
        {
            // The leading empty entry is colour 0, the automatic one.
            rtf += "{\\colortbl ;";
            for (const QColor& color : m_Colors)
                rtf += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                       "\\blue" + QByteArray::number(color.blue()) + ";";
            rtf += "}\r\n";
        }
        rtf += "\\viewkind4\\uc1";
        rtf += m_Body;
        rtf += "}";
        return rtf;
    }

private:
    // Not const: looking up the font and the colour may add them to the tables.
    TRunFormat FormatOf(const QTextCharFormat& Format)
    {
        // resolve fills in only the attributes that the run's own font leaves unset.
        const QFont font = Format.font().resolve(m_DefaultFont);
        TRunFormat run;
        run.nFont = FontIndex(font.family());
        run.nHalfPoints = HalfPoints(font);
        run.bBold = font.bold();
        run.bItalic = font.italic();
        run.bUnderline = font.underline();
        if (Format.hasProperty(QTextFormat::ForegroundBrush) && Format.foreground().style() != Qt::NoBrush)
            run.nColor = ColorIndex(Format.foreground().color());
        return run;
    }

    void WriteFormat(const TRunFormat& Format)
    {
        // \plain resets the character formatting, so attributes that are off need no control word
        // of their own.
        m_Body += "\\plain\\f" + QByteArray::number(Format.nFont) + "\\fs" + QByteArray::number(Format.nHalfPoints);
        if (Format.bBold)
            m_Body += "\\b";
        if (Format.bItalic)
            m_Body += "\\i";
        if (Format.bUnderline)
            m_Body += "\\ul";
        if (Format.nColor > 0)
            m_Body += "\\cf" + QByteArray::number(Format.nColor);
        // The blank ends the last control word and is not part of the text.
        m_Body += ' ';
        m_Current = Format;
    }

    // Numbers fonts in order of first use. Entries are only ever appended, so a number already
    // written into the body stays right.
    int FontIndex(const QString& Family)
    {
        const QString name = Family.isEmpty() ? QStringLiteral("Arial") : Family;
        const qsizetype nIndex = m_Fonts.indexOf(name);
        if (nIndex >= 0)
            return static_cast<int>(nIndex);
        m_Fonts.append(name);
        return static_cast<int>(m_Fonts.size() - 1);
    }

    // Returns a number from 1 up, since 0 is the automatic colour: the first colour stored at
    // index 0 is \cf1. rgb() ignores alpha, so colours that differ only in transparency share an
    // entry.
    int ColorIndex(const QColor& Color)
    {
        const QColor rgb = Color.toRgb();
        for (int i = 0; i < m_Colors.size(); ++i)
            if (m_Colors[i].rgb() == rgb.rgb())
                return i + 1;
        m_Colors.append(rgb);
        return static_cast<int>(m_Colors.size());
    }

    // RTF sizes are in half points; a size given in pixels is taken at 96 pixels per inch.
    static int HalfPoints(const QFont& Font)
    {
        // pointSizeF is -1 for a font sized in pixels. 16 pixels then give 12 points and the
        // result 24; 11 pixels give 8.25 points, and 16.5 rounds to 17.
        double dPoints = Font.pointSizeF();
        if (dPoints <= 0 && Font.pixelSize() > 0)
            dPoints = Font.pixelSize() * 72.0 / 96.0;
        if (dPoints <= 0)
            dPoints = 12;
        return std::max(1, static_cast<int>(std::lround(dPoints * 2)));
    }

    // A semicolon would end the table entry early, and braces would unbalance the table.
    static QByteArray FontName(QString Name)
    {
        Name.remove(QLatin1Char(';'));
        return RtfEscape(Name);
    }

    QFont m_DefaultFont;
    QList<QString> m_Fonts;
    QList<QColor> m_Colors;
    QByteArray m_Body;
    // The format last written to m_Body, which is in force for the next run.
    TRunFormat m_Current;
    bool m_bFirstParagraph = true;
};

// Writes one byte as \' and two hex digits: 0xE8 becomes \'e8.
void AppendHex(QByteArray& Out, unsigned char c)
{
    static const char szHex[] = "0123456789abcdef";
    Out += "\\'";
    Out += szHex[c >> 4];
    Out += szHex[c & 0x0F];
}

// The code-page byte of one UTF-16 unit, or none when code page 1252 lacks the character.
std::optional<unsigned char> AnsiByteOf(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return std::nullopt;
    const AnsiString ansi = Utf16ToAnsi(std::u16string_view(&c, 1));
    // A '?' that did not come from a '?' counts as the converter's substitute for a character it
    // lacks.
    if (ansi.size() != 1 || (ansi[0] == '?' && c != u'?'))
        return std::nullopt;
    return static_cast<unsigned char>(ansi[0]);
}

} // namespace

QByteArray RtfEscape(const QString& Text)
{
    QByteArray out;
    out.reserve(Text.size() + Text.size() / 8);
    for (const QChar ch : Text)
    {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c == u'\t')
            out += "\\tab ";
        else if (c == QChar::LineSeparator)
            out += "\\line ";
        else if (c < 0x20 || c == 0x7F || c == QChar::ObjectReplacementCharacter)
            continue;
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (const std::optional<unsigned char> byte = AnsiByteOf(c))
            AppendHex(out, *byte);
        else
            out += "\\u" + QByteArray::number(static_cast<int16_t>(c)) + "?";
    }
    return out;
}

// Walks the blocks in order and their fragments within them. A block without fragments still
// begins a paragraph, so blank lines are kept.
QByteArray DocumentToRtf(const QTextDocument& Document)
{
    TRtfBody body(Document.defaultFont());
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next())
    {
        body.BeginParagraph(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                body.AddRun(fragment.charFormat(), fragment.text());
        }
    }
    return body.Document();
}

QByteArray PlainTextToRtf(const QString& Text, const QFont& Font)
{
    QTextDocument document;
    // The text has no font of its own, so FormatOf takes this one for every run.
    document.setDefaultFont(Font);
    document.setPlainText(Text);
    return DocumentToRtf(document);
}
