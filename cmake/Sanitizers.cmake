# Sanitizers apply to the whole build so that libraries and tests agree on the runtime.
# A float converted to an integer it does not fit (or a NaN) is undefined, and CPUs disagree on
# it (x86-64 gives INT_MIN, ARM64 saturates): a seeded battle would part ways there. GCC leaves
# that check out of "undefined", so it is asked for by name.
if(GRAVOK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(GRAVOK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Fuzzing instruments every library for coverage; only the fuzz targets link the fuzzer's main.
if(GRAVOK_FUZZ)
  # Undefined behaviour is a finding like a crash: it stops the run instead of scrolling past.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()
