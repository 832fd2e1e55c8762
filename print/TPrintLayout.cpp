// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TPrintLayout.h"

#include "TPagination.h"

#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Everything is laid out in tenths of a point, whatever the device's resolution: the fonts are
// sized in these units and never hinted, so a line measured is the line printed.
constexpr double UNITSPERINCH = 720.0;

constexpr int BODYSIZE = 105;
constexpr int SMALLSIZE = 78;
constexpr int TITLESIZE = 160;
constexpr int NUMBERSIZE = 120;

constexpr double NUMBERCOLUMN = 560; // the statement's number and, once scored, its verdict
constexpr double PICTUREWIDTH = 960; // a card's 200 x 150 picture at 150 per inch: sharp, and six cards to a page
constexpr double PICTUREHEIGHT = 720;
constexpr double COLUMNGAP = 120;
constexpr double CARDPADDING = 70; // above and below a card's content
constexpr double CARDGAP = 0;      // the rule between cards is the gap
constexpr double BOX = 95;         // an answer box's side
constexpr double BOXLABELGAP = 45;
constexpr double ANSWERINDENT = 330; // from the box to the answer's text
constexpr double TRUEFALSECOLUMN = 900;
constexpr double RIGHTMARK = 560; // "giusta" after a three-answer card's right answers
constexpr double WRONGBAR = 35;   // the thick rule beside a wrong statement
constexpr double FOOTERHEIGHT = 220;
constexpr double KEYCOLUMNS = 5;

QFont PrintFont(int nSize, bool bBold = false, bool bItalic = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(nSize);
    font.setBold(bBold);
    font.setItalic(bItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: a reader searching or copying the PDF finds "ff" and "fi" as the letters they are.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString Text(const std::u16string& Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A text's line breaks as a text layout takes them: it would print a newline as a blank.
QString LineBreaks(QString Text)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    Text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return Text;
}

// A text wrapped at a width, ready to be painted anywhere.
class TTextBlock
{
public:
    TTextBlock() = default;
    TTextBlock(const QString& Text, const QFont& Font, double Width, Qt::Alignment Align = Qt::AlignLeft)
        : m_pLayout(std::make_unique<QTextLayout>(LineBreaks(Text), Font))
    {
        QTextOption option(Align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_pLayout->setTextOption(option);
        m_pLayout->beginLayout();
        for (QTextLine line = m_pLayout->createLine(); line.isValid(); line = m_pLayout->createLine())
        {
            line.setLineWidth(std::max(Width, 1.0));
            line.setPosition(QPointF(0, m_Height));
            m_Height += line.height();
        }
        m_pLayout->endLayout();
    }
    double Height() const { return m_Height; }
    void Paint(QPainter& Painter, double x, double y) const
    {
        if (m_pLayout)
            m_pLayout->draw(&Painter, QPointF(x, y));
    }

private:
    std::unique_ptr<QTextLayout> m_pLayout;
    double m_Height = 0;
};

QImage PictureOf(const std::vector<uint8_t>& Jpeg)
{
    if (Jpeg.empty())
        return {};
    try
    {
        const TDecodedImage decoded = DecodeJpeg(Jpeg.data(), Jpeg.size());
        QImage image(decoded.nWidth, decoded.nHeight, QImage::Format_RGB888);
        if (image.isNull())
            return {};
        const std::size_t nRow = static_cast<std::size_t>(decoded.nWidth) * 3;
        for (int y = 0; y < decoded.nHeight; ++y)
            std::memcpy(image.scanLine(y), decoded.Rgb.data() + nRow * static_cast<std::size_t>(y), nRow);
        return image;
    }
    catch (const EInvalidGraphic&)
    {
        return {}; // printed as a frame that says so, as the card shows a broken picture
    }
}

void PaintBox(QPainter& Painter, double x, double y, bool bTicked)
{
    Painter.setPen(QPen(Qt::black, 8));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(QRectF(x, y, BOX, BOX));
    if (bTicked)
    {
        Painter.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap));
        Painter.drawLine(QPointF(x + 15, y + 15), QPointF(x + BOX - 15, y + BOX - 15));
        Painter.drawLine(QPointF(x + BOX - 15, y + 15), QPointF(x + 15, y + BOX - 15));
    }
}

// One statement's card, measured at construction and painted at any place.
class TCard
{
public:
    TCard(const TPrintItem& Item, bool bScored, double Width) : m_Item(Item), m_bScored(bScored)
    {
        const QFont body = PrintFont(BODYSIZE);
        const QFont bold = PrintFont(BODYSIZE, true);
        const QFont small = PrintFont(SMALLSIZE, true);
        m_Number = TTextBlock(QString::number(Item.nNumber), PrintFont(NUMBERSIZE, true), NUMBERCOLUMN - 80);
        if (bScored)
        {
            QString verdict = !Item.bAnswered ? QStringLiteral("NON DATA")
                              : Item.bRight   ? QStringLiteral("ESATTA")
                                              : QStringLiteral("ERRATA");
            if (Item.bGuessed)
                verdict += QStringLiteral("\nindovinata");
            m_Verdict = TTextBlock(verdict, small, NUMBERCOLUMN - 80);
        }
        m_Picture = PictureOf(Item.Jpeg);
        m_bHasPicture = !Item.Jpeg.empty();
        m_TextLeft = NUMBERCOLUMN + (m_bHasPicture ? PICTUREWIDTH + COLUMNGAP : 0);
        double textWidth = Width - m_TextLeft;
        if (Item.bTrueFalse)
            textWidth -= TRUEFALSECOLUMN + COLUMNGAP;
        m_Question = TTextBlock(Text(Item.Question), body, textWidth);
        double height = m_Question.Height();
        if (Item.bTrueFalse)
        {
            m_TrueFalseLeft = Width - TRUEFALSECOLUMN;
            m_LineHeight = QFontMetricsF(bold).height();
            if (bScored)
                m_RightTrueFalse =
                    TTextBlock(QStringLiteral("giusta: ") + Text(TPrintData::KeyText(Item)), bold, TRUEFALSECOLUMN);
            height = std::max(height, std::max(BOX, m_LineHeight) + 60 + m_RightTrueFalse.Height());
        }
        else
        {
            const double answerWidth = textWidth - ANSWERINDENT - (bScored ? RIGHTMARK : 0);
            for (std::size_t k = 0; k < Item.Answers.size(); ++k)
            {
                if (Item.Answers[k].empty())
                    continue;
                const bool bShowRight = bScored && Item.Correct[k];
                TAnswer answer;
                answer.nSlot = static_cast<int>(k);
                answer.Text = TTextBlock(Text(Item.Answers[k]), bShowRight ? bold : body, answerWidth);
                answer.Top = height + 60;
                height = answer.Top + std::max(answer.Text.Height(), BOX);
                m_Answers.push_back(std::move(answer));
            }
        }
        const double pictureHeight = m_bHasPicture ? PictureSize().height() : 0;
        const double numberHeight = m_Number.Height() + (bScored ? 40 + m_Verdict.Height() : 0);
        m_Height = std::max({height, pictureHeight, numberHeight}) + 2 * CARDPADDING;
        // A wrong answer is followed by why the right one is right, across the card under all of it.
        if (bScored && !Item.bRight && !Item.Explanation.empty())
        {
            m_ExplanationTop = m_Height - CARDPADDING + 60;
            m_Explanation = TTextBlock(QStringLiteral("Perch\u00E9: ") + Text(Item.Explanation),
                                       PrintFont(BODYSIZE, false, true), Width - NUMBERCOLUMN);
            m_Height = m_ExplanationTop + m_Explanation.Height() + CARDPADDING;
        }
    }

    /// True when the card prints an explanation.
    bool HasExplanation() const { return m_Explanation.Height() > 0; }

    double Height() const { return m_Height; }

    void Paint(QPainter& Painter, double Width) const
    {
        const double top = CARDPADDING;
        Painter.setPen(Qt::black);
        m_Number.Paint(Painter, 80, top);
        if (m_bScored)
        {
            m_Verdict.Paint(Painter, 80, top + m_Number.Height() + 40);
            // A wrong statement stands out by a heavy rule at its side, not by a colour.
            if (!m_Item.bRight)
                Painter.fillRect(QRectF(0, CARDPADDING / 2, WRONGBAR, m_Height - CARDPADDING), Qt::black);
        }
        if (m_bHasPicture)
        {
            const QSizeF size = PictureSize();
            const QRectF place(NUMBERCOLUMN, top, size.width(), size.height());
            if (m_Picture.isNull())
            {
                Painter.setPen(QPen(Qt::black, 8, Qt::DashLine));
                Painter.drawRect(place);
                TTextBlock(QStringLiteral("figura non leggibile"), PrintFont(SMALLSIZE), size.width() - 80,
                           Qt::AlignHCenter)
                    .Paint(Painter, place.left() + 40, place.center().y() - 60);
            }
            else
                Painter.drawImage(place, m_Picture);
        }
        Painter.setPen(Qt::black);
        m_Question.Paint(Painter, m_TextLeft, top);
        if (m_Item.bTrueFalse)
            PaintTrueFalse(Painter, top);
        for (const TAnswer& answer : m_Answers)
        {
            const double y = top + answer.Top;
            const std::size_t k = static_cast<std::size_t>(answer.nSlot);
            PaintBox(Painter, m_TextLeft, y, m_bScored && m_Item.Ticked[k]);
            Painter.setPen(Qt::black);
            TTextBlock(QString::number(answer.nSlot + 1), PrintFont(BODYSIZE, true), ANSWERINDENT)
                .Paint(Painter, m_TextLeft + BOX + BOXLABELGAP, y);
            answer.Text.Paint(Painter, m_TextLeft + ANSWERINDENT, y);
            if (m_bScored && m_Item.Correct[k])
                TTextBlock(QStringLiteral("giusta"), PrintFont(BODYSIZE, true, true), RIGHTMARK)
                    .Paint(Painter, Width - RIGHTMARK + COLUMNGAP, y);
        }
        if (HasExplanation())
        {
            Painter.setPen(Qt::black);
            m_Explanation.Paint(Painter, NUMBERCOLUMN, m_ExplanationTop);
        }
        Painter.setPen(QPen(Qt::black, 5));
        Painter.drawLine(QPointF(0, m_Height), QPointF(Width, m_Height));
    }

private:
    struct TAnswer
    {
        int nSlot = 0;
        TTextBlock Text;
        double Top = 0;
    };

    QSizeF PictureSize() const
    {
        if (m_Picture.isNull())
            return {PICTUREWIDTH, PICTUREHEIGHT};
        return QSizeF(m_Picture.size()).scaled(PICTUREWIDTH, PICTUREHEIGHT, Qt::KeepAspectRatio);
    }

    void PaintTrueFalse(QPainter& Painter, double Top) const
    {
        const QFont bold = PrintFont(BODYSIZE, true);
        double x = m_TrueFalseLeft;
        const double boxTop = Top + std::max(0.0, (m_LineHeight - BOX) / 2);
        for (int k = 0; k < 2; ++k)
        {
            PaintBox(Painter, x, boxTop, m_bScored && m_Item.Ticked[static_cast<std::size_t>(k)]);
            Painter.setPen(Qt::black);
            TTextBlock(k == 0 ? QStringLiteral("V") : QStringLiteral("F"), bold, 200)
                .Paint(Painter, x + BOX + BOXLABELGAP, Top);
            x += TRUEFALSECOLUMN / 2;
        }
        m_RightTrueFalse.Paint(Painter, m_TrueFalseLeft, Top + std::max(BOX, m_LineHeight) + 60);
    }

    const TPrintItem& m_Item;
    bool m_bScored;
    TTextBlock m_Number;
    TTextBlock m_Verdict;
    TTextBlock m_Question;
    TTextBlock m_RightTrueFalse;
    TTextBlock m_Explanation;
    double m_ExplanationTop = 0;
    std::vector<TAnswer> m_Answers;
    QImage m_Picture;
    bool m_bHasPicture = false;
    double m_TextLeft = 0;
    double m_TrueFalseLeft = 0;
    double m_LineHeight = 0;
    double m_Height = 0;
};

// The heading on a section's first page: title, subtitle, the lines to fill in, the result.
class THeading
{
public:
    THeading(const TPrintSection& Section, double Width) : m_Section(Section)
    {
        m_Title = TTextBlock(Text(Section.Title), PrintFont(TITLESIZE, true), Width * 0.6);
        m_Subtitle = TTextBlock(Text(Section.Subtitle), PrintFont(BODYSIZE), Width * 0.4 - COLUMNGAP, Qt::AlignRight);
        m_Height = std::max(m_Title.Height(), m_Subtitle.Height()) + 100;
        if (Section.bFormLines)
        {
            m_FormTop = m_Height;
            m_Height += QFontMetricsF(PrintFont(BODYSIZE)).height() + 140;
        }
        if (Section.Kind == TPrintKind::Sheet)
        {
            bool bTrueFalseOnly = true;
            for (const TPrintItem& item : Section.Items)
                bTrueFalseOnly = bTrueFalseOnly && item.bTrueFalse;
            m_Instructions =
                TTextBlock(bTrueFalseOnly ? QStringLiteral("Per ogni affermazione segnare con una X la casella V se è "
                                                           "vera, F se è falsa.")
                                          : QStringLiteral("Segnare con una X la casella V (vera) o F (falsa) di ogni "
                                                           "affermazione, e le risposte esatte delle altre domande."),
                           PrintFont(BODYSIZE, false, true), Width);
        }
        if (!Section.Result.empty())
            m_Instructions = TTextBlock(Text(Section.Result), PrintFont(BODYSIZE, true), Width);
        m_InstructionsTop = m_Height;
        m_Height += m_Instructions.Height() + 80;
    }

    double Height() const { return m_Height; }

    void Paint(QPainter& Painter, double Width) const
    {
        Painter.setPen(Qt::black);
        m_Title.Paint(Painter, 0, 0);
        m_Subtitle.Paint(Painter, Width * 0.6 + COLUMNGAP, 0);
        if (m_Section.bFormLines)
        {
            // Three fields side by side: a label, then the value given or a line to write on.
            const QFont font = PrintFont(BODYSIZE);
            const QFontMetricsF metrics(font);
            const struct
            {
                QString Label;
                QString Value;
                double Share;
            } fields[] = {{QStringLiteral("Autoscuola"), QString(), 0.38},
                          {QStringLiteral("Candidato"), Text(m_Section.Candidate), 0.38},
                          {QStringLiteral("Data"), Text(m_Section.Date), 0.24}};
            double x = 0;
            const double baseline = m_FormTop + metrics.ascent();
            for (const auto& field : fields)
            {
                const double fieldWidth = Width * field.Share - COLUMNGAP;
                Painter.setFont(font);
                Painter.setPen(Qt::black);
                Painter.drawText(QPointF(x, baseline), field.Label);
                const double valueLeft = x + metrics.horizontalAdvance(field.Label) + 60;
                if (!field.Value.isEmpty())
                    Painter.drawText(QPointF(valueLeft, baseline),
                                     metrics.elidedText(field.Value, Qt::ElideRight, x + fieldWidth - valueLeft));
                else
                {
                    Painter.setPen(QPen(Qt::black, 5));
                    Painter.drawLine(QPointF(valueLeft, baseline + 25), QPointF(x + fieldWidth, baseline + 25));
                }
                x += Width * field.Share;
            }
        }
        m_Instructions.Paint(Painter, 0, m_InstructionsTop);
        Painter.setPen(QPen(Qt::black, 10));
        Painter.drawLine(QPointF(0, m_Height - 20), QPointF(Width, m_Height - 20));
    }

private:
    const TPrintSection& m_Section;
    TTextBlock m_Title;
    TTextBlock m_Subtitle;
    TTextBlock m_Instructions;
    double m_FormTop = 0;
    double m_InstructionsTop = 0;
    double m_Height = 0;
};

// A row of the key's grid: up to KEYCOLUMNS statements with their right answers.
class TKeyRow
{
public:
    TKeyRow(const std::vector<TPrintItem>& Items, std::size_t nFirst, double Width)
    {
        const double cell = Width / KEYCOLUMNS;
        for (std::size_t i = nFirst; i < Items.size() && i < nFirst + static_cast<std::size_t>(KEYCOLUMNS); ++i)
        {
            m_Numbers.emplace_back(QString::number(Items[i].nNumber) + QStringLiteral("."), PrintFont(BODYSIZE), 340,
                                   Qt::AlignRight);
            m_Answers.emplace_back(Text(TPrintData::KeyText(Items[i])), PrintFont(BODYSIZE, true), cell - 460);
            m_Height = std::max({m_Height, m_Numbers.back().Height(), m_Answers.back().Height()});
        }
        m_Height += 90;
    }
    double Height() const { return m_Height; }
    void Paint(QPainter& Painter, double Width) const
    {
        const double cell = Width / KEYCOLUMNS;
        Painter.setPen(Qt::black);
        for (std::size_t i = 0; i < m_Numbers.size(); ++i)
        {
            m_Numbers[i].Paint(Painter, cell * static_cast<double>(i), 45);
            m_Answers[i].Paint(Painter, cell * static_cast<double>(i) + 420, 45);
        }
    }

private:
    std::vector<TTextBlock> m_Numbers;
    std::vector<TTextBlock> m_Answers;
    double m_Height = 0;
};

// A key's explanation of one statement: its number and why.
class TKeyExplanation
{
public:
    TKeyExplanation(const TPrintItem& Item, double Width)
        : m_Number(QString::number(Item.nNumber) + QStringLiteral("."), PrintFont(BODYSIZE, true), 340, Qt::AlignRight),
          m_Text(Text(Item.Explanation), PrintFont(BODYSIZE), Width - 420)
    {
        m_Height = std::max(m_Number.Height(), m_Text.Height()) + 50;
    }
    double Height() const { return m_Height; }
    void Paint(QPainter& Painter, double) const
    {
        Painter.setPen(Qt::black);
        m_Number.Paint(Painter, 0, 25);
        m_Text.Paint(Painter, 420, 25);
    }

private:
    TTextBlock m_Number;
    TTextBlock m_Text;
    double m_Height = 0;
};

// A paragraph of its own, with room above it.
class TParagraph
{
public:
    TParagraph(const QString& Text, const QFont& Font, double Width, double Above = 120)
        : m_Text(Text, Font, Width), m_Above(Above)
    {
    }
    double Height() const { return m_Above + m_Text.Height(); }
    void Paint(QPainter& Painter, double) const
    {
        Painter.setPen(Qt::black);
        m_Text.Paint(Painter, 0, m_Above);
    }

private:
    TTextBlock m_Text;
    double m_Above;
};

// A row of a table: cells side by side, each its share of the width; a heading row is bold and ruled.
class TTableRow
{
public:
    TTableRow(const QStringList& Cells, const std::vector<double>& Shares, bool bHeading, double Width)
        : m_bHeading(bHeading)
    {
        double x = 0;
        for (qsizetype i = 0; i < Cells.size(); ++i)
        {
            const double cell = Width * Shares[static_cast<std::size_t>(i)];
            m_Cells.emplace_back(Cells[i], PrintFont(BODYSIZE, bHeading), cell - COLUMNGAP,
                                 i == 0 ? Qt::AlignLeft : Qt::AlignRight);
            m_Left.push_back(x);
            m_Height = std::max(m_Height, m_Cells.back().Height());
            x += cell;
        }
        m_Height += 70;
    }
    double Height() const { return m_Height; }
    void Paint(QPainter& Painter, double Width) const
    {
        Painter.setPen(Qt::black);
        for (std::size_t i = 0; i < m_Cells.size(); ++i)
            m_Cells[i].Paint(Painter, m_Left[i], 35);
        Painter.setPen(QPen(Qt::black, m_bHeading ? 8 : 3));
        Painter.drawLine(QPointF(0, m_Height), QPointF(Width, m_Height));
    }

private:
    std::vector<TTextBlock> m_Cells;
    std::vector<double> m_Left;
    bool m_bHeading;
    double m_Height = 0;
};

// The last exams' errors as bars, oldest left: a passed exam's bar is outlined, a failed one's
// filled, and a dashed line marks the most errors that pass, so the chart reads without colour.
class TExamChart
{
public:
    static constexpr double CHARTHEIGHT = 2200;

    TExamChart(const TPrintReport& Report, double) : m_Report(Report)
    {
        for (const TReportExam& exam : Report.Exams)
            m_nTop = std::max(m_nTop, exam.nErrors);
        m_nTop = std::max(m_nTop, Report.nMaxErrors + 1);
    }
    double Height() const { return CHARTHEIGHT + 500; }
    void Paint(QPainter& Painter, double Width) const
    {
        const QFont small = PrintFont(SMALLSIZE);
        const QFontMetricsF metrics(small);
        const double left = 500, top = 200, bottom = top + CHARTHEIGHT;
        const double plot = Width - left;
        const auto yOf = [&](double nErrors) { return bottom - CHARTHEIGHT * nErrors / m_nTop; };
        Painter.setFont(small);
        Painter.setPen(QPen(Qt::black, 6));
        Painter.drawLine(QPointF(left, top), QPointF(left, bottom));
        Painter.drawLine(QPointF(left, bottom), QPointF(Width, bottom));
        Painter.drawText(QPointF(0, top + metrics.ascent()), QStringLiteral("errori"));
        for (const int nMark : {0, m_Report.nMaxErrors, m_nTop})
            Painter.drawText(QPointF(left - 80 - metrics.horizontalAdvance(QString::number(nMark)),
                                     yOf(nMark) + metrics.ascent() / 2),
                             QString::number(nMark));
        const std::size_t nExams = m_Report.Exams.size();
        const double slot = nExams ? plot / static_cast<double>(std::max<std::size_t>(nExams, 10)) : plot;
        for (std::size_t i = 0; i < nExams; ++i)
        {
            const TReportExam& exam = m_Report.Exams[i];
            const double x = left + slot * static_cast<double>(i) + slot * 0.2;
            const QRectF bar(x, yOf(exam.nErrors), slot * 0.6, bottom - yOf(exam.nErrors));
            Painter.setPen(QPen(Qt::black, 8));
            Painter.setBrush(exam.bPassed ? Qt::NoBrush : QBrush(Qt::black));
            Painter.drawRect(bar);
            Painter.setBrush(Qt::NoBrush);
            const QString value = QString::number(exam.nErrors);
            Painter.drawText(QPointF(bar.center().x() - metrics.horizontalAdvance(value) / 2, bar.top() - 40), value);
            const QString label = QString::number(i + 1);
            Painter.drawText(
                QPointF(bar.center().x() - metrics.horizontalAdvance(label) / 2, bottom + 60 + metrics.ascent()),
                label);
        }
        Painter.setPen(QPen(Qt::black, 8, Qt::DashLine));
        Painter.drawLine(QPointF(left, yOf(m_Report.nMaxErrors)), QPointF(Width, yOf(m_Report.nMaxErrors)));
        Painter.setPen(Qt::black);
        Painter.drawText(QPointF(left, bottom + 200 + metrics.ascent()),
                         QStringLiteral("Barra piena: esame non superato; barra vuota: superato; linea tratteggiata: "
                                        "il massimo di errori per superarlo."));
    }

private:
    const TPrintReport& m_Report;
    int m_nTop = 1;
};

// Any block a section is made of.
class TBlock
{
public:
    virtual ~TBlock() = default;
    virtual double Height() const = 0;
    virtual void Paint(QPainter& Painter, double Width) const = 0;
};

template <typename T> class TBlockOf : public TBlock
{
public:
    template <typename... A> explicit TBlockOf(A&&... Args) : m_Block(std::forward<A>(Args)...) {}
    double Height() const override { return m_Block.Height(); }
    void Paint(QPainter& Painter, double Width) const override { m_Block.Paint(Painter, Width); }
    const T& Content() const { return m_Block; }

private:
    T m_Block;
};

using TBlocks = std::vector<std::unique_ptr<TBlock>>;

QString Percent(int nPart, int nWhole)
{
    return nWhole > 0 ? QString::number(100.0 * nPart / nWhole, 'f', 0) + QStringLiteral(" %") : QStringLiteral("-");
}

void AddReport(const TPrintReport& Report, double Width, TBlocks& Blocks)
{
    const QFont heading = PrintFont(NUMBERSIZE, true);
    const std::vector<double> shares = {0.55, 0.15, 0.15, 0.15};
    Blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(QStringLiteral("Argomenti"), heading, Width, 100));
    Blocks.push_back(
        std::make_unique<TBlockOf<TTableRow>>(QStringList{QStringLiteral("Argomento"), QStringLiteral("Risposte"),
                                                          QStringLiteral("Esatte"), QStringLiteral("Esatte %")},
                                              shares, true, Width));
    int nAnswers = 0, nRight = 0;
    for (const TReportTopic& topic : Report.Topics)
    {
        nAnswers += topic.nAnswers;
        nRight += topic.nRight;
        Blocks.push_back(std::make_unique<TBlockOf<TTableRow>>(
            QStringList{Text(topic.Name), QString::number(topic.nAnswers), QString::number(topic.nRight),
                        Percent(topic.nRight, topic.nAnswers)},
            shares, false, Width));
    }
    Blocks.push_back(std::make_unique<TBlockOf<TTableRow>>(
        QStringList{QStringLiteral("Tutti gli argomenti"), QString::number(nAnswers), QString::number(nRight),
                    Percent(nRight, nAnswers)},
        shares, true, Width));
    Blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(
        Report.PassChance ? QStringLiteral("Probabilit\u00E0 di superare oggi l'esame: %1 %")
                                .arg(QString::number(*Report.PassChance * 100, 'f', 0))
                          : QStringLiteral("Probabilit\u00E0 di superare oggi l'esame: non ancora calcolabile."),
        PrintFont(BODYSIZE, true), Width, 200));
    Blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(QStringLiteral("Ultimi esami"), heading, Width, 250));
    if (Report.Exams.empty())
    {
        Blocks.push_back(
            std::make_unique<TBlockOf<TParagraph>>(QStringLiteral("Nessun esame ancora."), PrintFont(BODYSIZE), Width));
        return;
    }
    Blocks.push_back(std::make_unique<TBlockOf<TExamChart>>(Report, Width));
    for (std::size_t i = 0; i < Report.Exams.size(); ++i)
    {
        const TReportExam& exam = Report.Exams[i];
        QString line =
            QStringLiteral("%1. %2: %3 su %4, %5")
                .arg(i + 1)
                .arg(Text(exam.When))
                .arg(exam.nErrors == 1 ? QStringLiteral("1 errore") : QStringLiteral("%1 errori").arg(exam.nErrors))
                .arg(exam.nSize)
                .arg(exam.bPassed ? QStringLiteral("superato") : QStringLiteral("non superato"));
        if (exam.bTimedOut)
            line += QStringLiteral(" (tempo scaduto)");
        Blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(line, PrintFont(BODYSIZE), Width, 30));
    }
}

void PaintFooter(QPainter& Painter, const TPrintSection& Section, int nPage, int nPages, double Width, double Bottom,
                 bool bCredit)
{
    const QFont font = PrintFont(SMALLSIZE);
    const QFontMetricsF metrics(font);
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    // A licence that asks for credit gets it on the very page that uses the explanations.
    if (bCredit && !Section.Credit.empty())
        Painter.drawText(
            QPointF(0, Bottom - metrics.descent() - metrics.lineSpacing()),
            metrics.elidedText(QStringLiteral("Spiegazioni: ") + Text(Section.Credit), Qt::ElideRight, Width));
    QString left = Text(Section.Title);
    if (!Section.Subtitle.empty())
        left += QStringLiteral(" · ") + Text(Section.Subtitle);
    const QString right = QStringLiteral("Pagina %1 di %2").arg(nPage).arg(nPages);
    const double baseline = Bottom - metrics.descent();
    Painter.drawText(QPointF(0, baseline),
                     metrics.elidedText(left, Qt::ElideRight, Width - metrics.horizontalAdvance(right) - COLUMNGAP));
    Painter.drawText(QPointF(Width - metrics.horizontalAdvance(right), baseline), right);
}

} // namespace

int TPrintLayout::Print(const TPrintDocument& Document, QPagedPaintDevice& Device)
{
    QPainter painter;
    if (!painter.begin(&Device))
        throw EFileError("Impossibile preparare la stampa.");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(Device.logicalDpiX() / UNITSPERINCH, Device.logicalDpiY() / UNITSPERINCH);
    const double width = Device.width() * UNITSPERINCH / Device.logicalDpiX();
    const double height = Device.height() * UNITSPERINCH / Device.logicalDpiY();
    const double body = height - FOOTERHEIGHT;

    int nPainted = 0;
    for (const TPrintSection& section : Document.Sections)
    {
        const THeading heading(section, width);
        TBlocks blocks;
        // Which blocks carry an explanation, for the credit in their pages' footers.
        std::vector<bool> bExplains;
        if (section.Kind == TPrintKind::Key)
        {
            for (std::size_t i = 0; i < section.Items.size(); i += static_cast<std::size_t>(KEYCOLUMNS))
                blocks.push_back(std::make_unique<TBlockOf<TKeyRow>>(section.Items, i, width));
            bExplains.assign(blocks.size(), false);
            bool bHeading = false;
            for (const TPrintItem& item : section.Items)
                if (section.bExplanations && !item.Explanation.empty())
                {
                    if (!bHeading)
                    {
                        blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(
                            QStringLiteral("Spiegazioni"), PrintFont(NUMBERSIZE, true), width, 90));
                        bExplains.push_back(false);
                        bHeading = true;
                    }
                    blocks.push_back(std::make_unique<TBlockOf<TKeyExplanation>>(item, width));
                    bExplains.push_back(true);
                }
        }
        else if (section.Kind == TPrintKind::Report)
            AddReport(section.Report, width, blocks);
        else
            for (const TPrintItem& item : section.Items)
            {
                auto pCard = std::make_unique<TBlockOf<TCard>>(item, section.Kind == TPrintKind::Scored, width);
                bExplains.resize(blocks.size(), false);
                bExplains.push_back(pCard->Content().HasExplanation());
                blocks.push_back(std::move(pCard));
            }
        bExplains.resize(blocks.size(), false);
        std::vector<double> heights;
        for (const auto& block : blocks)
            heights.push_back(block->Height());
        const std::vector<TPagePlace> places = TPagination::Place(heights, body, heading.Height(), CARDGAP);
        const int nPages = TPagination::PageCount(places);

        std::size_t nBlock = 0;
        for (int nPage = 0; nPage < nPages; ++nPage)
        {
            bool bCredit = false;
            if (nPainted > 0 && !Device.newPage())
                throw EFileError("Impossibile aggiungere una pagina alla stampa.");
            ++nPainted;
            if (nPage == 0)
                heading.Paint(painter, width);
            for (; nBlock < blocks.size() && places[nBlock].nPage == nPage; ++nBlock)
            {
                painter.save();
                painter.translate(0, places[nBlock].Top);
                painter.scale(places[nBlock].Scale, places[nBlock].Scale);
                blocks[nBlock]->Paint(painter, width / places[nBlock].Scale);
                painter.restore();
                bCredit = bCredit || bExplains[nBlock];
            }
            PaintFooter(painter, section, nPage + 1, nPages, width, height, bCredit);
        }
    }
    painter.end();
    return nPainted;
}
