# Where GIMP 2.10 looks for plug-ins: each in a folder of its own name under
# plug-ins/, either in the user's profile or in the system folder.
pkg_get_variable(GIMP_LIBDIR gimp-2.0 gimplibdir)

if(QUORVANT_SYSTEM_INSTALL)
  install(TARGETS quorvant-temperature
    RUNTIME DESTINATION "${GIMP_LIBDIR}/plug-ins/quorvant-temperature")
else()
  # The profile is looked up when installing, not when configuring, so that
  # GIMP2_DIRECTORY set for `cmake --install` is honoured. A relative
  # GIMP2_DIRECTORY is relative to the home folder, as GIMP reads it.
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
    set(CMAKE_INSTALL_PREFIX "${profile}")
  ]])
  install(TARGETS quorvant-temperature RUNTIME DESTINATION "plug-ins/quorvant-temperature")
endif()
