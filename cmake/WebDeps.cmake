# The browser build's libraries: emscripten has no Debian packages of zlib or pugixml, so their
# Debian sources (unpacked by .ci/deps-web.sh into build/web-deps) are compiled here, and the
# header-only ones (nlohmann/json, stb) are taken from Debian's include folder through a folder
# of links: adding /usr/include itself would put the host's libc headers before emscripten's.
set(GRAVOK_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps CACHE PATH "Debian sources unpacked by .ci/deps-web.sh")
foreach(required zlib/zlib.h pugixml/src/pugixml.cpp)
  if(NOT EXISTS ${GRAVOK_WEB_DEPS}/src/${required})
    message(FATAL_ERROR "${GRAVOK_WEB_DEPS}/src/${required} is missing: run .ci/deps-web.sh (make web does)")
  endif()
endforeach()

set(_web_include ${CMAKE_BINARY_DIR}/debian-include)
file(MAKE_DIRECTORY ${_web_include})
foreach(header_dir nlohmann stb)
  if(NOT EXISTS /usr/include/${header_dir})
    message(FATAL_ERROR "/usr/include/${header_dir} is missing: run .ci/deps-web.sh (make web does)")
  endif()
  if(NOT EXISTS ${_web_include}/${header_dir})
    file(CREATE_LINK /usr/include/${header_dir} ${_web_include}/${header_dir} SYMBOLIC)
  endif()
endforeach()

set(_zlib ${GRAVOK_WEB_DEPS}/src/zlib)
add_library(web_zlib STATIC
  ${_zlib}/adler32.c ${_zlib}/compress.c ${_zlib}/crc32.c ${_zlib}/deflate.c ${_zlib}/gzclose.c
  ${_zlib}/gzlib.c ${_zlib}/gzread.c ${_zlib}/gzwrite.c ${_zlib}/infback.c ${_zlib}/inffast.c
  ${_zlib}/inflate.c ${_zlib}/inftrees.c ${_zlib}/trees.c ${_zlib}/uncompr.c ${_zlib}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${_zlib})
target_compile_definitions(web_zlib PRIVATE Z_HAVE_UNISTD_H)
add_library(ZLIB::ZLIB ALIAS web_zlib)

add_library(web_pugixml STATIC ${GRAVOK_WEB_DEPS}/src/pugixml/src/pugixml.cpp)
target_include_directories(web_pugixml SYSTEM PUBLIC ${GRAVOK_WEB_DEPS}/src/pugixml/src)
add_library(pugixml::pugixml ALIAS web_pugixml)

add_library(web_debian_headers INTERFACE)
target_include_directories(web_debian_headers SYSTEM INTERFACE ${_web_include})
add_library(nlohmann_json::nlohmann_json ALIAS web_debian_headers)
add_library(Threads::Threads INTERFACE IMPORTED)

# emscripten's link steps run JavaScript tools that need Debian's node modules (node-acorn); a
# node from elsewhere than Debian does not look in /usr/share/nodejs by itself.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
