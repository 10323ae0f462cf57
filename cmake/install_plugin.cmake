# Where GIMP looks for plug-ins: each in a folder of its own name under
# plug-ins/, either in the user's profile or in the system folder. The help
# pages go beside the executable, in help/.
#
# quorvant_install_plugin(TARGET PKG PROFILE_VARIABLE PROFILE_SUBDIR)
#   PKG               gimp-2.0 or gimp-3.0, whose gimplibdir is the system folder
#   PROFILE_VARIABLE  GIMP2_DIRECTORY or GIMP3_DIRECTORY
#   PROFILE_SUBDIR    the profile under ~/.config without that variable
function(quorvant_install_plugin target pkg profile_variable profile_subdir)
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
  else()
    # For the current user: looked up when installing, so that the profile
    # variable set for `cmake --install` is honoured (relative to the home
    # folder when relative, as GIMP reads it).
    install(CODE "
      set(profile \"\$ENV{${profile_variable}}\")
      if(profile STREQUAL \"\")
        if(NOT \"\$ENV{XDG_CONFIG_HOME}\" STREQUAL \"\")
          set(profile \"\$ENV{XDG_CONFIG_HOME}/${profile_subdir}\")
        else()
          set(profile \"\$ENV{HOME}/.config/${profile_subdir}\")
        endif()
      elseif(NOT IS_ABSOLUTE \"\${profile}\")
        set(profile \"\$ENV{HOME}/\${profile}\")
      endif()
      file(INSTALL \"$<TARGET_FILE:${target}>\"
           DESTINATION \"\${profile}/plug-ins/quorvant-temperature\" USE_SOURCE_PERMISSIONS)
      file(INSTALL \"${help_dir}/\" DESTINATION \"\${profile}/plug-ins/quorvant-temperature/help\")
    ")
  endif()
endfunction()
