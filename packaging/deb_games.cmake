# Run by CPack between installing into its staging folder and building the .deb: moves the
# programs from usr/bin to usr/games, where Debian keeps a game's programs.
file(GLOB_RECURSE zk_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program ${zk_programs})
  get_filename_component(bin ${program} DIRECTORY)
  get_filename_component(usr ${bin} DIRECTORY)
  get_filename_component(name ${program} NAME)
  file(MAKE_DIRECTORY ${usr}/games)
  file(RENAME ${program} ${usr}/games/${name})
  file(GLOB left ${bin}/*)
  if(NOT left)
    file(REMOVE_RECURSE ${bin})
  endif()
endforeach()
# The compilers' and the C library's version notes (.comment) are of no use in the package:
# removed, as Debian's own packaging removes them when it strips programs.
find_program(zk_objcopy NAMES objcopy)
file(GLOB zk_games "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/games/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*/libretro/*.so"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/lib/*/libretro/*.so")
if(zk_objcopy)
  foreach(program ${zk_games})
    execute_process(COMMAND ${zk_objcopy} --remove-section=.comment ${program})
  endforeach()
endif()
