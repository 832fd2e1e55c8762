// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFormDBRecord.h"

#include "TAnswerClickedEvent.h"
#include "TCardMemo.h"
#include "TFormUtils.h"
#include "bank/TQuizRules.h"
#include "platform/core/Assert.h"
#include "platform/core/Exceptions.h"
#include "platform/core/JpegDecoder.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Picture.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "TPictureZoom.h"

namespace
{

// Navy: dark beside the grey, red and green backgrounds of a marked card.
constexpr QRgb READINGFRAME = qRgb(0, 0, 128);
// The least contrast against their background of the card's texts, and of its frames.
constexpr double TEXTCONTRAST = 4.5;
constexpr double FRAMECONTRAST = 3.0;

const QString CARDKEYS = QStringLiteral(
    "Tasti 1, 2 e 3: spunta le risposte; Su e Gi\u00F9: domanda precedente e seguente; Maiusc+Gi\u00F9 e "
    "Maiusc+Su: scorrono un testo lungo; Z: ingrandisce la figura; P: perch\u00E9, dopo la correzione; T: "
    "traduzione");

// Where the text boxes and the answer boxes stand: the question, then the three answer slots.
constexpr int MEMOLEFT = 97;
constexpr int MEMOWIDTH = 520;
constexpr int MEMOHEIGHT = 62;
constexpr int MEMOTOPS[] = {4, 68, 132, 197};
constexpr int CHECKBOXHEIGHT = 24;
constexpr int CHECKBOXTOPS[] = {88, 152, 216};
// The gap between a true/false statement's boxes when they are drawn closer together.
constexpr int MEMOGAP = 2;
// The least height an open explanation keeps below a true/false statement: four lines.
constexpr int EXPLANATIONROOM = 76;

// A card is a group of controls about one question, not a decorative frame. A card below the visible
// area is neither showing nor has children, so that reading the screen never reaches what is not on
// it; a card without a picture has no picture among its children.
class TCardAccessible : public QAccessibleWidget
{
public:
    explicit TCardAccessible(TFormDBRecord* pCard) : QAccessibleWidget(pCard, QAccessible::Grouping) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!Card()->IsShowing())
        {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind)
        {
        case QAccessible::Name: return Card()->AccessibleName();
        case QAccessible::Description: return Card()->AccessibleAnswers();
        case QAccessible::Help: return CARDKEYS;
        default: return QAccessibleWidget::text(Kind);
        }
    }

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int nIndex) const override
    {
        const std::vector<QWidget*> children = Children();
        return nIndex >= 0 && nIndex < static_cast<int>(children.size())
                   ? QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(nIndex)])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* pChild) const override
    {
        const std::vector<QWidget*> children = Children();
        const auto it = pChild ? std::find(children.begin(), children.end(), pChild->object()) : children.end();
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    }

private:
    TFormDBRecord* Card() const { return static_cast<TFormDBRecord*>(object()); }

    std::vector<QWidget*> Children() const
    {
        std::vector<QWidget*> children;
        if (!Card()->IsShowing())
            return children;
        for (QObject* pObject : Card()->children())
        {
            auto* pWidget = qobject_cast<QWidget*>(pObject);
            if (pWidget && !pWidget->isWindow() && !pWidget->isHidden())
                children.push_back(pWidget);
        }
        return children;
    }
};

QAccessibleInterface* CardAccessible(const QString& ClassName, QObject* pObject)
{
    if (ClassName == QLatin1String("TFormDBRecord") && pObject && pObject->isWidgetType())
        return new TCardAccessible(static_cast<TFormDBRecord*>(pObject));
    return nullptr;
}

// Text changes on a widget that nothing shows are not worth a screen reader's hearing.
void SetMemoText(QTextEdit* pMemo, const QString& Text)
{
    QTextDocument* pDocument = pMemo->document();
    if (pDocument->toPlainText() == Text)
        return;
    // One replacement of the whole text, so that it is told as one change, not a removal and an insertion.
    QTextCursor cursor(pDocument);
    cursor.select(QTextCursor::Document);
    cursor.insertText(Text);
}

// The question and, when shown, its translation as a paragraph of its own in italics under it.
void SetQuestionText(QTextEdit* pMemo, const QString& Text, const QString& Translation)
{
    if (Translation.isEmpty())
        return SetMemoText(pMemo, Text);
    QTextDocument* pDocument = pMemo->document();
    if (pDocument->toPlainText() == Text + QChar::ParagraphSeparator + Translation ||
        pDocument->toPlainText() == Text + QLatin1Char('\n') + Translation)
        return;
    QTextCursor cursor(pDocument);
    cursor.select(QTextCursor::Document);
    cursor.insertText(Text);
    cursor.insertBlock();
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontWeight(QFont::Normal);
    cursor.insertText(Translation, italic);
}

// What the panel says is right: a statement's "Vero" or "Falso", else the numbers of the right answers.
QString RightAnswerWords(const TQuestion& Question)
{
    QStringList right;
    for (int k = 0; k < 3; ++k)
        if (Question.bCorrect[k] != 0 && !Question.Answers[k].empty())
            right << (TQuizRules::IsTrueFalse(Question) ? TFormUtils::ViewText(Question.Answers[k])
                                                        : QStringLiteral("la %1").arg(k + 1));
    return right.join(QStringLiteral(" e "));
}

void SetName(QWidget* pWidget, const QString& Name)
{
    if (pWidget->accessibleName() != Name)
        pWidget->setAccessibleName(Name);
}

} // namespace

TFormDBRecord::TFormDBRecord(QWidget* pOwner) : QFrame(pOwner)
{
    static const bool bFactory = (QAccessible::installFactory(CardAccessible), true);
    (void)bFactory;
    setObjectName(QStringLiteral("FormDBRecord"));
    setFont(AppFont(11));
    setAutoFillBackground(true);
    // The card takes focus so that the keys 1, 2 and 3 answer it; Tab moves between cards.
    setFocusPolicy(Qt::StrongFocus);

    LabelId = new QLabel(this);
    LabelId->setObjectName(QStringLiteral("LabelId"));
    // Labels are read by their text; what they are goes into the description.
    LabelId->setAccessibleDescription(QStringLiteral("Numero nel quiz"));
    LabelId->setGeometry(26, 8, 66, 25);

    LabelOrgId = new QLabel(this);
    LabelOrgId->setObjectName(QStringLiteral("LabelOrgId"));
    LabelOrgId->setAccessibleDescription(QStringLiteral("Numero della domanda"));
    LabelOrgId->setGeometry(40, 33, 52, 19);
    LabelOrgId->setFont(AppFont(11));

    MemoQuestion = MakeMemo(QStringLiteral("MemoQuestion"), QStringLiteral("Domanda"), MEMOTOPS[0], clInfoBk());
    MemoAnswer1 = MakeMemo(QStringLiteral("MemoAnswer1"), QStringLiteral("Risposta 1"), MEMOTOPS[1], QColor(clCream));
    MemoAnswer2 = MakeMemo(QStringLiteral("MemoAnswer2"), QStringLiteral("Risposta 2"), MEMOTOPS[2], QColor(clCream));
    MemoAnswer3 = MakeMemo(QStringLiteral("MemoAnswer3"), QStringLiteral("Risposta 3"), MEMOTOPS[3], QColor(clCream));

    CheckBox1 = MakeCheckBox(QStringLiteral("CheckBox1"), CHECKBOXTOPS[0]);
    CheckBox2 = MakeCheckBox(QStringLiteral("CheckBox2"), CHECKBOXTOPS[1]);
    CheckBox3 = MakeCheckBox(QStringLiteral("CheckBox3"), CHECKBOXTOPS[2]);
    // The click event fires on every change of the tick state, also one made by the program;
    // the handlers tell the two apart.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(QStringLiteral("Figura della domanda"));
    Image->setAccessibleDescription(QStringLiteral("Z o un clic: ingrandisce la figura"));
    Image->setGeometry(632, 80, 200, 150);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setScaledContents(false);
    Image->hide();

    // The result in words and a shape beside the quiz number, where the card has room to spare, so that
    // it does not rest on telling red from green; nothing else on the card moves for it.
    LabelVerdict = new QLabel(this);
    LabelVerdict->setObjectName(QStringLiteral("LabelVerdict"));
    LabelVerdict->setAccessibleDescription(QStringLiteral("Esito della domanda"));
    LabelVerdict->setGeometry(2, 56, 67, 104);
    LabelVerdict->setFont(AppFont(14, true));
    LabelVerdict->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelVerdict->setWordWrap(true);
    LabelVerdict->setTextFormat(Qt::RichText);
    LabelVerdict->hide();

    // Under the verdict's place, out of the answers' way; it takes no focus, the card's key G does.
    ButtonGuess = new QToolButton(this);
    ButtonGuess->setObjectName(QStringLiteral("ButtonGuess"));
    ButtonGuess->setText(QStringLiteral("Tirata a\nindovinare"));
    ButtonGuess->setCheckable(true);
    ButtonGuess->setFocusPolicy(Qt::NoFocus);
    ButtonGuess->setGeometry(2, 220, 66, 40);
    ButtonGuess->setFont(AppFont(11));
    // Pressed is filled dark with a heavy frame, released is white with a dashed one: the state reads
    // at a glance, not only by the shade of a bevel.
    ButtonGuess->setStyleSheet(
        QStringLiteral("QToolButton { background: #ffffff; color: #000000; border: 1px dashed #000000; padding: 0px; } "
                       "QToolButton:checked { background: #1f4e99; color: #ffffff; border: 2px solid #000000; "
                       "font-weight: bold; } "
                       "QToolButton:disabled { color: #595959; } "
                       "QToolButton:checked:disabled { color: #ffffff; }"));
    ButtonGuess->setAccessibleName(QStringLiteral("Risposta tirata a indovinare"));
    ButtonGuess->setToolTip(QStringLiteral("Segna la risposta come tirata a indovinare (tasto G)"));
    connect(ButtonGuess, &QToolButton::toggled, this, [this] { GuessClick(); });

    Notes = new TCardNotes(this, MemoQuestion);
    connect(&TCardNotesSwitch::Instance(), &TCardNotesSwitch::Changed, this, [this] { NotesChanged(); });
    connect(Notes->ButtonExplain, &QToolButton::clicked, this,
            [this]
            {
                ShowQuestionText();
                UpdateAccessibleTexts();
            });

    // Kept as a component though nothing opens it.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupUpdateRecord = PopupMenu->addAction(QStringLiteral("&Update Record"));
    PopupUpdateRecord->setObjectName(QStringLiteral("PopupUpdateRecord"));
    connect(PopupUpdateRecord, &QAction::triggered, this, [this] { PopupUpdateRecordClick(); });
    PopupSaveDatabase = PopupMenu->addAction(QStringLiteral("&Save Database ..."));
    PopupSaveDatabase->setObjectName(QStringLiteral("PopupSaveDatabase"));
    connect(PopupSaveDatabase, &QAction::triggered, this, [this] { PopupSaveDatabaseClick(); });

    setWindowTitle(QStringLiteral("DB Record"));
    FormCreate();
    UpdateAccessibleTexts();
}

TFormDBRecord::~TFormDBRecord() = default;

TCardMemo* TFormDBRecord::MakeMemo(const QString& Name, const QString& Accessible, int nTop, const QColor& Color)
{
    auto* pMemo = new TCardMemo(this);
    pMemo->setObjectName(Name);
    pMemo->setAccessibleName(Accessible);
    pMemo->setGeometry(MEMOLEFT, nTop, MEMOWIDTH, MEMOHEIGHT);
    pMemo->setReadOnly(true);
    pMemo->setFocusPolicy(Qt::NoFocus);
    pMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pMemo->setFrameShape(QFrame::Box);
    pMemo->setFrameShadow(QFrame::Plain);
    pMemo->setAcceptRichText(false);
    pMemo->setTextInteractionFlags(Qt::NoTextInteraction);
    pMemo->viewport()->setCursor(Qt::ArrowCursor);
    SetMemoColor(pMemo, Color);
    return pMemo;
}

QCheckBox* TFormDBRecord::MakeCheckBox(const QString& Name, int nTop)
{
    auto* pBox = new QCheckBox(this);
    pBox->setObjectName(Name);
    pBox->setGeometry(71, nTop, 20, CHECKBOXHEIGHT);
    pBox->setFont(AppFont(24, true));
    // The card, not the box, holds the focus: keys 1-3 answer and Tab moves to the next card.
    pBox->setFocusPolicy(Qt::NoFocus);
    connect(pBox, &QAbstractButton::pressed, this,
            [this]
            {
                if (IsOnScreen())
                    setFocus(Qt::MouseFocusReason);
            });
    // After scoring the boxes are disabled, and their ticks must stay as readable on the red and green cards.
    QPalette pal = pBox->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::Base, QPalette::Button,
                                     QPalette::ButtonText, QPalette::Light, QPalette::Dark, QPalette::Mid})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    pBox->setPalette(pal);
    return pBox;
}

void TFormDBRecord::FormCreate()
{
    setFrameShape(QFrame::NoFrame);
    LabelId->setFont(AppFontPt(10, true));
    for (QTextEdit* pMemo : {MemoQuestion, MemoAnswer1, MemoAnswer2, MemoAnswer3})
    {
        pMemo->setReadOnly(true);
        pMemo->setFont(AppFontPt(TCardMemo::TEXTSIZES[0], true));
    }
    SetBackground(clBtnFace());
    LayOutTexts(false);
}

void TFormDBRecord::LayOutTexts(bool bTrueFalse)
{
    TCardMemo* memos[] = {MemoQuestion, MemoAnswer1, MemoAnswer2, MemoAnswer3};
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    QRect places[4];
    for (int k = 0; k < 4; ++k)
        places[k] = QRect(MEMOLEFT, MEMOTOPS[k], MEMOWIDTH, MEMOHEIGHT);
    // A true/false statement too long for its box grows into the room of the empty third slot, as
    // far as its text needs, the two one-word answers right below it in boxes one line high; the
    // card keeps its size.
    // An open explanation takes the room below them in the same way, so that the statement, both
    // answers and the result stay in view beside it.
    const bool bExplaining = Notes != nullptr && Notes->IsExplanationOpen();
    const bool bFits = MemoQuestion->FitsLargest(MEMOHEIGHT);
    int nPanelTop = places[0].bottom() + 1 + MEMOGAP;
    if (bTrueFalse && (!bFits || bExplaining))
    {
        const int nAnswerHeight = std::max(MemoAnswer1->LargestHeight(), MemoAnswer2->LargestHeight());
        const int nRoom = MEMOTOPS[3] + MEMOHEIGHT - MEMOTOPS[0] - 2 * (nAnswerHeight + MEMOGAP) -
                          (bExplaining ? EXPLANATIONROOM + MEMOGAP : 0);
        places[0].setHeight(bFits ? MEMOHEIGHT : std::min(nRoom, MemoQuestion->LargestHeight()));
        places[1] = QRect(MEMOLEFT, places[0].bottom() + 1 + MEMOGAP, MEMOWIDTH, nAnswerHeight);
        places[2] = places[1].translated(0, nAnswerHeight + MEMOGAP);
        nPanelTop = places[2].bottom() + 1 + MEMOGAP;
    }
    for (int k = 0; k < 4; ++k)
    {
        if (memos[k]->geometry() != places[k])
            memos[k]->setGeometry(places[k]);
        memos[k]->FitText();
    }
    // Each answer box beside the middle of its text box.
    for (int k = 0; k < 3; ++k)
    {
        const QRect& memo = places[k + 1];
        const int nTop =
            memo.height() == MEMOHEIGHT ? CHECKBOXTOPS[k] : memo.top() + (memo.height() - CHECKBOXHEIGHT) / 2;
        if (boxes[k]->y() != nTop)
            boxes[k]->move(boxes[k]->x(), nTop);
    }
    if (Notes != nullptr)
        Notes->PlacePanel(nPanelTop);
}

bool TFormDBRecord::ScrollTexts(bool bDown)
{
    TCardMemo* memos[] = {MemoQuestion, MemoAnswer1, MemoAnswer2, MemoAnswer3};
    bool bScrolling = false;
    // Down reads on from the first text not yet at its end, up goes back through the last one moved.
    for (int i = 0; i < 4; ++i)
    {
        TCardMemo* pMemo = memos[bDown ? i : 3 - i];
        if (pMemo->isHidden() || !pMemo->IsScrolling())
            continue;
        bScrolling = true;
        if (pMemo->ScrollText(bDown))
            break;
    }
    return bScrolling;
}

void TFormDBRecord::SetMemoColor(QTextEdit* pMemo, const QColor& Color)
{
    // Black as always, unless the system's colour leaves it too dark to read on.
    const QColor text = ReadableOn(Color, QColor(clBlack), TEXTCONTRAST);
    // Every move clears ten cards; a palette that would not change is not worth Qt's resolving.
    if (pMemo->palette().color(QPalette::Base) == Color && pMemo->palette().color(QPalette::Text) == text &&
        pMemo->testAttribute(Qt::WA_SetPalette))
        return;
    QPalette pal = pMemo->palette();
    pal.setColor(QPalette::Base, Color);
    pal.setColor(QPalette::Text, text);
    pMemo->setPalette(pal);
}

void TFormDBRecord::SetBackground(const QColor& Color)
{
    if (palette().color(QPalette::Window) == Color && testAttribute(Qt::WA_SetPalette))
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color);
    // The labels' text in the system's colour where it reads well; on red, grey and green the
    // system's dark grey may not, and black does.
    const QPalette system = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText,
                     ReadableOn(Color, system.color(group, QPalette::WindowText), TEXTCONTRAST));
    setPalette(pal);
}

void TFormDBRecord::SetNumberBold(bool bBold)
{
    // The question's number is small; its thin strokes, smoothed into red or grey, read as dark red on
    // red: on a marked card it is drawn bold, as the quiz number is.
    if (LabelOrgId->font().bold() != bBold)
        LabelOrgId->setFont(AppFont(11, bBold));
}

QColor TFormDBRecord::BackgroundColor() const
{
    return palette().color(QPalette::Window);
}

QColor TFormDBRecord::AnswerColor(int nAnswer) const
{
    const QTextEdit* memos[] = {MemoAnswer1, MemoAnswer2, MemoAnswer3};
    BRIVO_ASSERT(nAnswer >= 1 && nAnswer <= 3);
    return memos[nAnswer - 1]->palette().color(QPalette::Base);
}

void TFormDBRecord::SetRecord(TXDBRecord* pRecord)
{
    BRIVO_ASSERT(pRecord);
    BRIVO_ASSERT(pRecord->pDBRecord || pRecord->pQuestion);
    m_pRecord = pRecord;

    const TQuestion r = pRecord->View();
    // The memos only show text, never a cursor or a selection: setting it on their documents
    // spares the editor's upkeep of both, a good part of a move's cost.
    Notes->Bind(TCardNotes::TextsOf(r), RightAnswerWords(r));
    SetQuestionText(MemoQuestion, TFormUtils::ViewText(r.Question), Notes->ShownTranslation());
    SetMemoText(MemoAnswer1, TFormUtils::ViewText(r.Answers[0]));
    SetMemoText(MemoAnswer2, TFormUtils::ViewText(r.Answers[1]));
    SetMemoText(MemoAnswer3, TFormUtils::ViewText(r.Answers[2]));
    LayOutTexts(TQuizRules::IsTrueFalse(r));
    // An empty slot is no answer: no box to tick there, no text box to read (a true/false statement has two).
    QTextEdit* memos[] = {MemoAnswer1, MemoAnswer2, MemoAnswer3};
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    for (int k = 0; k < 3; ++k)
    {
        const bool bShown = !r.Answers[k].empty();
        memos[k]->setHidden(!bShown);
        boxes[k]->setHidden(!bShown);
    }
    LabelId->setText(QString::asprintf("  Q %03d", pRecord->nNumber));
    LabelOrgId->setText(QString::asprintf("%d", r.nId));

    // A broken picture must not cost the rest of the binding: finish it, then report.
    QString pictureError;
    bool bPicture = false;
    if (r.bHasImage)
    {
        // The size is used only when it lies inside the picture field; otherwise there is no picture.
        if (r.bPictureInBounds)
        {
            const TCardPicture picture = CardPicture(r);
            pictureError = picture.Error;
            if (pictureError.isEmpty())
            {
                Image->setPixmap(picture.Pixmap);
                bPicture = true;
            }
        }
    }
    // Shown or hidden once: a card that keeps a picture from move to move never blinks out.
    if (!bPicture)
        Image->clear();
    Image->setVisible(bPicture);
    if (bPicture)
        Image->repaint();

    if (IsAnswered())
    {
        m_bUpdating = true;
        CheckBox1->setChecked(pRecord->bAnswers[0]);
        CheckBox2->setChecked(pRecord->bAnswers[1]);
        CheckBox3->setChecked(pRecord->bAnswers[2]);
        m_bUpdating = false;
    }
    if (pRecord->bGuessed)
    {
        m_bUpdating = true;
        ButtonGuess->setChecked(true);
        m_bUpdating = false;
    }
    UpdateAccessibleTexts();

    if (!pictureError.isEmpty())
        throw EInvalidGraphic(QStringLiteral("Domanda %1: %2").arg(r.nId).arg(pictureError).toStdString());
}

void TFormDBRecord::SetPictureCache(TPictureCache* pCache)
{
    m_pPictures = pCache;
}

TCardPicture TFormDBRecord::CardPicture(const TQuestion& Record)
{
    // Questions that share a figure share its bytes, and so its decoded picture.
    const void* pKey = Record.Picture.data();
    if (m_pPictures)
        if (const TCardPicture* pKept = m_pPictures->Find(pKey))
            return *pKept;
    TCardPicture picture;
    const auto* pBytes = reinterpret_cast<const uint8_t*>(Record.Picture.data());
    try
    {
        if (Record.bFitToCard)
        {
            // A figure kept larger than the card is shrunk into it whole; the zoom shows every pixel.
            QImage image = JpegToImage(pBytes, Record.Picture.size());
            if (image.width() > Image->width() || image.height() > Image->height())
                image = image.scaled(Image->width(), Image->height(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture.Pixmap = QPixmap::fromImage(image);
        }
        else
            // Only what the area shows is decoded; the zoom decodes the whole picture when asked.
            picture.Pixmap = JpegToPixmapTopLeft(pBytes, Record.Picture.size(), Image->width(), Image->height());
    }
    catch (const EInvalidGraphic& e)
    {
        // Kept too: a broken picture is not decoded again on every move either.
        picture.Error = QString::fromUtf8(e.what());
    }
    if (m_pPictures)
        m_pPictures->Add(pKey, picture);
    return picture;
}

void TFormDBRecord::ClearRecord()
{
    m_pRecord = nullptr; // first: the unticking below then reports nothing
    // A window that outlives the application (a benchmark's static one) clears its cards with no
    // fonts left to lay their texts out with: they only let go of their item.
    if (QCoreApplication::instance() == nullptr)
        return;
    for (QLabel* pLabel : {LabelId, LabelOrgId})
        pLabel->clear();
    for (QTextEdit* pMemo : {MemoQuestion, MemoAnswer1, MemoAnswer2, MemoAnswer3})
        SetMemoText(pMemo, QString());
    LayOutTexts(false);
    Unbind();
    Notes->Clear();
    // An empty card shows every slot and no picture. A card bound again at once is left to SetRecord,
    // which shows each part once: hiding and showing it here too would tell screen readers twice.
    for (QWidget* pPart :
         {static_cast<QWidget*>(MemoAnswer1), static_cast<QWidget*>(MemoAnswer2), static_cast<QWidget*>(MemoAnswer3),
          static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox3)})
        pPart->setHidden(false);
    Image->clear();
    Image->hide();
    UpdateAccessibleTexts();
}

void TFormDBRecord::Unbind()
{
    m_pRecord = nullptr; // first: the unticking below then reports nothing
    m_bMarked = false;
    m_Announcement.clear();
    LabelVerdict->hide();
    LabelVerdict->clear();
    SetName(LabelVerdict, QString());
    SetBackground(clBtnFace());
    SetNumberBold(false);
    SetMemoColor(MemoQuestion, clInfoBk());
    for (QTextEdit* pMemo : {MemoAnswer1, MemoAnswer2, MemoAnswer3})
        SetMemoColor(pMemo, QColor(clCream));
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    ButtonGuess->setChecked(false);
    Notes->SetCorrected(false);
}

void TFormDBRecord::ShowQuestionText()
{
    if (m_pRecord == nullptr)
        return;
    const TQuestion r = m_pRecord->View();
    SetQuestionText(MemoQuestion, TFormUtils::ViewText(r.Question), Notes->ShownTranslation());
    LayOutTexts(TQuizRules::IsTrueFalse(r));
}

void TFormDBRecord::NotesChanged()
{
    Notes->Refresh();
    ShowQuestionText();
    UpdateAccessibleTexts();
}

void TFormDBRecord::EnableAnswers(bool bEnable)
{
    ButtonGuess->setEnabled(bEnable);
    CheckBox1->setEnabled(bEnable);
    CheckBox2->setEnabled(bEnable);
    CheckBox3->setEnabled(bEnable);
}

bool TFormDBRecord::IsAnswered() const
{
    return m_pRecord != nullptr && m_pRecord->bAnswered;
}

bool TFormDBRecord::MarkResult()
{
    if (IsAnswered())
    {
        const TQuestion r = m_pRecord->View();
        QTextEdit* memos[] = {MemoAnswer1, MemoAnswer2, MemoAnswer3};
        for (int k = 0; k < 3; ++k)
            if (r.bCorrect[k] != 0)
                SetMemoColor(memos[k], QColor(clMoneyGreen));
        const bool bCorrect = m_pRecord->IsCorrect();
        SetBackground(QColor(bCorrect ? clMoneyGreen : clRed));
        SetNumberBold(true);
        m_bMarked = true;
        Notes->SetCorrected(true);
        UpdateAccessibleTexts();
        return bCorrect;
    }
    SetBackground(QColor(clGray));
    SetNumberBold(true);
    // An empty card shows no result, only its grey.
    m_bMarked = m_pRecord != nullptr;
    Notes->SetCorrected(m_bMarked);
    UpdateAccessibleTexts();
    return false;
}

void TFormDBRecord::SetQuizSize(int nItems)
{
    m_nQuizSize = nItems;
}

bool TFormDBRecord::IsOnScreen() const
{
    const QWidget* pPanel = parentWidget();
    return isVisible() && pPanel != nullptr && pPanel->rect().contains(geometry());
}

bool TFormDBRecord::HasPicture() const
{
    return !Image->pixmap().isNull();
}

bool TFormDBRecord::IsShowing() const
{
    const QWidget* pPanel = parentWidget();
    return isVisible() && (pPanel == nullptr || pPanel->rect().intersects(geometry()));
}

void TFormDBRecord::UpdateShowing()
{
    const bool bShowing = IsShowing();
    if (bShowing == m_bShowing)
        return;
    m_bShowing = bShowing;
    QAccessible::State changed;
    changed.invisible = true;
    changed.offscreen = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    // Coming into view, it is read as it is now.
    if (bShowing)
        UpdateAccessibleTexts();
}

void TFormDBRecord::Announce(const QString& Text)
{
    m_Announcement = Text;
    UpdateAccessibleTexts();
}

void TFormDBRecord::Retell(QWidget* pVia)
{
    if (!hasFocus() || !QAccessible::isActive())
        return;
    m_bRetelling = true;
    pVia->setFocus(Qt::OtherFocusReason);
    setFocus(Qt::OtherFocusReason);
    m_bRetelling = false;
}

void TFormDBRecord::SetSpeaking(bool bSpeaking)
{
    m_bSpeaking = bSpeaking;
    if (bSpeaking)
        UpdateAccessibleTexts();
}

QString TFormDBRecord::Verdict() const
{
    if (!m_bMarked || m_pRecord == nullptr)
        return QString();
    const QString verdict = !m_pRecord->bAnswered    ? QStringLiteral("\u2014 Senza risposta")
                            : m_pRecord->IsCorrect() ? QStringLiteral("\u2713 Esatta")
                                                     : QStringLiteral("\u2717 Errata");
    return m_pRecord->bGuessed ? verdict + QStringLiteral(", indovinata") : verdict;
}

QString TFormDBRecord::AccessibleName() const
{
    if (m_pRecord == nullptr)
        return QStringLiteral("Scheda vuota");
    QString name = QStringLiteral("Domanda %1 di %2").arg(m_pRecord->nNumber).arg(m_nQuizSize);
    if (HasPicture())
        name += QStringLiteral(", con figura");
    // What the colours say once the card is marked, the name says too.
    if (m_bMarked)
        name += (!m_pRecord->bAnswered    ? QStringLiteral(", senza risposta")
                 : m_pRecord->IsCorrect() ? QStringLiteral(", risposta giusta")
                                          : QStringLiteral(", risposta sbagliata")) +
                (m_pRecord->bGuessed ? QStringLiteral(", indovinata") : QString());
    name += QStringLiteral(": ") + MemoQuestion->toPlainText();
    return m_Announcement.isEmpty() ? name : m_Announcement + QLatin1Char(' ') + name;
}

QString TFormDBRecord::AccessibleAnswers() const
{
    if (m_pRecord == nullptr)
        return QString();
    const QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    QStringList answers;
    for (int k = 0; k < 3; ++k)
        // An empty slot is no answer, and has no box to tell of.
        if (!boxes[k]->isHidden())
            answers.append(boxes[k]->accessibleName() +
                           (boxes[k]->isChecked() ? QStringLiteral(", spuntata") : QStringLiteral(", non spuntata")));
    const QString notes = Notes->AccessibleText();
    return answers.join(QStringLiteral(". ")) + QLatin1Char('.') +
           (notes.isEmpty() ? QString() : QLatin1Char(' ') + notes + QLatin1Char('.'));
}

void TFormDBRecord::UpdateAccessibleTexts()
{
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    const QTextEdit* memos[] = {MemoAnswer1, MemoAnswer2, MemoAnswer3};
    for (int k = 0; k < 3; ++k)
    {
        QString box = QStringLiteral("Risposta %1").arg(k + 1);
        if (m_pRecord != nullptr)
        {
            if (m_bMarked && m_pRecord->bAnswered)
                box += m_pRecord->View().bCorrect[k] != 0 ? QStringLiteral(", esatta") : QStringLiteral(", errata");
            box += QStringLiteral(": ") + memos[k]->toPlainText();
        }
        SetName(boxes[k], box);
        const QString help = QStringLiteral("Spunta la risposta %1 (tasto %1)").arg(k + 1);
        if (boxes[k]->accessibleDescription() != help)
            boxes[k]->setAccessibleDescription(help);
    }
    const QString verdict = Verdict();
    // The shape large above the word, so that it tells right from wrong at a glance too; screen readers
    // read the mark as one line.
    const qsizetype nSpace = verdict.indexOf(QLatin1Char(' '));
    // The words step down until the longest fits the box's width: a word is never cut.
    const QString words = verdict.mid(nSpace + 1);
    int nPixels = 14;
    for (; nPixels > 8; --nPixels)
    {
        const QFontMetrics metrics(AppFont(nPixels, true));
        const QStringList parts = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const QString& Word)
                        { return metrics.horizontalAdvance(Word) <= LabelVerdict->contentsRect().width() - 2; }))
            break;
    }
    const QString shown =
        verdict.isEmpty()
            ? QString()
            : QStringLiteral("<span style=\"font-size:26px\">%1</span><br><span style=\"font-size:%3px\">%2</span>")
                  .arg(verdict.left(nSpace), words.toHtmlEscaped())
                  .arg(nPixels);
    if (LabelVerdict->text() != shown)
        LabelVerdict->setText(shown);
    SetName(LabelVerdict, verdict);
    LabelVerdict->setVisible(!verdict.isEmpty());

    // The card's own texts are computed when asked; a screen reader hears of a change only while the
    // card is on screen, and hears it once.
    if (!m_bSpeaking || !IsShowing())
        return;
    const QString name = AccessibleName();
    if (name != m_ToldName)
    {
        m_ToldName = name;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const QString answers = AccessibleAnswers();
    if (answers != m_ToldAnswers)
    {
        m_ToldAnswers = answers;
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int TFormDBRecord::AnswerAt(const QPoint& Pos) const
{
    const QTextEdit* memos[] = {MemoAnswer1, MemoAnswer2, MemoAnswer3};
    for (int k = 0; k < 3; ++k)
        if (!memos[k]->isHidden() && memos[k]->geometry().contains(Pos))
            return k;
    return -1;
}

void TFormDBRecord::AnswerClick(int nBox, QCheckBox* pBox)
{
    // An unbound card reports nothing: clearing it unticks its boxes, also while the windows
    // are being destroyed and the main window may be gone already.
    if (m_pRecord == nullptr || m_bUpdating)
        return;
    BRIVO_ASSERT(FormMain);
    m_pRecord->bAnswered = true;
    m_pRecord->bAnswers[nBox - 1] = pBox->isChecked();
    // A statement is either true or false: ticking one unticks the other, within this one answer.
    if (pBox->isChecked() && nBox <= 2 && TQuizRules::IsTrueFalse(m_pRecord->View()))
    {
        QCheckBox* pOther = nBox == 1 ? CheckBox2 : CheckBox1;
        m_bUpdating = true;
        pOther->setChecked(false);
        m_bUpdating = false;
        m_pRecord->bAnswers[2 - nBox] = false;
    }
    TAnswerClickedEvent::Send(this, m_pRecord);
    // The main window may have marked or moved the card meanwhile: it says what it shows now.
    UpdateAccessibleTexts();
}

void TFormDBRecord::GuessClick()
{
    if (m_pRecord == nullptr || m_bUpdating)
        return;
    m_pRecord->bGuessed = ButtonGuess->isChecked();
    UpdateAccessibleTexts();
    emit GuessChanged();
}

void TFormDBRecord::CheckBox1Click()
{
    AnswerClick(1, CheckBox1);
}

void TFormDBRecord::CheckBox2Click()
{
    AnswerClick(2, CheckBox2);
}

void TFormDBRecord::CheckBox3Click()
{
    AnswerClick(3, CheckBox3);
}

void TFormDBRecord::FormMouseDown() {}
void TFormDBRecord::PopupUpdateRecordClick() {}
void TFormDBRecord::PopupSaveDatabaseClick() {}

void TFormDBRecord::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys 1-3 act exactly as a click on the box: the box's own change event reports it.
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    const int nKey = pEvent->key();
    const bool bPlain = (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (nKey >= Qt::Key_1 && nKey <= Qt::Key_3 && bPlain)
    {
        // Never an answer the candidate cannot see.
        QCheckBox* pBox = boxes[nKey - Qt::Key_1];
        if (m_pRecord != nullptr && pBox->isEnabled() && !pBox->isHidden() && IsOnScreen())
        {
            pBox->toggle();
            // The box is read with its new state, then the card with all its answers.
            if (m_pRecord != nullptr)
                Retell(pBox);
        }
        pEvent->accept();
        return;
    }
    if (nKey == Qt::Key_G && bPlain)
    {
        if (m_pRecord != nullptr && ButtonGuess->isEnabled() && IsOnScreen())
            ButtonGuess->toggle();
        pEvent->accept();
        return;
    }
    // Shift and the arrows read on through a text too long for its box; without one they move the quiz.
    if ((nKey == Qt::Key_Down || nKey == Qt::Key_Up) &&
        (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && ScrollTexts(nKey == Qt::Key_Down))
    {
        pEvent->accept();
        return;
    }
    if (nKey == ZOOMKEY && bPlain)
    {
        ZoomPicture();
        pEvent->accept();
        return;
    }
    if (nKey == TCardNotes::EXPLAINKEY && bPlain)
    {
        if (m_pRecord != nullptr && IsOnScreen() && Notes->ToggleExplanation())
        {
            ShowQuestionText();
            UpdateAccessibleTexts();
            // The explanation is read as it opens.
            if (Notes->IsExplanationOpen())
                Retell(Notes->MemoExplanation);
        }
        pEvent->accept();
        return;
    }
    if (nKey == TCardNotes::TRANSLATEKEY && bPlain)
    {
        if (m_pRecord != nullptr && IsOnScreen() && Notes->CanTranslate())
        {
            TCardNotesSwitch& notes = TCardNotesSwitch::Instance();
            notes.SetTranslationsShown(!notes.TranslationsShown());
            Retell(MemoQuestion);
        }
        pEvent->accept();
        return;
    }
    // Every other key goes on to the main window, which pages.
    QFrame::keyPressEvent(pEvent);
}

void TFormDBRecord::wheelEvent(QWheelEvent* pEvent)
{
    // Wheel turns over the card or anything on it page the quiz, as over the main window.
    if (window() != this)
        QCoreApplication::sendEvent(window(), pEvent);
}

void TFormDBRecord::mousePressEvent(QMouseEvent* pEvent)
{
    // A card cut off by the panel's edge takes no focus, so that no key changes what is hidden.
    if (IsOnScreen())
        setFocus(Qt::MouseFocusReason);
    FormMouseDown();
    const QPoint pos = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton && HasPicture() && Image->geometry().contains(pos))
    {
        ZoomPicture();
        return;
    }
    m_nPressedAnswer = pEvent->button() == Qt::LeftButton ? AnswerAt(pos) : -1;
    QFrame::mousePressEvent(pEvent);
}

void TFormDBRecord::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // An answer's text is its box's caption: a click on it, pressed and released there, ticks the box.
    const int nAnswer = m_nPressedAnswer;
    m_nPressedAnswer = -1;
    QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3};
    if (pEvent->button() == Qt::LeftButton && nAnswer >= 0 && AnswerAt(pEvent->position().toPoint()) == nAnswer &&
        m_pRecord != nullptr && boxes[nAnswer]->isEnabled())
    {
        boxes[nAnswer]->toggle();
        pEvent->accept();
        return;
    }
    QFrame::mouseReleaseEvent(pEvent);
}

void TFormDBRecord::contextMenuEvent(QContextMenuEvent* pEvent)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("CardMenu"));
    QAction* pZoom = menu.addAction(QStringLiteral("&Ingrandisci la figura"));
    pZoom->setObjectName(QStringLiteral("CardZoom"));
    pZoom->setShortcut(QKeySequence(ZOOMKEY));
    pZoom->setEnabled(HasPicture());
    connect(pZoom, &QAction::triggered, this, [this] { ZoomPicture(); });
    const QPoint where =
        pEvent->reason() == QContextMenuEvent::Mouse ? pEvent->globalPos() : mapToGlobal(Image->geometry().center());
    menu.exec(where);
}

void TFormDBRecord::SetReading(bool bReading)
{
    if (m_bReading == bReading)
        return;
    m_bReading = bReading;
    update();
}

void TFormDBRecord::paintEvent(QPaintEvent* pEvent)
{
    QFrame::paintEvent(pEvent);
    if (m_bReading)
    {
        // A thick solid frame, unlike the focus's thin dashed one, and plain on grey, red and green alike.
        QPainter painter(this);
        painter.setPen(QPen(ReadableOn(BackgroundColor(), QColor(READINGFRAME), FRAMECONTRAST), 6));
        painter.drawRect(rect().adjusted(3, 3, -3, -3));
    }
    if (hasFocus())
    {
        QPainter painter(this);
        // The system's highlight, unless it melts into the red, grey or green of a marked card.
        QPen pen(ReadableOn(BackgroundColor(), palette().color(QPalette::Highlight), FRAMECONTRAST), 2, Qt::DashLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void TFormDBRecord::focusInEvent(QFocusEvent* pEvent)
{
    QFrame::focusInEvent(pEvent);
    update();
}

void TFormDBRecord::focusOutEvent(QFocusEvent* pEvent)
{
    QFrame::focusOutEvent(pEvent);
    // An announcement is for the moment it is made, not for each later visit.
    if (!m_Announcement.isEmpty() && !m_bRetelling)
        Announce(QString());
    update();
}

void TFormDBRecord::ZoomPicture()
{
    // The card shows the picture cut to its area; the zoom decodes it whole.
    if (!HasPicture() || m_pRecord == nullptr)
        return;
    RunGuarded(
        [this]
        {
            const TQuestion r = m_pRecord->View();
            if (!r.bPictureInBounds)
                return;
            // A picture cut short shows the rows its data holds, as on the card.
            const QImage picture = JpegToImageTopLeft(reinterpret_cast<const uint8_t*>(r.Picture.data()),
                                                      r.Picture.size(), JPEGMAXDIMENSION, JPEGMAXDIMENSION);
            TPictureZoom::ShowPicture(QPixmap::fromImage(picture), this);
        });
}
