# `make uninstall`: removes every file that `make install` listed in its manifest (the
# manifest last), the game's own folder, then the folders the manifest says the install
# made (the lines ending in /) where they are left empty. Folders that were there before
# the install (bin, share/applications, the icon theme on most systems) stay.
#
#   cmake -DMANIFEST=PREFIX/share/glimmerbrook/install_manifest.txt -P uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: no install manifest at '${MANIFEST}': nothing was installed there by make install (set PREFIX as for the install)")
endif()
file(STRINGS "${MANIFEST}" files)
# MANIFEST is PREFIX/share/glimmerbrook/install_manifest.txt: nothing outside PREFIX goes.
cmake_path(GET MANIFEST PARENT_PATH own)
cmake_path(GET own PARENT_PATH prefix)
cmake_path(GET prefix PARENT_PATH prefix)
set(removed 0)
set(made_folders)
foreach(f IN LISTS files)
  cmake_path(IS_PREFIX prefix "${f}" NORMALIZE inside)
  set(normal "${f}")
  cmake_path(NORMAL_PATH normal)
  cmake_path(COMPARE "${normal}" EQUAL "${prefix}/" is_prefix)
  if(NOT IS_ABSOLUTE "${f}" OR NOT inside OR is_prefix)
    message(WARNING "uninstall: '${f}' in the manifest is not a file under ${prefix}; left alone")
  elseif(f MATCHES "/$")
    list(APPEND made_folders "${f}")
  elseif(IS_SYMLINK "${f}" OR (EXISTS "${f}" AND NOT IS_DIRECTORY "${f}"))
    file(REMOVE "${f}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
# The pack's folder holds only what install put there.
if(IS_DIRECTORY "${own}")
  file(GLOB_RECURSE left LIST_DIRECTORIES false "${own}/*")
  if(left)
    list(LENGTH left n)
    message(WARNING "uninstall: ${own} keeps ${n} files that install did not put there")
  else()
    file(REMOVE_RECURSE "${own}")
  endif()
endif()
# Deepest first, so a folder emptied by the one below it goes too; rmdir takes only an empty one.
list(SORT made_folders ORDER DESCENDING)
foreach(d IN LISTS made_folders)
  if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
    execute_process(COMMAND rmdir "${d}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endforeach()
message(STATUS "uninstall: ${removed} files removed")
