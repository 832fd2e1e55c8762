# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later

# The version is written once, in project(VERSION); its release date is the one CHANGELOG.md gives
# it. Everything that shows a version or a date (--version, the manual pages, the metainfo) is
# generated from these two, so they cannot drift apart. A version without a changelog entry stops
# the configuration: it would be released with nothing saying what it brings.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md brivo_release_line
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT brivo_release_line)
    message(FATAL_ERROR "CHANGELOG.md has no entry \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for the "
                        "version in project(); add one before building this version.")
endif()
string(REGEX REPLACE ".* - " "" BRIVO_RELEASE_DATE_ISO "${brivo_release_line}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
