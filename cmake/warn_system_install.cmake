# Runs at install time (install.cmake), after the program is in place.
# Morvel writes its settings into its own folder when its window closes and
# says nothing when that fails, so a copy in a folder its user cannot write
# forgets every change. That is what a shared prefix such as /usr/local
# gives: say so now, while someone is looking, and name the way that works.

get_filename_component(morvel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(morvel_folder "${morvel_prefix}/${MORVEL_PROGRAM_DIR}")

set(morvel_reasons)
# Links resolved on both sides: a home reached through a link is still home.
set(morvel_home "$ENV{HOME}")
if(morvel_home STREQUAL "" OR morvel_home STREQUAL "/")
  list(APPEND morvel_reasons "is not inside a home folder (HOME is \"${morvel_home}\")")
else()
  file(REAL_PATH "${morvel_home}" morvel_home)
  file(REAL_PATH "${morvel_prefix}" morvel_prefix_real)
  cmake_path(IS_PREFIX morvel_home "${morvel_prefix_real}" NORMALIZE morvel_in_home)
  if(NOT morvel_in_home)
    list(APPEND morvel_reasons "is not inside your home folder ${morvel_home}")
  elseif(CMAKE_HOST_UNIX)
    # `sudo -E cmake --install ... --prefix ~/.local` lands in the user's
    # home but leaves the folder to root, and the user cannot write it.
    execute_process(COMMAND id -u OUTPUT_VARIABLE morvel_uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND stat -c %u "${morvel_home}" OUTPUT_VARIABLE morvel_home_uid
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(morvel_uid STREQUAL "0" AND NOT morvel_home_uid STREQUAL "" AND NOT morvel_home_uid STREQUAL "0")
      list(APPEND morvel_reasons
        "is in another user's home folder but belongs to root (run the install as that user, without sudo)")
    endif()
  endif()
endif()

set(morvel_probe "$ENV{DESTDIR}${morvel_folder}/.morvel-write-test")
execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${morvel_probe}" RESULT_VARIABLE morvel_probe_result
  OUTPUT_QUIET ERROR_QUIET)
file(REMOVE "${morvel_probe}")
if(NOT morvel_probe_result EQUAL 0)
  list(APPEND morvel_reasons "is not writable by you")
endif()

if(morvel_reasons)
  list(JOIN morvel_reasons " and " morvel_reasons)
  message(WARNING
    "Morvel keeps its settings in Settings.ini beside the program, in ${morvel_folder}, "
    "and saves them there when its window closes. This folder ${morvel_reasons}, so a user "
    "who cannot write it loses every settings change at close.\n"
    "To keep settings, install a copy per user instead:\n"
    "  cmake --install ${MORVEL_BUILD_DIR} --prefix ~/.local")
endif()
