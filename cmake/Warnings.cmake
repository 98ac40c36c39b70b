# Every target of ours compiles with the same warning set.
add_library(gravok_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(GRAVOK_COMPILER_WARNINGS -Wshadow=local)
  # GCC 12's optimiser reports impossible overlaps inside std::string's own copies (assigning or
  # prepending a literal); the warning is about the library, not about our code.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND GRAVOK_COMPILER_WARNINGS -Wno-restrict)
  endif()
  # On ARM64, GCC notes every function taking a small struct of floats by value, because GCC 10.1
  # changed how they are passed. Every object of ours is built by one compiler, so nothing mixes.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND GRAVOK_COMPILER_WARNINGS -Wno-psabi)
  endif()
else()
  set(GRAVOK_COMPILER_WARNINGS -Wshadow-uncaptured-local)
endif()
target_compile_options(gravok_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic ${GRAVOK_COMPILER_WARNINGS} -Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
# CI (`make test`) builds with warnings as errors, so a new warning fails the run instead of
# scrolling past; a developer's own configure keeps them warnings unless asked.
option(GRAVOK_WERROR "Treat compiler warnings as errors" OFF)
if(GRAVOK_WERROR)
  target_compile_options(gravok_warnings INTERFACE -Werror)
endif()
# gravok_library(NAME STATIC|SHARED DIR): a library from every .cpp under DIR; while DIR has no
# sources yet the library is an empty interface target, so dependants still configure.
function(gravok_library name kind dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} ${kind} ${sources})
    target_link_libraries(${name} PRIVATE gravok_warnings)
    set(GRAVOK_LIBRARY_SCOPE PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(GRAVOK_LIBRARY_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()
