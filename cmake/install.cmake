# Two ways to install Morvel:
#
# - `cmake --install <build> --prefix ~/.local` (component "user"): a copy for
#   one user. The program keeps Settings.ini in its own folder, so it gets a
#   folder of its own, <prefix>/lib/morvel, with its icon beside it. What is
#   on PATH, <prefix>/bin/morvel, is a relative link to it: the program finds
#   its folder through the link, so the settings stay in lib/morvel. A
#   desktop entry and the icon in the hicolor theme make it a launcher.
# - component "portable", which only CPack installs (packaging.cmake): the
#   program, its icon, README.md and LICENSE flat in one folder, to run
#   wherever it is unpacked.
#
# Only the morvel target is named here: the stand-in packer the tests build
# must never end up beside an installed program, where it would be taken
# for the real one.

if(NOT TARGET morvel)
  return()
endif()

set(MORVEL_INSTALL_PROGRAM_DIR lib/morvel)

install(TARGETS morvel RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${MORVEL_BIN_DIR}/morvel.png ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# The per-user layout follows the freedesktop conventions; Windows gets only
# the portable folder.
if(WIN32)
  return()
endif()

install(TARGETS morvel RUNTIME DESTINATION ${MORVEL_INSTALL_PROGRAM_DIR} COMPONENT user)
install(FILES ${MORVEL_BIN_DIR}/morvel.png DESTINATION ${MORVEL_INSTALL_PROGRAM_DIR} COMPONENT user)
install(FILES ${MORVEL_BIN_DIR}/morvel.png DESTINATION share/icons/hicolor/32x32/apps COMPONENT user)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvel.svg DESTINATION share/icons/hicolor/scalable/apps
  COMPONENT user)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/morvel
  COMPONENT user)

# The software centres' description, with the screenshot from docs/. AppStream
# takes a screenshot only as a web address: the docs/ folder as published at
# the project's home.
set(MORVEL_HOMEPAGE "https://morvel.example.org" CACHE STRING "The project's home page; its docs/ folder holds the screenshot")
set(MORVEL_APPSTREAM_ID org.morvel.Morvel)
configure_file(${PROJECT_SOURCE_DIR}/packaging/morvel.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${MORVEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${MORVEL_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT user)

# The rest depends on the prefix, which is known only at install time: the
# scripts below run then, with these values.
install(CODE "
set(MORVEL_PROGRAM_DIR [==[${MORVEL_INSTALL_PROGRAM_DIR}]==])
set(MORVEL_VERSION [==[${PROJECT_VERSION}]==])
set(MORVEL_DESKTOP_TEMPLATE [==[${PROJECT_SOURCE_DIR}/packaging/morvel.desktop.in]==])
set(MORVEL_BUILD_DIR [==[${CMAKE_BINARY_DIR}]==])
" COMPONENT user)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_link_and_entry.cmake COMPONENT user)
# Last, so that the program's folder exists when it is looked at.
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/warn_system_install.cmake COMPONENT user)
