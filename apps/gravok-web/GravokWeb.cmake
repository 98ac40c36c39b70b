# gravok-web: the page. The browser build links the game, the desktop host (its sandbox store
# answers in frames on the page's one thread) and the browser backend; the asset pack built by
# the native assetgen is packed into gravok.data beside gravok.js and gravok.wasm.
set(GRAVOK_WEB_ASSETS "" CACHE PATH "The asset pack the page carries (built by a native build's asset_pack)")
set(GRAVOK_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is written")
if(NOT EXISTS "${GRAVOK_WEB_ASSETS}/strings_cn.xml")
  message(FATAL_ERROR "GRAVOK_WEB_ASSETS (${GRAVOK_WEB_ASSETS}) holds no asset pack: build a native asset_pack first (make web does)")
endif()

add_executable(gravok-web ${CMAKE_CURRENT_SOURCE_DIR}/gravok-web/main.cpp)
set_target_properties(gravok-web PROPERTIES OUTPUT_NAME gravok SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${GRAVOK_WEB_OUT})
target_link_libraries(gravok-web PRIVATE gravok_app_game engine_web platform_desktop game engine gravok_gallery gravok_app_common
                      gravok_warnings)
set(_web_pre_js ${PROJECT_SOURCE_DIR}/backends/web/WebStorage.pre.js)
target_link_options(gravok-web PRIVATE
  "SHELL:--preload-file ${GRAVOK_WEB_ASSETS}@/assets"
  "SHELL:--pre-js ${_web_pre_js}"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','ccall']")
# The pack's files change without any source of the page changing: relink when it was rebuilt.
file(GLOB _asset_stamp ${GRAVOK_WEB_ASSETS}/../assetgen/asset_pack.stamp)
set_property(TARGET gravok-web APPEND PROPERTY LINK_DEPENDS ${_web_pre_js} ${_asset_stamp})
# The page itself changes without the program changing: its own rule, so an edit reaches build/web.
add_custom_command(OUTPUT ${GRAVOK_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/gravok-web/index.html ${GRAVOK_WEB_OUT}/index.html
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gravok-web/index.html
  VERBATIM)
add_custom_target(gravok-web-page ALL DEPENDS ${GRAVOK_WEB_OUT}/index.html)
