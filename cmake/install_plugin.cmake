# SPDX-License-Identifier: GPL-3.0-or-later
# Where GIMP looks for plug-ins: each in a folder of its own name under
# plug-ins/, either in the user's profile or in the system folder. The help
# pages go beside the executable, in help/, and the translations in locale/.
#
# quorvant_install_plugin(TARGET PKG PKG_VERSION PROFILE_VARIABLE SERIES)
#   PKG               gimp-2.0 or gimp-3.0, whose gimplibdir is the system folder
#   PKG_VERSION       its version, as pkg-config found it
#   PROFILE_VARIABLE  GIMP2_DIRECTORY or GIMP3_DIRECTORY
#   SERIES            2.10 or 3: the GIMPs whose profiles get the plug-in
function(quorvant_install_plugin target pkg pkg_version profile_variable series)
  set(help_dir "${PROJECT_SOURCE_DIR}/docs/help")
  if(QUORVANT_SYSTEM_INSTALL)
    pkg_get_variable(libdir ${pkg} gimplibdir)
    # Relative to the install prefix where GIMP's folder lies under it, so that
    # packages built with the prefix /usr put the plug-in where GIMP looks.
    set(plugin_dir "${libdir}/plug-ins/quorvant-temperature")
    string(FIND "${plugin_dir}" "${CMAKE_INSTALL_PREFIX}/" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH plugin_dir "${CMAKE_INSTALL_PREFIX}" "${plugin_dir}")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION "${plugin_dir}")
    install(DIRECTORY "${help_dir}/" DESTINATION "${plugin_dir}/help")
    install(DIRECTORY "${QUORVANT_LOCALE_DIR}/" DESTINATION "${plugin_dir}/locale")
  else()
    # For the current user, into the profile of each GIMP of the series that
    # runs here, found when installing (install_for_user.cmake).
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" built_for "${pkg_version}")
    install(CODE "
      set(QUORVANT_PLUGIN \"$<TARGET_FILE:${target}>\")
      set(QUORVANT_HELP_DIR \"${help_dir}\")
      set(QUORVANT_LOCALE_DIR \"${QUORVANT_LOCALE_DIR}\")
      set(QUORVANT_SERIES \"${series}\")
      set(QUORVANT_PROFILE_VARIABLE ${profile_variable})
      set(QUORVANT_BUILT_FOR \"${built_for}\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/install_for_user.cmake\")
    ")
  endif()
endfunction()
