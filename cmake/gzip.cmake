# cmake -DGZIP=... -DSOURCE=... -DOUTPUT=... -P gzip.cmake
# Writes SOURCE compressed with gzip -9n to OUTPUT (a script, so that the
# build needs no shell redirection).
execute_process(COMMAND ${GZIP} -9n -c ${SOURCE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip could not compress ${SOURCE}")
endif()
