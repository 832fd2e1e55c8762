// SPDX-FileCopyrightText: 2026 The Brivola authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gui/Translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// Qt's standard dialogs on the offscreen platform, under an English locale, as on a system
// whose language is not Italian.
class TEnglishApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("LANGUAGE", "en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        static int argc = 1;
        static char name[] = "TranslationTest";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    std::unique_ptr<QApplication> m_pApp;
};
[[maybe_unused]] auto* const s_pApplication = ::testing::AddGlobalTestEnvironment(new TEnglishApplication);

} // namespace

TEST(QtTranslation, QtsOwnDialogsSpeakItalianWhateverTheLocale)
{
    QMessageBox before;
    before.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    ASSERT_EQ(before.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));

    ASSERT_TRUE(InstallQtTranslation());

    // The exit confirmation's buttons; the program's own text is left as it is.
    QMessageBox box;
    box.setText(QStringLiteral("          Confirm Exit?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sì"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
    EXPECT_EQ(box.text(), QStringLiteral("          Confirm Exit?"));

    // Qt's own file dialog, as the open and save dialogs show it.
    QFileDialog dialog(nullptr, QStringLiteral("Apri"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* pLookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(pLookIn, nullptr);
    EXPECT_EQ(pLookIn->text(), QStringLiteral("Cerca in:"));
    const auto* pButtons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(pButtons, nullptr);
    EXPECT_EQ(pButtons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
}
