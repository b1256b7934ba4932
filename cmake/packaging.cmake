# The portable archive: `cpack` in the build folder (or the "package" target)
# packs the component "portable" of install.cmake, which is the program with
# its icon, README.md and LICENSE flat in one top folder. The program keeps
# its settings beside itself, so the unpacked folder is all it needs; on
# Linux its libraries are the system's Qt 6.

set(CPACK_PACKAGE_NAME Morvel)
set(CPACK_PACKAGE_VENDOR "the Morvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop front end for the upx executable packer")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(morvel_package_arch x86_64)
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" morvel_package_arch)
endif()
if(WIN32)
  # The Windows build packs the same component as a zip; the program there is
  # Morvel.exe (src/app).
  set(CPACK_GENERATOR ZIP)
  set(morvel_package_system windows)
else()
  set(CPACK_GENERATOR TGZ)
  set(morvel_package_system linux)
endif()
# Also the name of the archive's one top folder.
set(CPACK_PACKAGE_FILE_NAME Morvel-${PROJECT_VERSION}-${morvel_package_system}-${morvel_package_arch})

# Only the portable component, packed as if it were the whole project: one
# archive under the name above, with no component name added.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};portable;/")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME Morvel-${PROJECT_VERSION}-source)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "\\\\.swp$")

include(CPack)
