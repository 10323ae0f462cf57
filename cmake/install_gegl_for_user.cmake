# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (install(CODE) in src/gegl/CMakeLists.txt): puts
# the GEGL operation and its catalogues into the user's GEGL folder
# (XDG_DATA_HOME when it is an absolute path, as the XDG rules say, else
# ~/.local/share).
#
# Unless the operation is installed in GEGL's system folder already (the
# .deb puts it there): GEGL loads both, and the second to register
# quorvant:temperature fails with "Two different plugins tried to register"
# at every start of GIMP. Then no copy goes to the user, and the one an
# earlier user install placed there is taken away.
#
# Expects QUORVANT_GEGL_MODULE (the built module), QUORVANT_LOCALE_DIR and
# QUORVANT_GEGL_SYSTEM_DIR (GEGL's system folder as pkg-config names it).

cmake_policy(PUSH)
cmake_policy(VERSION 3.18)

function(quorvant_install_gegl_for_user)
  set(data_home "$ENV{XDG_DATA_HOME}")
  if(NOT IS_ABSOLUTE "${data_home}")
    set(data_home "$ENV{HOME}/.local/share")
  endif()
  set(folder "${data_home}/gegl-0.4/plug-ins")
  get_filename_component(module_name "${QUORVANT_GEGL_MODULE}" NAME)

  # GEGL's system folder of this build, and the usual others, where a
  # package of any architecture or a build for /usr/local puts it.
  file(GLOB system_copies "${QUORVANT_GEGL_SYSTEM_DIR}/${module_name}"
       "/usr/lib/gegl-0.4/${module_name}" "/usr/lib/*/gegl-0.4/${module_name}"
       "/usr/local/lib/gegl-0.4/${module_name}" "/usr/local/lib/*/gegl-0.4/${module_name}")
  if(system_copies AND "$ENV{DESTDIR}" STREQUAL "")
    list(GET system_copies 0 system_copy)
    message(STATUS "Quorvant Temperature's GEGL filter: already in the system (${system_copy}); "
                   "no second copy in ${folder}")
    # The copy of an earlier user install, by the list it left.
    set(manifest "${data_home}/quorvant-temperature/installed-files")
    if(NOT EXISTS "${folder}/${module_name}")
      return()
    endif()
    set(placed "")
    if(EXISTS "${manifest}")
      file(STRINGS "${manifest}" placed)
    endif()
    if("f ${folder}/${module_name}" IN_LIST placed)
      file(REMOVE "${folder}/${module_name}")
      file(REMOVE_RECURSE "${folder}/quorvant-temperature-locale")
      message(STATUS "Quorvant Temperature's GEGL filter: removed the earlier copy "
                     "${folder}/${module_name}")
    else()
      # Placed by an install older than the list, or by hand: not ours to
      # take, but GIMP warns about it at every start.
      message(STATUS "Quorvant Temperature's GEGL filter: ${folder}/${module_name}, which "
                     "our list of installed files does not hold (an older install's, or copied "
                     "by hand), still loads beside the system's: remove it")
    endif()
    return()
  endif()

  file(INSTALL "${QUORVANT_GEGL_MODULE}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)
  file(INSTALL "${QUORVANT_LOCALE_DIR}/" DESTINATION "${folder}/quorvant-temperature-locale")
  message(STATUS "Quorvant Temperature's GEGL filter: $ENV{DESTDIR}${folder}")
  # Kept beyond the function: the install manifests list every file.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
cmake_policy(POP)

quorvant_install_gegl_for_user()
