# Runs at install time (install.cmake): the link on PATH and the desktop
# entry, which both name the program's place under the final prefix.
# $ENV{DESTDIR} is honoured: files land below it, but what they name is the
# place the program will have once the staged tree is in place.

get_filename_component(morvel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(morvel_program "${morvel_prefix}/${MORVEL_PROGRAM_DIR}/morvel")

# Relative, so the installed tree can be moved or staged as a whole.
set(morvel_link "$ENV{DESTDIR}${morvel_prefix}/bin/morvel")
file(RELATIVE_PATH morvel_link_target "${morvel_prefix}/bin" "${morvel_program}")
message(STATUS "Installing: ${morvel_link} -> ${morvel_link_target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${morvel_prefix}/bin")
file(CREATE_LINK "${morvel_link_target}" "${morvel_link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${morvel_link}")

# The Exec key is read twice: first as a desktop-entry string (backslash
# escapes), then split like a command line, where an argument with a space or
# shell character must be quoted and '"', '`', '$' and '\' inside the quotes
# take a backslash. '%' starts a field code and is doubled.
set(morvel_exec "${morvel_program}")
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" morvel_exec "${morvel_exec}")
if(NOT morvel_exec STREQUAL morvel_program OR morvel_program MATCHES "[ \t\n'<>~|&;*?#()]")
  set(morvel_exec "\"${morvel_exec}\"")
endif()
string(REPLACE "%" "%%" morvel_exec "${morvel_exec}")
string(REPLACE "\\" "\\\\" morvel_exec "${morvel_exec}")
string(REPLACE "\n" "\\n" morvel_exec "${morvel_exec}")
string(REPLACE "\t" "\\t" morvel_exec "${morvel_exec}")

file(READ "${MORVEL_DESKTOP_TEMPLATE}" morvel_entry)
set(MORVEL_DESKTOP_EXEC "${morvel_exec}")
string(CONFIGURE "${morvel_entry}" morvel_entry @ONLY)
set(morvel_entry_file "$ENV{DESTDIR}${morvel_prefix}/share/applications/morvel.desktop")
message(STATUS "Installing: ${morvel_entry_file}")
file(WRITE "${morvel_entry_file}" "${morvel_entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${morvel_entry_file}")
