# `cpack` in a build configured with -DQUORVANT_SYSTEM_INSTALL=ON and the
# prefix /usr makes a .deb: the plug-in in GIMP's system plug-in folder, the
# batch command on the PATH.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvant-temperature)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quorvant Temperature developers (the project's issue tracker)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour temperature and exposure plug-in for GIMP 2.10")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Adds Colors > Color temperature... to GIMP 2.10 and the procedure\n quorvant-temperature for scripts, plus the quorvant-temperature-batch command\n that warms or cools many image files in one headless GIMP session.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The plug-in protocol is GIMP 2.10's; GIMP 3 does not load 2.x plug-ins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gimp (>= 2.10), gimp (<< 2.99)")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
include(CPack)
