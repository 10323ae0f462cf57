# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` after every other install rule of a user install:
# writes the list of what it placed to
# <data home>/quorvant-temperature/installed-files, which
# scripts/uninstall.sh reads. It lives in the user's data folder, not in the
# build folder, so that the uninstall works after the build folder is gone.
#
# One line each: "f PATH" for a file, "d PATH" for a folder that holds
# nothing but ours (so made by an install of ours), which the uninstall
# removes once empty. Never the home, the XDG folders or ~/.local
# themselves, nor a GIMP profile or its plug-ins folder where the profile
# holds anything else: GIMP made it, and its plug-ins folder is GIMP's even
# with only ours in it. A profile with only ours in it is one the install
# made (GIMP*_DIRECTORY naming a new folder), and goes. An install adds to the list of the
# earlier ones (another GIMP's profile, another prefix), keeping what is
# still there.
#
# Nothing is written when packaging (DESTDIR set): that is no user's home.

cmake_policy(PUSH)
cmake_policy(VERSION 3.18)

# Whether FOLDER holds only files of PLACED (an empty one counts).
function(quorvant_holds_only_ours folder placed out)
  file(GLOB_RECURSE inside LIST_DIRECTORIES false "${folder}/*")
  set(result TRUE)
  foreach(path IN LISTS inside)
    if(NOT path IN_LIST placed)
      set(result FALSE)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(quorvant_write_user_manifest)
  set(data_home "$ENV{XDG_DATA_HOME}")
  if(NOT IS_ABSOLUTE "${data_home}")
    set(data_home "$ENV{HOME}/.local/share")
  endif()
  set(config_home "$ENV{XDG_CONFIG_HOME}")
  if(NOT IS_ABSOLUTE "${config_home}")
    set(config_home "$ENV{HOME}/.config")
  endif()
  set(folder "${data_home}/quorvant-temperature")
  set(manifest "${folder}/installed-files")

  # This install's files, then the earlier installs' that are still there.
  set(these ${CMAKE_INSTALL_MANIFEST_FILES} "${manifest}")
  set(files ${these})
  set(folders "")
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" earlier)
    # (The path is matched before it is tested: an if() expands
    # CMAKE_MATCH_1 before its MATCHES sets it.)
    foreach(line IN LISTS earlier)
      if(NOT line MATCHES "^([fd]) (/.*)$")
        continue()
      endif()
      set(path "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_1 STREQUAL "f" AND EXISTS "${path}")
        list(APPEND files "${path}")
      elseif(CMAKE_MATCH_1 STREQUAL "d" AND IS_DIRECTORY "${path}")
        list(APPEND folders "${path}")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES files)

  # The folders above each file of this install that hold nothing but ours,
  # up to the first that holds something else or is kept (the earlier
  # installs' came with their list, walked with their profiles known).
  get_filename_component(home "$ENV{HOME}" ABSOLUTE)
  set(kept "/" "${home}" "${home}/.local" "${data_home}" "${config_home}" "${config_home}/GIMP")
  foreach(profile IN LISTS QUORVANT_PROFILES)
    quorvant_holds_only_ours("${profile}" "${files}" ours)
    if(NOT ours)
      list(APPEND kept "${profile}" "${profile}/plug-ins")
    endif()
  endforeach()
  set(looked_at "")
  foreach(path IN LISTS these)
    get_filename_component(above "${path}" DIRECTORY)
    while(NOT above IN_LIST kept AND NOT above IN_LIST looked_at)
      list(APPEND looked_at "${above}")
      quorvant_holds_only_ours("${above}" "${files}" ours)
      if(NOT ours)
        break()
      endif()
      list(APPEND folders "${above}")
      get_filename_component(above "${above}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES folders)

  set(text "")
  foreach(path IN LISTS files)
    string(APPEND text "f ${path}\n")
  endforeach()
  foreach(path IN LISTS folders)
    string(APPEND text "d ${path}\n")
  endforeach()
  file(WRITE "${manifest}" "${text}")
  list(LENGTH files count)
  message(STATUS "Quorvant Temperature's list of the ${count} files installed: ${manifest} "
                 "(./scripts/uninstall.sh removes them)")
endfunction()
cmake_policy(POP)

if("$ENV{DESTDIR}" STREQUAL "")
  quorvant_write_user_manifest()
endif()
