# Seeded battles must come out the same on every CPU and compiler the game ships with: x86-64
# desktops (GCC, Clang), ARM64 phones (GCC here, Clang in the NDK) and the page (emscripten's
# Clang). The one float setting that differs between them by default is contraction: GCC fuses
# a*b+c into one multiply-add wherever the CPU has it (ARM64 always, x86-64 only with -mfma), and
# Clang does so inside an expression. A fused result skips the product's rounding, so a monster's x
# comes out 549.651 on one CPU and 549.652 on the other, and a battle drifts apart from there.
# Every C and C++ file of the build, ours and the libraries we compile ourselves, is compiled with
# contraction off; engine/README.md says which other settings the game relies on.
include(CheckCXXCompilerFlag)
set(GRAVOK_FP_FLAGS -ffp-contract=off)
check_cxx_compiler_flag(-ffp-contract=off GRAVOK_HAS_FP_CONTRACT_OFF)
if(NOT GRAVOK_HAS_FP_CONTRACT_OFF)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not take -ffp-contract=off: seeded battles would "
                      "differ between CPUs. Use GCC or Clang (emscripten's em++ is Clang).")
endif()
add_compile_options(${GRAVOK_FP_FLAGS})

# Every float operation must round to its own type: SSE on x86-64, the FPU on ARM64, wasm. A target
# that evaluates in wider registers (x87 on 32-bit x86, -mfpmath=387) rounds differently.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0, \"float arithmetic is evaluated in a wider type\");
int main() { return 0; }" GRAVOK_FLOATS_EVALUATE_IN_THEIR_TYPE)
if(NOT GRAVOK_FLOATS_EVALUATE_IN_THEIR_TYPE)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} evaluates float arithmetic in a wider type "
                      "(FLT_EVAL_METHOD != 0, x87): seeded battles would differ from the other CPUs'.")
endif()

# gravok_check_float_flags(): called once every target exists. Before anything compiles, the build
# reads the compile commands CMake wrote (what each compiler is really given: the toolchain's and
# the preset's flags, every target's and every file's own options) and stops, naming the file,
# where one compiles with contraction on or with a flag that lets the compiler reassociate or
# approximate (-ffast-math and its parts).
function(gravok_check_float_flags)
  set(commands ${CMAKE_BINARY_DIR}/compile_commands.json)
  set(stamp ${CMAKE_BINARY_DIR}/float-flags.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${commands} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckFloatFlags.cmake
    DEPENDS ${commands} ${PROJECT_SOURCE_DIR}/cmake/CheckFloatFlags.cmake
    COMMENT "Checking that every file compiles without contraction or fast math"
    VERBATIM)
  add_custom_target(float_flags_check DEPENDS ${stamp})

  # Every target that compiles something waits for the check.
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        add_dependencies(${target} float_flags_check)
      endif()
    endforeach()
  endwhile()
endfunction()
