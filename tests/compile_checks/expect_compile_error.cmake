# cmake -DCOMPILER=… -DSOURCE_DIR=… -DSOURCE=… -DEXPECTED=… -P expect_compile_error.cmake
#
# Compiles SOURCE (syntax only) twice: as it is, which must succeed, so that the second
# run fails for the one reason it is meant to; and with SWAPPED defined, which must fail
# with EXPECTED in the compiler's messages.

set(command ${COMPILER} -std=c++23 -fsyntax-only -I${SOURCE_DIR}/src ${SOURCE})

execute_process(COMMAND ${command} RESULT_VARIABLE plain_result OUTPUT_VARIABLE plain_output ERROR_VARIABLE plain_output)
if(NOT plain_result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile as it is:\n${plain_output}")
endif()

execute_process(COMMAND ${command} -DSWAPPED RESULT_VARIABLE swapped_result OUTPUT_VARIABLE swapped_output
                ERROR_VARIABLE swapped_output)
if(swapped_result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiles with SWAPPED defined")
endif()
if(NOT swapped_output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${SOURCE} fails with SWAPPED defined, but not with \"${EXPECTED}\":\n${swapped_output}")
endif()
