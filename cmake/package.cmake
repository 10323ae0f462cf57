# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack` in a build configured with -DQUORVANT_SYSTEM_INSTALL=ON and the
# prefix /usr makes a .deb: the plug-in in GIMP's system plug-in folder, the
# GEGL filter in GEGL's, the batch command on the PATH. A Debian 12 build
# packages the GIMP 2.10 plug-in (quorvant-temperature-gimp2), a Debian 13
# or testing build the GIMP 3 one (quorvant-temperature-gimp3): one name
# each, so that both packages can lie in one folder.
set(CPACK_GENERATOR DEB)
if(GIMP3_FOUND)
  set(gimp_series "3")
  set(CPACK_PACKAGE_NAME quorvant-temperature-gimp3)
  set(other_package quorvant-temperature-gimp2)
  # GIMP 3 loads only plug-ins built on its own API, in every 3.x.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gimp (>= 3)")
else()
  set(gimp_series "2.10")
  set(CPACK_PACKAGE_NAME quorvant-temperature-gimp2)
  set(other_package quorvant-temperature-gimp3)
  # The plug-in protocol is GIMP 2.10's; GIMP 3 does not load 2.x plug-ins.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gimp (>= 2.10), gimp (<< 2.99)")
endif()
# Both ship the batch command and the GEGL operation at the same paths, as
# did the package of the releases before, named quorvant-temperature: each
# takes the place of the others, and stands for the old name, so that what
# needs quorvant-temperature is content with either.
set(CPACK_DEBIAN_PACKAGE_CONFLICTS "quorvant-temperature, ${other_package}")
set(CPACK_DEBIAN_PACKAGE_REPLACES "quorvant-temperature, ${other_package}")
set(CPACK_DEBIAN_PACKAGE_PROVIDES "quorvant-temperature")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The project has no mailing list of its own: a builder who publishes the
# package names a reachable maintainer here.
set(QUORVANT_MAINTAINER "Quorvant Temperature developers <quorvant-temperature@example.org>"
    CACHE STRING "The .deb's Maintainer field: a name and an address")
set(CPACK_PACKAGE_CONTACT "${QUORVANT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour temperature and exposure plug-in for GIMP ${gimp_series}")
# CPack starts each line of it with the space the control file needs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Adds Colors > Color temperature... to GIMP ${gimp_series} and the procedure\nquorvant-temperature for scripts, the quorvant:temperature GEGL filter, and\nthe quorvant-temperature-batch command that warms or cools many image files\nwith libvips, without starting GIMP.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Debian's policy: programs stripped (their symbols are of no use to a user
# of the package), manual pages and changelog compressed with gzip -9n
# (package_compress.cmake).
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/package_compress.cmake")
# Debian's policy: every package names its licence in
# /usr/share/doc/<package>/copyright (machine-readable format 1.0), and a
# native package has its changelog there.
if(QUORVANT_SYSTEM_INSTALL)
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian-copyright"
          DESTINATION "share/doc/${CPACK_PACKAGE_NAME}" RENAME copyright)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in"
                 "${PROJECT_BINARY_DIR}/debian-changelog" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/debian-changelog"
          DESTINATION "share/doc/${CPACK_PACKAGE_NAME}" RENAME changelog)
endif()
include(CPack)
