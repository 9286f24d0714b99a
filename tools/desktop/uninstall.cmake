# `make uninstall`: removes every file that `make install` listed in its manifest (the
# manifest last), then the folders of the game's own that are left empty. Folders shared
# with other programs (bin, share/applications, the icon theme) stay.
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
foreach(f IN LISTS files)
  cmake_path(IS_PREFIX prefix "${f}" NORMALIZE inside)
  if(NOT IS_ABSOLUTE "${f}" OR NOT inside)
    message(WARNING "uninstall: '${f}' in the manifest is not a file under ${prefix}; left alone")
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
message(STATUS "uninstall: ${removed} files removed")
