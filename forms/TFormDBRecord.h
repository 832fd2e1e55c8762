#pragma once

#include "TPictureCache.h"
#include "bank/commdefs.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QTextEdit;

/// A question card: shows one quiz item, takes the candidate's ticks and shows the result.
/// It never owns the item or the record it shows.
class TFormDBRecord : public QFrame
{
    Q_OBJECT

public:
    explicit TFormDBRecord(QWidget* pOwner);
    ~TFormDBRecord() override;

    /// Binds an item and shows it. Everything but the picture is bound even when the picture
    /// cannot be decoded; that error is raised (EInvalidGraphic) after the binding is complete.
    void SetRecord(TXDBRecord* pRecord);
    /// Unbinds the item and blanks the card.
    void ClearRecord();
    /// Enables or disables the three answer boxes.
    void EnableAnswers(bool bEnable);
    /// Colours the card by its item's result; true when an item is bound, answered and correct.
    bool MarkResult();
    /// True when an item is bound and answered.
    bool IsAnswered() const;
    /// The bound item, or null.
    TXDBRecord* Record() const { return m_pRecord; }
    /// The number of items in the quiz, which the card names beside its item's position.
    void SetQuizSize(int nItems);
    /// True when the card is shown whole inside its panel, so the candidate can see what a key changes.
    bool IsOnScreen() const;
    /// True when the bound question shows a picture.
    bool HasPicture() const;
    /// Shows the picture enlarged; does nothing without a picture.
    void ZoomPicture();
    /// The key that opens and closes the enlarged picture.
    static constexpr int ZOOMKEY = Qt::Key_Z;
    /// Pictures shared with the other cards, kept by the main window; null: decode each time.
    void SetPictureCache(TPictureCache* pCache);
    /// Marks the card by its frame while its question is read aloud.
    void SetReading(bool bReading);
    /// True while the card is marked as being read aloud.
    bool IsReading() const { return m_bReading; }

    // Event handlers.
    void FormCreate();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void FormMouseDown();
    void PopupUpdateRecordClick();
    void PopupSaveDatabaseClick();

    // Components.
    QLabel* LabelId = nullptr;
    QLabel* LabelOrgId = nullptr;
    QTextEdit* MemoQuestion = nullptr;
    QTextEdit* MemoAnswer1 = nullptr;
    QTextEdit* MemoAnswer2 = nullptr;
    QTextEdit* MemoAnswer3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Image = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PopupUpdateRecord = nullptr;
    QAction* PopupSaveDatabase = nullptr;

    bool m_bUpdating = false;
    TXDBRecord* m_pRecord = nullptr;
    int m_nQuizSize = 0;

    /// The current background colour of the card.
    QColor BackgroundColor() const;
    /// The current background colour of an answer box (1..3).
    QColor AnswerColor(int nAnswer) const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void AnswerClick(int nBox, QCheckBox* pBox);
    void SetBackground(const QColor& Color);
    static void SetMemoColor(QTextEdit* pMemo, const QColor& Color);
    QTextEdit* MakeMemo(const QString& Name, const QString& Accessible, int nTop, const QColor& Color);
    QCheckBox* MakeCheckBox(const QString& Name, int nTop);
    /// Names the card and its boxes after what they show now, for screen readers.
    void UpdateAccessibleTexts(bool bMarked);
    /// The record's picture, from the cache when it was decoded before.
    TCardPicture CardPicture(const TDBRecord& Record);

    TPictureCache* m_pPictures = nullptr;
    bool m_bReading = false;
};
