// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TCardMemo.h"
#include "TCardNotes.h"
#include "TPictureCache.h"
#include "bank/TQuestion.h"
#include "bank/commdefs.h"

#include <QFrame>

class QCheckBox;
class QToolButton;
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
    /// Unbinds the item and puts colours and ticks back as ClearRecord does, but leaves the texts,
    /// the picture and which answer slots show for the SetRecord that must follow: a move then
    /// reports only what changed.
    void Unbind();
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
    /// True when some of the card lies inside its panel's visible area; a card below it is
    /// hidden from screen readers.
    bool IsShowing() const;
    /// Tells screen readers when the card came into the visible area or left it.
    void UpdateShowing();
    /// Says Text to a screen reader through the card's name, before the card itself, until the card
    /// loses the focus or is bound again.
    void Announce(const QString& Text);
    /// Has screen readers read the focused card again as it is now. They voice the object that
    /// receives the focus, not a change of the focused object's name (the AT-SPI bridge of this Qt
    /// sends the object, not the new name, with that change, and Orca does not speak it): the focus
    /// steps onto pVia, which is read first, and back. Only while an assistive technology listens.
    void Retell(QWidget* pVia);
    /// While false, screen readers are not told of the changes; set back to true, the card tells them
    /// once what changed meanwhile.
    void SetSpeaking(bool bSpeaking);
    /// What a screen reader reads for the card: its name (position, result, question) and its
    /// description (each answer with its state).
    QString AccessibleName() const;
    QString AccessibleAnswers() const;
    /// The mark that says the result in words once the card is marked, empty before.
    QString Verdict() const;
    /// True once the card shows its item's result (corrected at once, or scored).
    bool IsMarked() const { return m_bMarked && m_pRecord != nullptr; }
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
    TCardMemo* MemoQuestion = nullptr;
    TCardMemo* MemoAnswer1 = nullptr;
    TCardMemo* MemoAnswer2 = nullptr;
    TCardMemo* MemoAnswer3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLabel* Image = nullptr;
    QLabel* LabelVerdict = nullptr;
    /// Marks the answer as a guess (key G): a right guess is not a known statement.
    QToolButton* ButtonGuess = nullptr;
    /// The explanation ("Perché?", key P, once corrected), the translation (key T) and the official number.
    TCardNotes* Notes = nullptr;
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

signals:
    /// The candidate marked the bound answer as a guess, or took the mark away.
    void GuessChanged();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void AnswerClick(int nBox, QCheckBox* pBox);
    /// The guess toggle changed: the item keeps the mark.
    void GuessClick();
    void SetBackground(const QColor& Color);
    void SetNumberBold(bool bBold);
    static void SetMemoColor(QTextEdit* pMemo, const QColor& Color);
    TCardMemo* MakeMemo(const QString& Name, const QString& Accessible, int nTop, const QColor& Color);
    /// Places the text boxes for the bound texts and fits each text into its box.
    void LayOutTexts(bool bTrueFalse);
    /// Moves the card's texts that are too long for their boxes a step down or up; false when none is.
    bool ScrollTexts(bool bDown);
    QCheckBox* MakeCheckBox(const QString& Name, int nTop);
    /// Names the card and its boxes after what they show now, for screen readers, and tells them
    /// what changed while the card is showing.
    void UpdateAccessibleTexts();
    /// The answer (0..2) whose text box lies at Pos, or -1.
    int AnswerAt(const QPoint& Pos) const;
    /// The question, with its translation under it when that is shown.
    void ShowQuestionText();
    /// The notes' switch changed: the translation and the explanation's control follow it.
    void NotesChanged();
    /// The record's picture, from the cache when it was decoded before.
    TCardPicture CardPicture(const TQuestion& Record);

    TPictureCache* m_pPictures = nullptr;
    bool m_bReading = false;
    bool m_bMarked = false;
    bool m_bSpeaking = true;
    bool m_bShowing = false;
    bool m_bRetelling = false;
    int m_nPressedAnswer = -1;
    QString m_Announcement;
    // What screen readers were last told, so that only a change is told.
    QString m_ToldName;
    QString m_ToldAnswers;
};
