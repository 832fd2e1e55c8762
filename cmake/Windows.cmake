# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program: a window program (no console beside it) with the icon in its resources,
# which Explorer, the task bar and the .db files it opens show.
set_target_properties(brivo PROPERTIES WIN32_EXECUTABLE ON)

find_program(BRIVO_ICOTOOL icotool REQUIRED)
set(brivo_icon_pngs)
foreach(size 16 24 32 48 64 128)
    list(APPEND brivo_icon_pngs ${PROJECT_SOURCE_DIR}/resources/icons/brivola-${size}.png)
endforeach()
# The largest size is kept as PNG inside the icon, as Windows reads it, rather than as a bitmap.
set(brivo_icon_large ${PROJECT_SOURCE_DIR}/resources/icons/brivola-256.png)
set(brivo_ico ${PROJECT_BINARY_DIR}/brivola.ico)
add_custom_command(
    OUTPUT ${brivo_ico}
    COMMAND ${BRIVO_ICOTOOL} -c -o ${brivo_ico} ${brivo_icon_pngs} -r ${brivo_icon_large}
    DEPENDS ${brivo_icon_pngs} ${brivo_icon_large}
    COMMENT "Making the Windows icon brivola.ico"
    VERBATIM)
# Written only when it changes, so that a build with nothing new does not relink brivo.exe.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/brivo.rc CONTENT "1 ICON \"${brivo_ico}\"\n")
target_sources(brivo PRIVATE ${PROJECT_BINARY_DIR}/brivo.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/brivo.rc PROPERTIES OBJECT_DEPENDS ${brivo_ico})
