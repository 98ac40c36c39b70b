# cmake -DSIM=gravok-sim -DSTAGE=N -DEXPECTED=stageN.log -P CheckGoldenLog.cmake
# Plays the stage's battle with the stage as its seed, the stage's kit and the scripted player at
# its default skill, and compares its event log with EXPECTED. On a difference the actual log is
# left beside EXPECTED and the start of a unified diff is printed.
string(REGEX REPLACE "\\.log$" ".actual.log" ACTUAL "${EXPECTED}")
file(REMOVE "${ACTUAL}")
execute_process(
  COMMAND "${SIM}" --stage ${STAGE} --seed ${STAGE} --no-progress --battle-log "${ACTUAL}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message(STATUS "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gravok-sim stopped with ${status}:\n${output}${errors}")
endif()
if(NOT EXISTS "${EXPECTED}")
  message(FATAL_ERROR "no expected log ${EXPECTED}; the battle's log is in ${ACTUAL}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}" "${ACTUAL}" RESULT_VARIABLE differ)
if(differ EQUAL 0)
  file(REMOVE "${ACTUAL}")
  return()
endif()
# The diff goes straight to the test's output, so its lines stay as they are.
execute_process(COMMAND sh -c "diff -u \"$1\" \"$2\" | head -n 100" sh "${EXPECTED}" "${ACTUAL}")
message(FATAL_ERROR "the stage ${STAGE} battle's log differs from ${EXPECTED} (the start of the diff is above); "
                    "the new log is ${ACTUAL}; if the change is meant, run tests/golden/update.sh")
