# Prepares and checks the screenshots_render test.
#
# Prepare: a fresh root seeded with the example scenario and pesticide, and a
# copy of the example's golden run outside that root, in a folder named as
# the run command names it (RUNS/<scenario>+<pesticide>), the name the tool's
# own scratch runs also use.  The checksum of every file of the run goes to
# RUN.sha256 beside it.
#   cmake -DSOURCE_DIR=... -DRUN=... -DROOT=... -P ScreensSetup.cmake
# With -DCUT=ON the run's wlsoco.out is cut in the middle of a line; with
# -DEARLY=ON its echo says it was set to simulate 60 days, so its complete
# files of 30 days end early (its exposure files without their tables, as a
# stopped kernel leaves them).  With -DDRY=ON the run's input echo repeats
# absolute paths into a scenario folder named "Dry Time 2".
# Check: the run folder holds the same files with the same checksums, so the
# tool wrote nothing into the run it was given.
#   cmake -DRUN=... -DCHECK=ON -P ScreensSetup.cmake
# Run: runs the tool (TOOL OUT RUN); it must end with status 0 and write a
# line matching EXPECT to standard error, which is passed on.
#   cmake -DTOOL=... -DOUT=... -DRUN=... -DEXPECT=... -P ScreensSetup.cmake

# Every entry of the folder, one a line: "dir NAME" or "file NAME SHA256".
function(run_manifest dir out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT entries)
  set(lines "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${dir}/${entry}")
      string(APPEND lines "dir ${entry}\n")
    else()
      file(SHA256 "${dir}/${entry}" sum)
      string(APPEND lines "file ${entry} ${sum}\n")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

if(NOT RUN)
  message(FATAL_ERROR "ScreensSetup.cmake needs -DRUN=...")
endif()

if(TOOL)
  execute_process(COMMAND "${TOOL}" "${OUT}" "${RUN}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE said)
  message("${said}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} ended with status ${status}")
  endif()
  if(NOT said MATCHES "${EXPECT}")
    message(FATAL_ERROR "${TOOL} wrote no line matching \"${EXPECT}\"")
  endif()
  return()
endif()

if(CHECK)
  file(READ "${RUN}.sha256" before)
  run_manifest("${RUN}" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "The screenshot tool changed the run folder ${RUN}\n"
                        "before:\n${before}after:\n${after}")
  endif()
  return()
endif()

foreach(var SOURCE_DIR ROOT)
  if(NOT ${var})
    message(FATAL_ERROR "ScreensSetup.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${ROOT}" "${RUN}")
file(MAKE_DIRECTORY "${ROOT}/SCENARIOS" "${ROOT}/PESTICIDES")
file(COPY "${SOURCE_DIR}/examples/SCENARIOS/NLStandard_sp" DESTINATION "${ROOT}/SCENARIOS")
file(COPY "${SOURCE_DIR}/examples/PESTICIDES/Cpf" DESTINATION "${ROOT}/PESTICIDES")
file(MAKE_DIRECTORY "${RUN}")
file(GLOB golden "${SOURCE_DIR}/tests/data/kernel/golden/example/expected/*")
file(COPY ${golden} DESTINATION "${RUN}")
if(CUT)
  file(SIZE "${RUN}/wlsoco.out" size)
  math(EXPR half "${size} / 2")
  file(READ "${RUN}/wlsoco.out" text LIMIT ${half})
  file(WRITE "${RUN}/wlsoco.out" "${text}")
endif()
if(EARLY)
  file(READ "${RUN}/input.out" echo)
  string(REPLACE "\n 600.0 30.0\n" "\n 600.0 60.0\n" early "${echo}")
  if(early STREQUAL echo)
    message(FATAL_ERROR "No simulation time of 30 days in ${RUN}/input.out")
  endif()
  file(WRITE "${RUN}/input.out" "${early}")
  # A kernel stopped at 30 days wrote no table of maxima: the exposure files
  # end with their last data line.
  file(GLOB exposure "${RUN}/ec[0-9][0-9][0-9].out")
  foreach(ec IN LISTS exposure)
    file(READ "${ec}" text)
    string(FIND "${text}" "\n *\n *  exp. time" table)
    if(table LESS 0)
      message(FATAL_ERROR "No table of maxima in ${ec}")
    endif()
    math(EXPR keep "${table} + 1")
    string(SUBSTRING "${text}" 0 ${keep} text)
    file(WRITE "${ec}" "${text}")
  endforeach()
endif()
if(DRY)
  # The echo of a run whose names file gives absolute paths into a scenario
  # folder "Dry Time 2": every input file's path repeated, blanks and the
  # heading word "Time" in it.
  file(READ "${RUN}/input.out" echo)
  foreach(name OPOUT WLNU WLPA WLST WBNU WBPA WBST HY SL)
    string(REPLACE " ${name}.INP" " ${ROOT}/SCENARIOS/Dry Time 2/${name}.INP" echo "${echo}")
  endforeach()
  string(REPLACE " SU.INP" " ${ROOT}/PESTICIDES/Cpf/SU.INP" echo "${echo}")
  string(REPLACE " FILES.INP" " ${RUN}/FILES.INP" echo "${echo}")
  file(WRITE "${RUN}/input.out" "${echo}")
endif()
run_manifest("${RUN}" manifest)
file(WRITE "${RUN}.sha256" "${manifest}")
