# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (install(CODE) in install_plugin.cmake): puts the
# plug-in and its help pages into the profile of every GIMP of one series
# that this user runs.
#
# GIMP reads plug-ins from a profile named by its major.minor version
# (~/.config/GIMP/<major.minor>), so the version is asked of each
# gimp-console on the PATH rather than assumed. The
# profile variable (GIMP2_DIRECTORY, GIMP3_DIRECTORY), when set, names the
# one profile to use, as it does for GIMP.
#
# A profile that does not exist yet is made by that GIMP itself, by starting
# its console once: GIMP takes an existing profile folder as set up, and
# would then skip its first-run setup (its brushes, gradients, palettes ...
# folders, and the import of an older version's profile). Never while
# packaging (DESTDIR set): that is no user's profile.
#
# Expects QUORVANT_PLUGIN (the executable), QUORVANT_HELP_DIR,
# QUORVANT_LOCALE_DIR (the compiled translations),
# QUORVANT_SERIES (2.10 or 3), QUORVANT_PROFILE_VARIABLE and
# QUORVANT_BUILT_FOR (major.minor of the libgimp it was built against, used
# when no console is found).

# An install script runs with no policies set; the functions keep these.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18)

# The major.minor versions of the GIMP consoles on the PATH that belong to
# the series, each with one console that runs it.
function(quorvant_find_consoles series out_versions)
  set(versions "")
  set(seen "")
  if(CMAKE_HOST_WIN32)
    set(separator ";")
  else()
    set(separator ":")
  endif()
  string(REPLACE "${separator}" ";" folders "$ENV{PATH}")
  foreach(folder IN LISTS folders)
    if(folder STREQUAL "" OR NOT IS_DIRECTORY "${folder}")
      continue()
    endif()
    file(GLOB candidates LIST_DIRECTORIES false "${folder}/gimp-console*")
    list(SORT candidates)
    foreach(candidate IN LISTS candidates)
      get_filename_component(real "${candidate}" REALPATH)
      if(real IN_LIST seen OR IS_DIRECTORY "${real}")
        continue()
      endif()
      list(APPEND seen "${real}")
      execute_process(COMMAND "${candidate}" --version
                      OUTPUT_VARIABLE said ERROR_QUIET RESULT_VARIABLE status TIMEOUT 60)
      if(NOT status EQUAL 0 OR NOT said MATCHES "version ([0-9]+)\\.([0-9]+)")
        continue()
      endif()
      set(major "${CMAKE_MATCH_1}")
      set(version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
      # Series 3 is every 3.x; 2.10 is just that.
      if(NOT major STREQUAL series AND NOT version STREQUAL series)
        continue()
      endif()
      if(NOT DEFINED console_${version})
        set(console_${version} "${real}")
        set(console_${version} "${real}" PARENT_SCOPE)
        list(APPEND versions "${version}")
      endif()
    endforeach()
  endforeach()
  set(${out_versions} "${versions}" PARENT_SCOPE)
endfunction()

# Starts the console once so that GIMP makes its own profile.
function(quorvant_make_profile console version profile)
  message(STATUS "GIMP ${version} has no profile yet in ${profile}: starting ${console} once "
                 "to make it")
  if(QUORVANT_SERIES STREQUAL "3")
    set(command "${console}" -i -n -d -f --quit)
  else()
    set(command "${console}" -i -n -d -f -b "(gimp-quit 0)")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 300)
  if(NOT IS_DIRECTORY "${profile}")
    message(WARNING "${console} did not make its profile (${status}); installing into a new "
                    "${profile} instead. GIMP's own first-run folders will be missing there.\n"
                    "${said}")
    return()
  endif()
  # GIMP 3 shows its Welcome dialog on the first start of a version (and
  # then only while show-welcome-dialog is yes), which it knows by the
  # config-version its gimprc holds: the console wrote it on quitting.
  # Without it, the user's first start with a window is the first start of
  # this version again, as it would have been without the console.
  set(gimprc "${profile}/gimprc")
  if(QUORVANT_SERIES STREQUAL "3" AND EXISTS "${gimprc}")
    file(READ "${gimprc}" settings)
    string(REGEX REPLACE "(^|\n)\\(config-version \"[^\"\n]*\"\\)\n" "\\1" kept "${settings}")
    if(NOT kept STREQUAL settings)
      file(WRITE "${gimprc}" "${kept}")
    endif()
  endif()
endfunction()

function(quorvant_install_into profile version)
  set(folder "${profile}/plug-ins/quorvant-temperature")
  file(INSTALL "${QUORVANT_PLUGIN}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)
  file(INSTALL "${QUORVANT_HELP_DIR}/" DESTINATION "${folder}/help")
  file(INSTALL "${QUORVANT_LOCALE_DIR}/" DESTINATION "${folder}/locale")
  message(STATUS "Quorvant Temperature for ${version}: $ENV{DESTDIR}${folder}")
  # file(INSTALL) lists what it wrote in this variable, which a function
  # would drop on return: install_manifest.txt and the user's own list
  # (write_user_manifest.cmake) need every file.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
  # For write_user_manifest.cmake, which keeps GIMP's profiles.
  set(QUORVANT_PROFILES "${QUORVANT_PROFILES};${profile}" PARENT_SCOPE)
endfunction()

function(quorvant_install_for_user)
  set(config_home "$ENV{XDG_CONFIG_HOME}")
  if(NOT IS_ABSOLUTE "${config_home}")
    set(config_home "$ENV{HOME}/.config")
  endif()
  set(chosen "$ENV{${QUORVANT_PROFILE_VARIABLE}}")

  if(NOT chosen STREQUAL "")
    # Relative to the home folder when relative, as GIMP reads it.
    if(NOT IS_ABSOLUTE "${chosen}")
      set(chosen "$ENV{HOME}/${chosen}")
    endif()
    quorvant_install_into("${chosen}" "GIMP ${QUORVANT_SERIES} (${QUORVANT_PROFILE_VARIABLE})")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
    set(QUORVANT_PROFILES "${QUORVANT_PROFILES}" PARENT_SCOPE)
    return()
  endif()

  quorvant_find_consoles("${QUORVANT_SERIES}" versions)
  if(versions STREQUAL "")
    message(STATUS "No GIMP ${QUORVANT_SERIES} console on the PATH: installing for GIMP "
                   "${QUORVANT_BUILT_FOR}, the version the plug-in was built against")
    set(versions "${QUORVANT_BUILT_FOR}")
  endif()
  foreach(version IN LISTS versions)
    set(profile "${config_home}/GIMP/${version}")
    if(NOT IS_DIRECTORY "${profile}" AND DEFINED console_${version} AND "$ENV{DESTDIR}" STREQUAL "")
      quorvant_make_profile("${console_${version}}" "${version}" "${profile}")
    endif()
    quorvant_install_into("${profile}" "GIMP ${version}")
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
  set(QUORVANT_PROFILES "${QUORVANT_PROFILES}" PARENT_SCOPE)
endfunction()
cmake_policy(POP)

quorvant_install_for_user()
