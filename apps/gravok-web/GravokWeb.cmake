# gravok-web: the page. The browser build links the game, the desktop host (its sandbox store
# answers in frames on the page's one thread) and the browser backend into gravok.js and
# gravok.wasm; publish.mjs then writes the page's folder: those two and the asset pack (built by
# the native assetgen) in packs, under names that carry their content's hash, with the page,
# its service worker, manifest and icons.
set(GRAVOK_WEB_ASSETS "" CACHE PATH "The asset pack the page carries (built by a native build's asset_pack)")
set(GRAVOK_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is written")
if(NOT EXISTS "${GRAVOK_WEB_ASSETS}/strings_cn.xml")
  message(FATAL_ERROR "GRAVOK_WEB_ASSETS (${GRAVOK_WEB_ASSETS}) holds no asset pack: build a native asset_pack first (make web does)")
endif()
find_program(GRAVOK_WEB_NODE NAMES node nodejs REQUIRED)
find_program(GRAVOK_PYFTSUBSET pyftsubset REQUIRED)

set(_web_linked ${CMAKE_CURRENT_BINARY_DIR}/gravok-web-linked)
add_executable(gravok-web ${CMAKE_CURRENT_SOURCE_DIR}/gravok-web/main.cpp)
set_target_properties(gravok-web PROPERTIES OUTPUT_NAME gravok SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${_web_linked})
target_link_libraries(gravok-web PRIVATE gravok_app_game engine_web platform_desktop game engine gravok_gallery gravok_app_common
                      gravok_warnings)
set(_web_pre_js ${PROJECT_SOURCE_DIR}/backends/web/WebStorage.pre.js ${PROJECT_SOURCE_DIR}/backends/web/WebPack.pre.js)
target_link_options(gravok-web PRIVATE
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/backends/web/WebStorage.pre.js"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/backends/web/WebPack.pre.js"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','ccall']")
set_property(TARGET gravok-web APPEND PROPERTY LINK_DEPENDS ${_web_pre_js})

# The page's folder: made again when the program, the pack or the page's own files change.
set(_web_sources ${CMAKE_CURRENT_SOURCE_DIR}/gravok-web)
file(GLOB _asset_stamp ${GRAVOK_WEB_ASSETS}/../assetgen/asset_pack.stamp)
add_custom_command(OUTPUT ${GRAVOK_WEB_OUT}/index.html
  COMMAND ${GRAVOK_WEB_NODE} ${_web_sources}/publish.mjs --linked ${_web_linked} --assets ${GRAVOK_WEB_ASSETS}
          --out ${GRAVOK_WEB_OUT} --sources ${PROJECT_SOURCE_DIR} --pyftsubset ${GRAVOK_PYFTSUBSET}
  DEPENDS gravok-web ${_web_sources}/publish.mjs ${_web_sources}/index.html ${_web_sources}/sw.js ${_asset_stamp}
          ${PROJECT_SOURCE_DIR}/backends/web/WebLimiter.worklet.js
  COMMENT "Publishing the page into ${GRAVOK_WEB_OUT}"
  VERBATIM)
add_custom_target(gravok-web-page ALL DEPENDS ${GRAVOK_WEB_OUT}/index.html)
