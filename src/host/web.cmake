# The browser build (Emscripten only): the page host takes the window host's place, so both
# programs build unchanged into web pages. The pictures and levels are made by a native
# build's zkart (the art tool is not built here); ZK_WEB_ASSETS names that build's assets.
file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web*.cpp)
target_sources(zk_host PRIVATE ${web_sources})
target_compile_definitions(zk_host PRIVATE ZK_HAVE_WINDOW=1)
# No libpng here: the screen writer's png.h is a small one of our own.
file(WRITE ${CMAKE_BINARY_DIR}/web_include/png.h "#include \"host/web_png.h\"\n")
target_include_directories(zk_host PRIVATE ${CMAKE_BINARY_DIR}/web_include)
# clang knows no -Wshadow=local, which the native build asks for.
target_compile_options(zk_options INTERFACE -fexceptions -Wno-unknown-warning-option)
target_link_options(zk_options INTERFACE -fexceptions)

set(ZK_WEB_ASSETS "" CACHE PATH "The assets folder of a native build (its zk_assets target)")
set(ZK_WEB_ICONS "" CACHE PATH "The icons folder of a native build (its zk_icons target)")
# Links each program into the site folder with the game folder preloaded; deferred to the end
# of the configuration, when the programs' targets exist.
function(zk_web_programs)
  set(ZK_WEB_SITE ${CMAKE_BINARY_DIR}/site)
  if(NOT ZK_WEB_ASSETS OR NOT EXISTS ${ZK_WEB_ASSETS}/.stamp)
    message(WARNING "ZK_WEB_ASSETS is not a built assets folder: the pages get no game folder")
  endif()
  set(web ${CMAKE_SOURCE_DIR}/web)
  file(GLOB pages CONFIGURE_DEPENDS ${web}/*.html ${web}/*.css ${web}/*.svg ${web}/zk.js
                                     ${web}/zk-app.js ${web}/zk-share.js ${web}/*.webmanifest)
  set(copied)
  foreach(page ${pages})
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${ZK_WEB_SITE}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${page} ${ZK_WEB_SITE}/${name}
                       DEPENDS ${page})
    list(APPEND copied ${ZK_WEB_SITE}/${name})
  endforeach()
  # The app's icons are the desktop's, drawn by zkart: the game's, in three sizes.
  set(icons ${ZK_WEB_ICONS})
  if(NOT icons AND ZK_WEB_ASSETS)
    set(icons ${ZK_WEB_ASSETS}/../packaging/icons)
  endif()
  foreach(side 48 128 256)
    set(icon ${icons}/${side}x${side}/apps/org.zarvo_krenith.zkgame.png)
    if(NOT EXISTS ${icon})
      message(WARNING "${icon} is missing (build zk_icons): the site gets no app icons")
      continue()
    endif()
    add_custom_command(OUTPUT ${ZK_WEB_SITE}/zk-icon-${side}.png
                       COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${ZK_WEB_SITE}/zk-icon-${side}.png
                       DEPENDS ${icon})
    list(APPEND copied ${ZK_WEB_SITE}/zk-icon-${side}.png)
  endforeach()
  add_custom_target(zk_web_pages ALL DEPENDS ${copied})
  foreach(program zkgame zkedit)
    if(NOT TARGET ${program})
      continue()
    endif()
    set_property(TARGET ${program} PROPERTY RUNTIME_OUTPUT_DIRECTORY ${ZK_WEB_SITE})
    set(extra_exports "")
    if(program STREQUAL "zkedit")
      set(extra_exports ",'_zk_web_level_modified'")
    endif()
    set_property(TARGET ${program} PROPERTY LINK_DEPENDS ${web}/zk-fs.js ${web}/zk-host-lib.js ${ZK_WEB_ASSETS}/.stamp)
    target_link_options(${program} PRIVATE
      -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
      -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
      "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','callMain']" "-sASYNCIFY_IMPORTS=['zk_web_next_frame','zk_web_keep_files']"
      "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_zk_web_close','_zk_web_key','_zk_web_play_key','_zk_web_dump','_zk_web_key_name','_zk_web_play_scans','_zk_web_check_upload'${extra_exports}]"
      --pre-js ${web}/zk-fs.js --js-library ${web}/zk-host-lib.js
      "SHELL:--preload-file ${ZK_WEB_ASSETS}@/assets"
      "SHELL:--exclude-file ${ZK_WEB_ASSETS}/*.png"
      "SHELL:--exclude-file ${ZK_WEB_ASSETS}/.stamp")
    add_dependencies(${program} zk_web_pages)
  endforeach()
  # The whole site: the service worker that lists its files last, then each file also
  # compressed beside itself (.gz, and .br with brotli).
  add_custom_target(zk_web_site
                    COMMAND ${CMAKE_SOURCE_DIR}/scripts/site-worker.sh ${ZK_WEB_SITE} ${web}/sw.js
                    COMMAND ${CMAKE_SOURCE_DIR}/scripts/compress-site.sh ${ZK_WEB_SITE}
                    COMMENT "The service worker, and compressing the site")
  foreach(program zkgame zkedit)
    if(TARGET ${program})
      add_dependencies(zk_web_site ${program})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zk_web_programs)
