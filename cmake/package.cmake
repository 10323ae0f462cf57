# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack` in a build configured with -DQUORVANT_SYSTEM_INSTALL=ON and the
# prefix /usr makes a .deb: the plug-in in GIMP's system plug-in folder, the
# GEGL filter in GEGL's, the batch command on the PATH. A Debian 12 build
# packages the GIMP 2.10 plug-in, a Debian 13 build the GIMP 3 one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvant-temperature)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quorvant Temperature developers (the project's issue tracker)")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(GIMP3_FOUND)
  set(gimp_series "3")
  # GIMP 3 loads only plug-ins built on its own API.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gimp (>= 3.0)")
else()
  set(gimp_series "2.10")
  # The plug-in protocol is GIMP 2.10's; GIMP 3 does not load 2.x plug-ins.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "gimp (>= 2.10), gimp (<< 2.99)")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour temperature and exposure plug-in for GIMP ${gimp_series}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Adds Colors > Color temperature... to GIMP ${gimp_series} and the procedure\n quorvant-temperature for scripts, the quorvant:temperature GEGL filter, and\n the quorvant-temperature-batch command that warms or cools many image files\n with libvips, without starting GIMP.")
# The batch command runs without GIMP; its --via-gimp path and XCF input need it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gimp")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# Debian's policy: every package names its licence in
# /usr/share/doc/<package>/copyright (machine-readable format 1.0).
if(QUORVANT_SYSTEM_INSTALL)
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/debian-copyright"
          DESTINATION "share/doc/${CPACK_PACKAGE_NAME}" RENAME copyright)
endif()
include(CPack)
