# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in a build folder (scripts/package does it all). The
# libraries the programs link are found by dpkg-shlibdeps; the rest are loaded at run time.
set(CPACK_PACKAGE_NAME brivola)
set(CPACK_PACKAGE_VENDOR "The Brivola developers")
set(CPACK_PACKAGE_CONTACT "Brivola developers <maintainers@brivola.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz trainer for the driving licence theory exam")
set(CPACK_PACKAGE_DESCRIPTION
    "Brivola opens a bank of questions for the driving licence theory exam and lets the candidate
answer quizzes drawn from it: by topic or as an exam simulation, scored with the list of
mistakes, which can be saved and practised again. A keyword search looks through the whole
bank. The interface is in Italian; a sample bank in Italian is included, and brivo-dbtool
builds, dumps and checks question banks.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/brivola/brivola")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plugins and its Italian translation are loaded at run time, so
# shlibdeps cannot see them. Wine's Tahoma is the font the windows were laid out with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine")
include(CPack)
