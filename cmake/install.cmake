# Where GIMP 2.10 looks for plug-ins: each in a folder of its own name under
# plug-ins/, either in the user's profile or in the system folder.
pkg_get_variable(GIMP_LIBDIR gimp-2.0 gimplibdir)

if(QUORVANT_SYSTEM_INSTALL)
  # Relative to the install prefix where GIMP's folder lies under it, so that
  # packages built with the prefix /usr put the plug-in where GIMP looks.
  set(plugin_dir "${GIMP_LIBDIR}/plug-ins/quorvant-temperature")
  string(FIND "${plugin_dir}" "${CMAKE_INSTALL_PREFIX}/" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH plugin_dir "${CMAKE_INSTALL_PREFIX}" "${plugin_dir}")
  endif()
  install(TARGETS quorvant-temperature RUNTIME DESTINATION "${plugin_dir}")
  install(TARGETS quorvant-temperature-batch RUNTIME DESTINATION bin)
  install(FILES docs/quorvant-temperature-batch.1 DESTINATION share/man/man1)
else()
  # For the current user: the plug-in into the GIMP profile, looked up when
  # installing so that GIMP2_DIRECTORY set for `cmake --install` is honoured
  # (relative to the home folder when relative, as GIMP reads it), and the
  # batch command into ~/.local/bin.
  install(CODE [[
    set(profile "$ENV{GIMP2_DIRECTORY}")
    if(profile STREQUAL "")
      if(NOT "$ENV{XDG_CONFIG_HOME}" STREQUAL "")
        set(profile "$ENV{XDG_CONFIG_HOME}/GIMP/2.10")
      else()
        set(profile "$ENV{HOME}/.config/GIMP/2.10")
      endif()
    elseif(NOT IS_ABSOLUTE "${profile}")
      set(profile "$ENV{HOME}/${profile}")
    endif()
    set(QUORVANT_PROFILE "${profile}")
  ]])
  install(CODE "
    file(INSTALL \"$<TARGET_FILE:quorvant-temperature>\"
         DESTINATION \"\${QUORVANT_PROFILE}/plug-ins/quorvant-temperature\" USE_SOURCE_PERMISSIONS)
    file(INSTALL \"$<TARGET_FILE:quorvant-temperature-batch>\"
         DESTINATION \"$ENV{HOME}/.local/bin\" USE_SOURCE_PERMISSIONS)
  ")
endif()
