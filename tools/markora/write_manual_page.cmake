# Writes markora(1) from the tool's own help: cmake -DTOOL=markora -DOUTPUT=markora.1 -P this.
execute_process(COMMAND "${TOOL}" help --roff
  OUTPUT_FILE "${OUTPUT}.part"
  ERROR_VARIABLE error
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "markora help --roff failed (${result}): ${error}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
