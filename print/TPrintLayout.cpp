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

// Font sizes in layout units, so 105 prints as 10.5 points once Print has scaled the painter.
constexpr int BODYSIZE = 105;
constexpr int SMALLSIZE = 78;
constexpr int TITLESIZE = 160;
constexpr int NUMBERSIZE = 120;

// Number and verdict are painted 80 units in and wrapped at 480; the 80 on the left leave room for
// the 35-unit bar beside a wrong statement.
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

// Sizes the font in pixels because a pixel is one layout unit under Print's scaling. A point size
// would be converted by the device's resolution and then scaled a second time.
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
    // The pair must be folded first: replaced one by one, the two characters of "\r\n" would each
    // become a separator and leave an empty line between the texts.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    Text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return Text;
}

// A text wrapped at a width, ready to be painted anywhere.
class TTextBlock
{
public:
    // An empty block has height 0 and paints nothing, so the owners can add its height and paint
    // it without asking whether the optional text exists.
    TTextBlock() = default;
    // Breaks the text into lines of at most Width and stacks them: each line is placed at the
    // height reached so far, which then grows by that line. The final sum is what Height reports
    // to the layout of the surrounding block.
    TTextBlock(const QString& Text, const QFont& Font, double Width, Qt::Alignment Align = Qt::AlignLeft)
        : m_pLayout(std::make_unique<QTextLayout>(LineBreaks(Text), Font))
    {
        QTextOption option(Align);
        // A word wider than the column is broken inside the word; with plain word wrapping it
        // would run over the neighbouring column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_pLayout->setTextOption(option);
        m_pLayout->beginLayout();
        for (QTextLine line = m_pLayout->createLine(); line.isValid(); line = m_pLayout->createLine())
        {
            // Columns are computed by subtraction, so a narrow page could make the width zero or
            // negative; the floor of one unit keeps each line's width positive.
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
    // QTextLayout can be neither copied nor moved. Holding it by pointer makes the block movable,
    // which assigning a new block to a member and growing a vector of blocks both need.
    std::unique_ptr<QTextLayout> m_pLayout;
    double m_Height = 0;
};

// Returns a null image both for no picture and for one that cannot be decoded. TCard tells the two
// apart by whether there were any JPEG bytes.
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
        // Copied row by row because QImage pads each scan line to a multiple of four bytes: a
        // picture 201 pixels wide has 603 bytes of colour in a 604-byte line, so one single copy
        // would skew it.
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

// Leaves its own pen and an empty brush on the painter, which is why callers set the black pen
// again before drawing text. The cross is inset by 15 units: in a 95-unit box it runs from 15 to
// 80.
void PaintBox(QPainter& Painter, double x, double y, bool bTicked, double Side = BOX)
{
    Painter.setPen(QPen(Qt::black, 8));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(QRectF(x, y, Side, Side));
    if (bTicked)
    {
        Painter.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap));
        Painter.drawLine(QPointF(x + 15, y + 15), QPointF(x + Side - 15, y + Side - 15));
        Painter.drawLine(QPointF(x + Side - 15, y + 15), QPointF(x + 15, y + Side - 15));
    }
}

// One statement's card, measured at construction and painted at any place.
class TCard
{
public:
    // Measures everything once, so that pagination can use Height before anything is painted.
    // Heights and answer positions are counted from the top of the content, without the padding;
    // the padding is added at the end, and Paint shifts the whole content by it.
    TCard(const TPrintItem& Item, bool bScored, double Width) : m_Item(Item), m_bScored(bScored)
    {
        const QFont body = PrintFont(BODYSIZE);
        const QFont bold = PrintFont(BODYSIZE, true);
        const QFont small = PrintFont(SMALLSIZE, true);
        m_Number = TTextBlock(QString::number(Item.nNumber), PrintFont(NUMBERSIZE, true), NUMBERCOLUMN - 80);
        if (bScored)
        {
            // A missing answer takes precedence over bRight in the wording. The bar and the
            // explanation look at bRight alone, so an unanswered statement that is not right gets
            // them too.
            QString verdict = !Item.bAnswered ? QStringLiteral("NON DATA")
                              : Item.bRight   ? QStringLiteral("ESATTA")
                                              : QStringLiteral("ERRATA");
            if (Item.bGuessed)
                verdict += QStringLiteral("\nindovinata");
            m_Verdict = TTextBlock(verdict, small, NUMBERCOLUMN - 80);
        }
        m_Picture = PictureOf(Item.Jpeg);
        // Taken from the bytes, not from the decoded image: an unreadable picture still reserves
        // its column, where Paint draws the dashed frame.
        m_bHasPicture = !Item.Jpeg.empty();
        // Without a picture the text starts at 560, with one at 560 + 960 + 120 = 1640. On the A4
        // page of TPdfExport, about 5102 units wide, that leaves some 3462 for the text, and 2442
        // once a true/false card gives up 1020 for its boxes.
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
            // The boxes' column counts even beside a one-line statement. On an unscored card
            // m_RightTrueFalse is empty and adds no height.
            height = std::max(height, std::max(BOX, m_LineHeight) + 60 + m_RightTrueFalse.Height());
        }
        else
        {
            // A scored card reserves the "giusta" column for every answer, right or wrong, so that
            // all its answers wrap at the same width.
            const double answerWidth = textWidth - ANSWERINDENT - (bScored ? RIGHTMARK : 0);
            for (std::size_t k = 0; k < Item.Answers.size(); ++k)
            {
                // An empty slot takes no room, but nSlot keeps the original index. Answers in
                // slots 1 and 3 are thus printed as 1 and 3, matching their ticks and the numbers
                // given by KeyText.
                if (Item.Answers[k].empty())
                    continue;
                const bool bShowRight = bScored && Item.Correct[k];
                TAnswer answer;
                answer.nSlot = static_cast<int>(k);
                answer.Text = TTextBlock(Text(Item.Answers[k]), bShowRight ? bold : body, answerWidth);
                // Each answer begins 60 units below the end of the one before, and takes at least
                // the height of its box, so the boxes of short answers cannot touch.
                answer.Top = height + 60;
                height = answer.Top + std::max(answer.Text.Height(), BOX);
                m_Answers.push_back(std::move(answer));
            }
        }
        const double pictureHeight = m_bHasPicture ? PictureSize().height() : 0;
        const double numberHeight = m_Number.Height() + (bScored ? 40 + m_Verdict.Height() : 0);
        // Number, picture and text stand side by side, so the tallest decides. With text 400,
        // picture 720 and number 150 high, the card is 720 + 140 = 860.
        m_Height = std::max({height, pictureHeight, numberHeight}) + 2 * CARDPADDING;
        // A wrong answer is followed by why the right one is right, across the card under all of it.
        if (bScored && !Item.bRight && !Item.Explanation.empty())
        {
            // Starts 60 units below the content, inside what was the bottom padding, and the
            // padding is added again after it. A card of 860 puts the explanation at 850; if that
            // is 300 high, the card grows to 850 + 300 + 70 = 1220.
            m_ExplanationTop = m_Height - CARDPADDING + 60;
            m_Explanation = TTextBlock(QStringLiteral("Perch\u00E9: ") + Text(Item.Explanation),
                                       PrintFont(BODYSIZE, false, true), Width - NUMBERCOLUMN);
            m_Height = m_ExplanationTop + m_Explanation.Height() + CARDPADDING;
        }
    }

    /// True when the card prints an explanation.
    bool HasExplanation() const { return m_Explanation.Height() > 0; }

    double Height() const { return m_Height; }
    // Half of the room above and below the content may go, to keep a card off a page of its own.
    double Slack() const { return CARDPADDING; }

    void Paint(QPainter& Painter, double Width, double Squeeze) const
    {
        // Half of the squeeze is taken above the content and half below. At the full slack of 70,
        // the padding shrinks from 70 to 35 on both sides and the card becomes 70 lower, while the
        // content keeps its size.
        const double top = CARDPADDING - Squeeze / 2;
        const double height = m_Height - Squeeze;
        Painter.setPen(Qt::black);
        m_Number.Paint(Painter, 80, top);
        if (m_bScored)
        {
            m_Verdict.Paint(Painter, 80, top + m_Number.Height() + 40);
            // A wrong statement stands out by a heavy rule at its side, not by a colour.
            if (!m_Item.bRight)
                Painter.fillRect(QRectF(0, top / 2, WRONGBAR, height - top), Qt::black);
        }
        if (m_bHasPicture)
        {
            const QSizeF size = PictureSize();
            const QRectF place(NUMBERCOLUMN, top, size.width(), size.height());
            if (m_Picture.isNull())
            {
                Painter.setPen(QPen(Qt::black, 8, Qt::DashLine));
                Painter.drawRect(place);
                // Built while painting because only a broken picture needs it. The frame has the
                // full picture size, and the text keeps 40 units from either side of it.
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
            // Ticks and right answers show on a scored card alone, so a sheet for the candidate
            // has empty boxes even if its items carry an answer.
            PaintBox(Painter, m_TextLeft, y, m_bScored && m_Item.Ticked[k]);
            Painter.setPen(Qt::black);
            TTextBlock(QString::number(answer.nSlot + 1), PrintFont(BODYSIZE, true), ANSWERINDENT)
                .Paint(Painter, m_TextLeft + BOX + BOXLABELGAP, y);
            answer.Text.Paint(Painter, m_TextLeft + ANSWERINDENT, y);
            // The answer column ends at Width - 560, and the word starts 120 units further right,
            // so a full line of answer text cannot run into it.
            if (m_bScored && m_Item.Correct[k])
                TTextBlock(QStringLiteral("giusta"), PrintFont(BODYSIZE, true, true), RIGHTMARK)
                    .Paint(Painter, Width - RIGHTMARK + COLUMNGAP, y);
        }
        if (HasExplanation())
        {
            Painter.setPen(Qt::black);
            // m_ExplanationTop is measured from the top of the unsqueezed card, padding included.
            // Taking off half the squeeze moves it up exactly as far as the rest of the content.
            m_Explanation.Paint(Painter, NUMBERCOLUMN, m_ExplanationTop - Squeeze / 2);
        }
        // The rule lies on the card's lower edge, where the next card begins, so neighbouring
        // cards share one line.
        Painter.setPen(QPen(Qt::black, 5));
        Painter.drawLine(QPointF(0, height), QPointF(Width, height));
    }

private:
    struct TAnswer
    {
        int nSlot = 0;
        TTextBlock Text;
        // Counted from the top of the content; Paint adds the padding left after the squeeze.
        double Top = 0;
    };

    // Fits the picture into 960 x 720 without distorting it, enlarging small ones too: 400 x 200
    // pixels become 960 x 480. The constructor and Paint both call it, so the room reserved is the
    // room used.
    QSizeF PictureSize() const
    {
        if (m_Picture.isNull())
            return {PICTUREWIDTH, PICTUREHEIGHT};
        return QSizeF(m_Picture.size()).scaled(PICTUREWIDTH, PICTUREHEIGHT, Qt::KeepAspectRatio);
    }

    // Slot 0 is V and slot 1 is F, as in KeyText, with the boxes 450 units apart. When the text
    // line is taller than a box, the box moves down by half the difference: 15 units for a line of
    // 125.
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

    // A reference, not a copy: the item must outlive the card. Print meets this by making cards
    // from the items of the document it was given, which it holds for the whole run.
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

// The statements of a sheet in rows of GRIDCOLUMNS, as its answer grid and its key lay them out,
// so that the key laid beside the grid reads cell against cell.
constexpr std::size_t GRIDCOLUMNS = 10;
constexpr double GRIDNUMBER = 150; // where a cell's number ends
// On a page 5102 units wide a cell has 510. The first box starts at 15 + 150 + 35 = 200, and three
// boxes with two gaps take 296, ending at 496. Widening any of these sizes may push the third box
// over the cell's edge.
constexpr double GRIDBOX = 80;     // a grid box's side: three and a number fit a tenth of the width
constexpr double GRIDBOXGAP = 28;  // between a cell's boxes
constexpr double GRIDROWGAP = 60;
constexpr double GRIDINDENT = 15; // the number and boxes of a cell, centred in it
constexpr double KEYNUMBER = 140; // where a key cell's smaller number ends

// One sheet's key: its name, then the right answers cell by cell.
class TKeyGrid
{
public:
    // Copies all it needs into text blocks and keeps no reference to Key, so Print may pass a
    // temporary key.
    TKeyGrid(const TPrintKey& Key, double Width) : m_Label(Text(Key.Label), PrintFont(BODYSIZE, true), Width)
    {
        const double cell = Width / static_cast<double>(GRIDCOLUMNS);
        double rowHeight = 0;
        for (std::size_t i = 0; i < Key.Items.size(); ++i)
        {
            m_Numbers.emplace_back(QString::number(Key.Items[i].nNumber) + QStringLiteral("."), PrintFont(SMALLSIZE),
                                   KEYNUMBER, Qt::AlignRight);
            // In a cell of 510 the answer gets 330 units and is painted from 165, which leaves 15
            // before the frame on the right.
            m_Answers.emplace_back(Text(TPrintData::GridKeyText(Key.Items[i])), PrintFont(BODYSIZE, true),
                                   cell - KEYNUMBER - 40);
            rowHeight = std::max(rowHeight, m_Answers.back().Height());
            // A row closes at its tenth cell or at the last statement, with the height of its
            // tallest answer. For 23 statements this happens at indexes 9, 19 and 22 and gives
            // three heights, which Paint looks up by i / GRIDCOLUMNS.
            if ((i + 1) % GRIDCOLUMNS == 0 || i + 1 == Key.Items.size())
            {
                m_RowHeights.push_back(rowHeight + GRIDROWGAP);
                rowHeight = 0;
            }
        }
        m_Height = CARDPADDING + m_Label.Height() + 60;
        for (const double height : m_RowHeights)
            m_Height += height;
        m_Height += CARDPADDING;
    }
    double Height() const { return m_Height; }
    double Slack() const { return CARDPADDING; }
    void Paint(QPainter& Painter, double Width, double Squeeze) const
    {
        const double cell = Width / static_cast<double>(GRIDCOLUMNS);
        double y = CARDPADDING - Squeeze / 2;
        Painter.setPen(Qt::black);
        m_Label.Paint(Painter, 0, y);
        y += m_Label.Height() + 60;
        for (std::size_t i = 0; i < m_Numbers.size(); ++i)
        {
            const std::size_t nRow = i / GRIDCOLUMNS, nColumn = i % GRIDCOLUMNS;
            const double x = cell * static_cast<double>(nColumn);
            // Cells framed as the grid's are, so that a row of the key lies along a row of the grid.
            Painter.setPen(QPen(Qt::black, 3));
            Painter.drawRect(QRectF(x, y, cell, m_RowHeights[nRow]));
            Painter.setPen(Qt::black);
            const double textTop = y + GRIDROWGAP / 2 + 10;
            m_Numbers[i].Paint(Painter, x, textTop + 15);
            m_Answers[i].Paint(Painter, x + KEYNUMBER + 25, textTop);
            // All cells of a row share one y, so it moves down only after the tenth. An incomplete
            // last row needs no step, as nothing follows it.
            if (nColumn + 1 == GRIDCOLUMNS)
                y += m_RowHeights[nRow];
        }
    }

private:
    TTextBlock m_Label;
    std::vector<TTextBlock> m_Numbers;
    std::vector<TTextBlock> m_Answers;
    std::vector<double> m_RowHeights;
    double m_Height = 0;
};

// What a sheet asks of the candidate, by the kinds of its statements.
QString Instructions(const TPrintSection& Section)
{
    bool bTrueFalse = false, bThreeAnswers = false;
    // The conditional picks which flag to set, so one pass finds which kinds occur. A section
    // without statements sets neither and gets the true/false wording, since the missing
    // three-answer kind is tested first.
    for (const TPrintItem& item : Section.Items)
        (item.bTrueFalse ? bTrueFalse : bThreeAnswers) = true;
    // Fills the %1 after "X"; without a grid it is empty and the sentence closes up.
    const QString where = Section.bAnswerGrid ? QStringLiteral(" nella griglia qui sopra") : QString();
    if (!bThreeAnswers)
        return QStringLiteral("Per ogni affermazione segnare con una X%1 la casella V se \u00E8 vera, F se \u00E8 "
                              "falsa.")
            .arg(where);
    if (!bTrueFalse)
        return QStringLiteral("Per ogni domanda segnare con una X%1 la casella di ogni risposta esatta (1, 2 o 3): "
                              "le risposte esatte possono essere pi\u00F9 d'una.")
            .arg(where);
    return QStringLiteral("Segnare con una X%1 la casella V (vera) o F (falsa) di ogni affermazione, e le risposte "
                          "esatte (1, 2 o 3) delle altre domande.")
        .arg(where);
}

// A sheet's answer grid: a cell per statement, GRIDCOLUMNS to a row, each with its number and its
// boxes (V and F, or one per answer), then boxes for the errors and the verdict.
class TAnswerGrid
{
public:
    // The grid of a heading that shows none: no statements, height 0, and a Paint that returns at
    // once.
    TAnswerGrid() = default;
    // Keeps a pointer to Items, which must outlive the grid. A pointer, unlike a reference, lets
    // THeading replace its default grid by assignment once it knows that one is wanted.
    TAnswerGrid(const std::vector<TPrintItem>& Items) : m_pItems(&Items)
    {
        const QFontMetricsF small(PrintFont(SMALLSIZE, true));
        m_LabelHeight = small.height();
        m_RowHeight = m_LabelHeight + 20 + GRIDBOX + GRIDROWGAP;
        // Rounds up to whole rows: 30 statements need 3 rows and 31 need 4. Paint repeats this sum
        // to find where the teacher's boxes go, so the two must stay equal, as must the 80 units
        // above those boxes.
        const std::size_t nRows = (Items.size() + GRIDCOLUMNS - 1) / GRIDCOLUMNS;
        m_Height = m_RowHeight * static_cast<double>(nRows) + 80 + BOX + 60;
    }
    double Height() const { return m_Height; }
    void Paint(QPainter& Painter, double Width, double Top) const
    {
        if (!m_pItems)
            return;
        const double cell = Width / static_cast<double>(GRIDCOLUMNS);
        const QFont number = PrintFont(BODYSIZE, true), label = PrintFont(SMALLSIZE, true);
        const QFontMetricsF numberMetrics(number), labelMetrics(label);
        for (std::size_t i = 0; i < m_pItems->size(); ++i)
        {
            const TPrintItem& item = (*m_pItems)[i];
            const double x = cell * static_cast<double>(i % GRIDCOLUMNS);
            const double y = Top + m_RowHeight * static_cast<double>(i / GRIDCOLUMNS);
            Painter.setPen(QPen(Qt::black, 3));
            Painter.drawRect(QRectF(x, y, cell, m_RowHeight));
            // From the top of the cell: half the row gap, the label, 20 units, then the box. The
            // other half of the gap remains below, which is how m_RowHeight was composed.
            const double boxTop = y + GRIDROWGAP / 2 + m_LabelHeight + 20;
            Painter.setFont(number);
            Painter.setPen(Qt::black);
            const QString n = QString::number(item.nNumber);
            // drawText takes the left end of the baseline. Subtracting the number's width makes
            // all numbers end at 165 units into the cell; half the ascent less half the descent
            // centres the digits on the box, 38 units below its middle for an ascent of 100 and a
            // descent of 24.
            Painter.drawText(QPointF(x + GRIDINDENT + GRIDNUMBER - numberMetrics.horizontalAdvance(n),
                                     boxTop + GRIDBOX / 2 + numberMetrics.ascent() / 2 - numberMetrics.descent() / 2),
                             n);
            // Blank answers get no box, yet the others keep their slot number, so a tick here can
            // be compared with GridKeyText.
            QStringList labels;
            if (item.bTrueFalse)
                labels = {QStringLiteral("V"), QStringLiteral("F")};
            else
                for (std::size_t k = 0; k < item.Answers.size(); ++k)
                    if (!item.Answers[k].empty())
                        labels.push_back(QString::number(k + 1));
            double boxLeft = x + GRIDINDENT + GRIDNUMBER + 35;
            for (const QString& text : labels)
            {
                Painter.setFont(label);
                Painter.setPen(Qt::black);
                Painter.drawText(QPointF(boxLeft + (GRIDBOX - labelMetrics.horizontalAdvance(text)) / 2,
                                         y + GRIDROWGAP / 2 + labelMetrics.ascent()),
                                 text);
                PaintBox(Painter, boxLeft, boxTop, false, GRIDBOX);
                boxLeft += GRIDBOX + GRIDBOXGAP;
            }
        }
        // The teacher's boxes: the errors counted against the key, and the verdict.
        const std::size_t nRows = (m_pItems->size() + GRIDCOLUMNS - 1) / GRIDCOLUMNS;
        const double y = Top + m_RowHeight * static_cast<double>(nRows) + 80;
        const QFont body = PrintFont(BODYSIZE);
        const QFontMetricsF metrics(body);
        const double baseline = y + BOX / 2 + metrics.ascent() / 2 - metrics.descent() / 2;
        Painter.setFont(body);
        Painter.setPen(Qt::black);
        double x = 0;
        // Writes at x and advances x past the text, so the calls must run in reading order. It
        // sets font and pen itself because the boxes drawn between calls change the pen.
        const auto write = [&](const QString& Text)
        {
            Painter.setFont(body);
            Painter.setPen(Qt::black);
            Painter.drawText(QPointF(x, baseline), Text);
            x += metrics.horizontalAdvance(Text) + 50;
        };
        write(QStringLiteral("Errori"));
        Painter.setPen(QPen(Qt::black, 8));
        // Extends 20 units above and below the line of boxes, so it keeps the same middle as the
        // verdict boxes and the text.
        Painter.drawRect(QRectF(x, y - 20, 400, BOX + 40));
        x += 400 + 200;
        write(QStringLiteral("Esito"));
        for (const QString& verdict : {QStringLiteral("superato"), QStringLiteral("non superato")})
        {
            PaintBox(Painter, x, y, false);
            x += BOX + 40;
            write(verdict);
            x += 80;
        }
    }

private:
    const std::vector<TPrintItem>* m_pItems = nullptr;
    double m_LabelHeight = 0;
    double m_RowHeight = 0;
    double m_Height = 0;
};

// The heading on a section's first page: title and subtitle on one line, the bank, the lines to
// fill in, a sheet's answer grid, a notice, the instructions or the result.
class THeading
{
public:
    // Uses m_Height as a cursor: each part present records it as its own top and then moves it
    // down by its height and a gap. Paint draws at the recorded tops, so a new part must be added
    // in both places. The final height is where the section's first block begins.
    THeading(const TPrintSection& Section, double Width) : m_Section(Section)
    {
        const QFont titleFont = PrintFont(TITLESIZE, true);
        // The subtitle (a sheet's number and code) stays on one line: it takes the room it needs,
        // and only a subtitle longer than half the width wraps.
        const double subtitleWidth =
            std::min(QFontMetricsF(PrintFont(BODYSIZE)).horizontalAdvance(Text(Section.Subtitle)) + 20, Width * 0.5);
        m_SubtitleLeft = Width - subtitleWidth;
        m_Title = TTextBlock(Text(Section.Title), titleFont, m_SubtitleLeft - COLUMNGAP);
        m_Subtitle = TTextBlock(Text(Section.Subtitle), PrintFont(BODYSIZE), subtitleWidth, Qt::AlignRight);
        m_Height = std::max(m_Title.Height(), m_Subtitle.Height());
        if (!Section.Bank.empty())
        {
            m_Bank = TTextBlock(QStringLiteral("Domande: ") + Text(Section.Bank), PrintFont(SMALLSIZE), Width);
            m_BankTop = m_Height + 20;
            m_Height = m_BankTop + m_Bank.Height();
        }
        m_Height += 100;
        if (Section.bFormLines)
        {
            m_FormTop = m_Height;
            m_Height += QFontMetricsF(PrintFont(BODYSIZE)).height() + 140;
        }
        // The grid belongs to sheets with statements; in other cases m_Grid stays the default one
        // and takes no room.
        if (Section.Kind == TPrintKind::Sheet && Section.bAnswerGrid && !Section.Items.empty())
        {
            m_Grid = TAnswerGrid(Section.Items);
            m_GridTop = m_Height;
            m_Height += m_Grid.Height() + 60;
        }
        if (!Section.Notice.empty())
        {
            m_Notice = TTextBlock(Text(Section.Notice), PrintFont(BODYSIZE, true), Width);
            m_NoticeTop = m_Height;
            m_Height += m_Notice.Height() + 60;
        }
        if (Section.Kind == TPrintKind::Sheet)
            m_Instructions = TTextBlock(Instructions(Section), PrintFont(BODYSIZE, false, true), Width);
        // Comes after the instructions because both use the same block: a section with a result
        // shows the result in their place.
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
        // Lowers the smaller subtitle towards the title's baseline: with heights of 200 and 130 it
        // moves down 49 units. A subtitle as tall as the title or taller starts at the top.
        m_Subtitle.Paint(Painter, m_SubtitleLeft,
                         m_Title.Height() - m_Subtitle.Height() > 0 ? (m_Title.Height() - m_Subtitle.Height()) * 0.7
                                                                    : 0);
        m_Bank.Paint(Painter, 0, m_BankTop);
        if (m_Section.bFormLines)
        {
            // Three fields side by side: a label, then the value given or a line to write on.
            const QFont font = PrintFont(BODYSIZE);
            const QFontMetricsF metrics(font);
            const struct
            {
                QString Label;
                QString Value;
                // The shares add up to 1. Each field starts where the previous share ends and uses
                // its share less the column gap: 0.38 of 5102 is about 1939, of which 1819 hold
                // the label and value.
                double Share;
            } fields[] = {{QStringLiteral("Autoscuola"), Text(m_Section.School), 0.38},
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
                // The value gets what its label leaves of the field and is cut with an ellipsis
                // there, so a long school name cannot reach the candidate's field.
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
        m_Grid.Paint(Painter, Width, m_GridTop);
        Painter.setPen(Qt::black);
        m_Notice.Paint(Painter, 0, m_NoticeTop);
        m_Instructions.Paint(Painter, 0, m_InstructionsTop);
        Painter.setPen(QPen(Qt::black, 10));
        // The closing rule stands 60 units below the last text and 20 above the first block,
        // sharing out the 80 added at the end of the constructor.
        Painter.drawLine(QPointF(0, m_Height - 20), QPointF(Width, m_Height - 20));
    }

private:
    const TPrintSection& m_Section;
    TTextBlock m_Title;
    TTextBlock m_Subtitle;
    TTextBlock m_Bank;
    TTextBlock m_Notice;
    TTextBlock m_Instructions;
    TAnswerGrid m_Grid;
    double m_SubtitleLeft = 0;
    double m_BankTop = 0;
    double m_FormTop = 0;
    double m_GridTop = 0;
    double m_NoticeTop = 0;
    double m_InstructionsTop = 0;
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
        // The 50 units are 25 above the text and 25 below it. Slack offers half of them, so at
        // full squeeze the text starts 12.5 units down.
        m_Height = std::max(m_Number.Height(), m_Text.Height()) + 50;
    }
    double Height() const { return m_Height; }
    double Slack() const { return 25; }
    void Paint(QPainter& Painter, double, double Squeeze) const
    {
        Painter.setPen(Qt::black);
        m_Number.Paint(Painter, 0, 25 - Squeeze / 2);
        m_Text.Paint(Painter, 420, 25 - Squeeze / 2);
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
    double Slack() const { return m_Above / 2; }
    void Paint(QPainter& Painter, double, double Squeeze) const
    {
        Painter.setPen(Qt::black);
        // The only blank room is above the text, so the whole squeeze comes off there. With 120
        // above, at most 60 are given up.
        m_Text.Paint(Painter, 0, m_Above - Squeeze);
    }

private:
    TTextBlock m_Text;
    double m_Above;
};

// A row of a table: cells side by side, each its share of the width; a heading row is bold and ruled.
class TTableRow
{
public:
    /// Numeric: the columns aligned right; without it every column but the first.
    /// nSize: the type's size; a table of many columns takes the small one, with narrower gaps.
    TTableRow(const QStringList& Cells, const std::vector<double>& Shares, bool bHeading, double Width,
              const std::vector<bool>& Numeric = {}, int nSize = BODYSIZE)
        : m_bHeading(bHeading)
    {
        double x = 0;
        const double gap = nSize < BODYSIZE ? COLUMNGAP / 2 : COLUMNGAP;
        for (qsizetype i = 0; i < Cells.size(); ++i)
        {
            const std::size_t c = static_cast<std::size_t>(i);
            // Shares is indexed by cell and so needs an entry for each cell of the row. A heading
            // and its rows line up because they are given the same shares and width.
            const double cell = Width * Shares[c];
            // Without Numeric the first column is taken as a name and the others as figures. With
            // it, a column past the end of the list is aligned left.
            const bool bRight = Numeric.empty() ? i > 0 : c < Numeric.size() && Numeric[c];
            m_Cells.emplace_back(Cells[i], PrintFont(nSize, bHeading), cell - gap,
                                 bRight ? Qt::AlignRight : Qt::AlignLeft);
            m_Left.push_back(x);
            m_Height = std::max(m_Height, m_Cells.back().Height());
            x += cell;
        }
        m_Height += 70;
    }
    double Height() const { return m_Height; }
    double Slack() const { return 35; }
    void Paint(QPainter& Painter, double Width, double Squeeze) const
    {
        Painter.setPen(Qt::black);
        for (std::size_t i = 0; i < m_Cells.size(); ++i)
            m_Cells[i].Paint(Painter, m_Left[i], 35 - Squeeze / 2);
        Painter.setPen(QPen(Qt::black, m_bHeading ? 8 : 3));
        // The rule marks the lower edge and rises by the whole squeeze, while the text rises by
        // half, so the room above and below the text shrinks equally.
        Painter.drawLine(QPointF(0, m_Height - Squeeze), QPointF(Width, m_Height - Squeeze));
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
        // Keeps the scale at least one above the pass limit, so the dashed line stays below the
        // top of the chart. With a limit of 3, a worst exam of 2 errors gives a scale of 4 and a
        // worst of 7 gives 7. Starting from 1, it cannot become a zero divisor in yOf.
        m_nTop = std::max(m_nTop, Report.nMaxErrors + 1);
    }
    // 200 units above the plot hold the value over a full bar, and 300 below hold the exam numbers
    // and the legend.
    double Height() const { return CHARTHEIGHT + 500; }
    double Slack() const { return 0; }
    void Paint(QPainter& Painter, double Width, double) const
    {
        const QFont small = PrintFont(SMALLSIZE);
        const QFontMetricsF metrics(small);
        const double left = 500, top = 200, bottom = top + CHARTHEIGHT;
        const double plot = Width - left;
        // Painter coordinates grow downwards, so errors are subtracted from the bottom. With a
        // scale of 4, one error lies 550 units up, at 2400 - 550 = 1850.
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
        // At least ten slots are laid out, so a few exams give narrow bars at the left instead of
        // very wide ones; beyond ten, the slots shrink to fit. The bar takes the middle 60 per
        // cent of its slot.
        const double slot = nExams ? plot / static_cast<double>(std::max<std::size_t>(nExams, 10)) : plot;
        for (std::size_t i = 0; i < nExams; ++i)
        {
            const TReportExam& exam = m_Report.Exams[i];
            const double x = left + slot * static_cast<double>(i) + slot * 0.2;
            // An exam without errors has a bar of no height on the axis; the 0 written above it
            // shows that the exam is there.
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
        // Drawn after the bars so that the limit is not covered by their outlines.
        Painter.setPen(QPen(Qt::black, 8, Qt::DashLine));
        Painter.drawLine(QPointF(left, yOf(m_Report.nMaxErrors)), QPointF(Width, yOf(m_Report.nMaxErrors)));
        Painter.setPen(Qt::black);
        Painter.drawText(QPointF(left, bottom + 200 + metrics.ascent()),
                         QStringLiteral("Barra piena: esame non superato; barra vuota: superato; linea tratteggiata: "
                                        "il massimo di errori per superarlo."));
    }

private:
    // The block keeps a reference to the report, so the section that holds it must last until the
    // chart is painted.
    const TPrintReport& m_Report;
    int m_nTop = 1;
};

// Any block a section is made of.
class TBlock
{
public:
    // Blocks are destroyed through pointers to this base, so the destructor must be virtual for
    // their layouts and images to be released.
    virtual ~TBlock() = default;
    virtual double Height() const = 0;
    /// The blank room the block can give up.
    virtual double Slack() const = 0;
    /// Paints the block at Width, Squeeze of its slack given up.
    virtual void Paint(QPainter& Painter, double Width, double Squeeze) const = 0;
};

// Gives any class with Height, Slack and Paint the TBlock interface, so the block classes
// themselves need no common base or virtual methods. A new kind of block only has to offer these
// three.
template <typename T> class TBlockOf : public TBlock
{
public:
    // Forwards the arguments unchanged to the block's constructor. A block that stores a reference
    // therefore refers to the caller's object, not to a copy held here.
    template <typename... A> explicit TBlockOf(A&&... Args) : m_Block(std::forward<A>(Args)...) {}
    double Height() const override { return m_Block.Height(); }
    double Slack() const override { return m_Block.Slack(); }
    void Paint(QPainter& Painter, double Width, double Squeeze) const override
    {
        m_Block.Paint(Painter, Width, Squeeze);
    }
    // Reaches what TBlock does not offer; Print uses it to ask a card whether it has an
    // explanation.
    const T& Content() const { return m_Block; }

private:
    T m_Block;
};

using TBlocks = std::vector<std::unique_ptr<TBlock>>;

QString Percent(int nPart, int nWhole)
{
    // Multiplying by 100.0 first makes the division a floating-point one: 2 of 3 gives "67 %". A
    // topic without answers prints a dash instead of dividing by zero.
    return nWhole > 0 ? QString::number(100.0 * nPart / nWhole, 'f', 0) + QStringLiteral(" %") : QStringLiteral("-");
}

// Appends the blocks in the order they are read; pagination keeps that order. The same shares
// serve the heading, the topics and the total, which is what keeps the columns aligned.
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
    // The total percentage comes from the summed counts, not from averaging the topics: 1 of 2 and
    // 9 of 10 make 10 of 12, printed as 83 %, where an average would say 70.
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
        // Without exams there is no chart and no list, just the sentence above.
        return;
    }
    Blocks.push_back(std::make_unique<TBlockOf<TExamChart>>(Report, Width));
    // Numbered from 1 like the labels under the chart's bars, so a line here can be matched to its
    // bar.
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

QStringList Cells(const std::vector<std::u16string>& Texts)
{
    QStringList cells;
    for (const std::u16string& text : Texts)
        cells.push_back(Text(text));
    return cells;
}

// Heading and rows share widths, alignment and the small type, so they line up. Notes follow in
// body size and are shrunk together with the table if OnePage has to scale.
void AddTable(const TPrintTable& Table, double Width, TBlocks& Blocks)
{
    Blocks.push_back(std::make_unique<TBlockOf<TTableRow>>(Cells(Table.Heading), Table.Shares, true, Width,
                                                           Table.Numeric, SMALLSIZE));
    for (const auto& row : Table.Rows)
        Blocks.push_back(
            std::make_unique<TBlockOf<TTableRow>>(Cells(row), Table.Shares, false, Width, Table.Numeric, SMALLSIZE));
    for (const std::u16string& note : Table.Notes)
        Blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(Text(note), PrintFont(BODYSIZE), Width, 160));
}

// Every block on the first page, one below the other, all shrunk alike when they would not fit.
std::vector<TPagePlace> OnePage(const std::vector<double>& Heights, double PageHeight, double FirstTop)
{
    double total = 0;
    for (const double height : Heights)
        total += height;
    // The heading keeps its full size; only the blocks share what is left. A total of 8000 in a
    // room of 6000 gives a scale of 0.75, and each next top advances by the scaled height, so the
    // last block ends at the page's bottom.
    const double room = PageHeight - FirstTop;
    const double scale = total > room && total > 0 ? room / total : 1.0;
    std::vector<TPagePlace> places;
    double y = FirstTop;
    for (const double height : Heights)
    {
        // Page 0 for each block makes PageCount answer 1, and the squeeze stays 0 because
        // shrinking already makes the room.
        places.push_back({0, y, scale});
        y += height * scale;
    }
    return places;
}

// Works upwards from Bottom: the page line stands on the edge, and the credit, when there is one,
// a line above it. Both belong in the strip that Print takes off the page height before placing
// blocks.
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
    // The space left of the page number; the text is cut to it so that a long title cannot
    // overprint the number.
    double room = Width - metrics.horizontalAdvance(right) - COLUMNGAP;
    // A sheet's pages may come apart: each names its candidate, or has a line for the name.
    if (Section.Kind == TPrintKind::Sheet)
    {
        const QString candidate = QStringLiteral(" · Candidato: ");
        // Without a name, 1100 units are kept free while the text is cut. The line starts 30 after
        // the text and is 1040 long, ending 1070 after it, and so stays within the reserve.
        const double line = Section.Candidate.empty() ? 1100 : 0;
        left += candidate;
        if (!Section.Candidate.empty())
            left += Text(Section.Candidate);
        left = metrics.elidedText(left, Qt::ElideRight, room - line);
        Painter.drawText(QPointF(0, baseline), left);
        if (line > 0)
        {
            const double x = metrics.horizontalAdvance(left) + 30;
            Painter.setPen(QPen(Qt::black, 4));
            Painter.drawLine(QPointF(x, baseline + 15), QPointF(x + line - 60, baseline + 15));
            Painter.setPen(Qt::black);
        }
    }
    else
        Painter.drawText(QPointF(0, baseline), metrics.elidedText(left, Qt::ElideRight, room));
    Painter.drawText(QPointF(Width - metrics.horizontalAdvance(right), baseline), right);
}

} // namespace

// Prints each section in three steps: make and measure its blocks, give them places, then paint
// page by page. Returns the pages painted over all sections, whereas the footers count within a
// section. Throws EFileError when the device cannot start or add a page.
int TPrintLayout::Print(const TPrintDocument& Document, QPagedPaintDevice& Device)
{
    QPainter painter;
    if (!painter.begin(&Device))
        throw EFileError("Impossibile preparare la stampa.");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on, one painter unit is a tenth of a point. At 600 dots per inch the factor is 600
    // / 720, and a printable width of about 4252 dots becomes 5102 units. Width and height are
    // converted the other way, so the layout does not depend on the resolution.
    painter.scale(Device.logicalDpiX() / UNITSPERINCH, Device.logicalDpiY() / UNITSPERINCH);
    const double width = Device.width() * UNITSPERINCH / Device.logicalDpiX();
    const double height = Device.height() * UNITSPERINCH / Device.logicalDpiY();
    // Blocks are placed within this height; the rest of the page belongs to the footer.
    const double body = height - FOOTERHEIGHT;

    // Also tells whether a page must be added: beginning to paint already opened the first one, so
    // newPage is called before each page except that.
    int nPainted = 0;
    for (const TPrintSection& section : Document.Sections)
    {
        const THeading heading(section, width);
        TBlocks blocks;
        // Which blocks carry an explanation, for the credit in their pages' footers.
        std::vector<bool> bExplains;
        if (section.Kind == TPrintKind::Key)
        {
            for (const TPrintKey& key : section.Keys)
                blocks.push_back(std::make_unique<TBlockOf<TKeyGrid>>(key, width));
            // A section with one key may give its statements directly; they then become a single
            // grid labelled with the subtitle.
            if (section.Keys.empty() && !section.Items.empty())
                blocks.push_back(
                    std::make_unique<TBlockOf<TKeyGrid>>(TPrintKey{section.Subtitle, section.Items}, width));
            // bExplains runs parallel to blocks, one flag for each, and is read by block index
            // while painting. Whoever adds a block must keep the two in step.
            bExplains.assign(blocks.size(), false);
            bool bHeading = false;
            const auto explain = [&](const TPrintItem& Item)
            {
                if (!section.bExplanations || Item.Explanation.empty())
                    return;
                // The title is added with the first explanation, so a key without any prints no
                // empty chapter. Its own flag is false: a page that ends with the title alone
                // needs no credit.
                if (!bHeading)
                {
                    blocks.push_back(std::make_unique<TBlockOf<TParagraph>>(QStringLiteral("Spiegazioni"),
                                                                            PrintFont(NUMBERSIZE, true), width, 90));
                    bExplains.push_back(false);
                    bHeading = true;
                }
                blocks.push_back(std::make_unique<TBlockOf<TKeyExplanation>>(Item, width));
                bExplains.push_back(true);
            };
            for (const TPrintKey& key : section.Keys)
                for (const TPrintItem& item : key.Items)
                    explain(item);
            if (section.Keys.empty())
                for (const TPrintItem& item : section.Items)
                    explain(item);
        }
        else if (section.Kind == TPrintKind::Report)
            AddReport(section.Report, width, blocks);
        else if (section.Kind == TPrintKind::Table)
            AddTable(section.Table, width, blocks);
        else
            for (const TPrintItem& item : section.Items)
            {
                auto pCard = std::make_unique<TBlockOf<TCard>>(item, section.Kind == TPrintKind::Scored, width);
                // Flag and card are added at the same index. HasExplanation has to be asked before
                // the move on the line after, which leaves pCard empty.
                bExplains.resize(blocks.size(), false);
                bExplains.push_back(pCard->Content().HasExplanation());
                blocks.push_back(std::move(pCard));
            }
        // Report and table blocks set no flags of their own; this fills theirs with false so that
        // the painting loop can index them.
        bExplains.resize(blocks.size(), false);
        std::vector<double> heights, slack;
        for (const auto& block : blocks)
        {
            heights.push_back(block->Height());
            slack.push_back(block->Slack());
        }
        const std::vector<TPagePlace> places =
            section.Kind == TPrintKind::Table ? OnePage(heights, body, heading.Height())
                                              : TPagination::Place(heights, body, heading.Height(), CARDGAP, slack);
        // A section without blocks still counts one page, which carries its heading and footer.
        const int nPages = TPagination::PageCount(places);

        // Runs on from page to page. Places come in page order, so each page takes blocks until
        // the first that belongs to a later page.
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
                // Moved before it is scaled, because Top is in page units and must not shrink with
                // the block.
                painter.translate(0, places[nBlock].Top);
                painter.scale(places[nBlock].Scale, places[nBlock].Scale);
                // The width is divided by the scale to cancel it: at 0.5 a block paints its rules
                // 10204 units wide, which land on the 5102 of the page.
                blocks[nBlock]->Paint(painter, width / places[nBlock].Scale, places[nBlock].Squeeze);
                painter.restore();
                bCredit = bCredit || bExplains[nBlock];
            }
            // Painted after the blocks, since only then is it known whether this page shows an
            // explanation and owes the credit.
            PaintFooter(painter, section, nPage + 1, nPages, width, height, bCredit);
        }
    }
    painter.end();
    return nPainted;
}
