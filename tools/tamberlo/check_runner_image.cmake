# Makes the runner image that tamberlo puts in front of game data: the runner stripped of its
# symbols, which must end before the game data offset. Fails the build when it no longer fits.
#   cmake -DSTRIP=... -DRUNNER=... -DIMAGE=... -DHEADER=... -P check_runner_image.cmake
file(READ "${HEADER}" header)
string(REGEX MATCH "kGameDataOffset = ([0-9]+)" found "${header}")
set(offset "${CMAKE_MATCH_1}")
if(NOT found)
  message(FATAL_ERROR "cannot find kGameDataOffset in ${HEADER}")
endif()
execute_process(COMMAND "${STRIP}" --strip-all -o "${IMAGE}.new" "${RUNNER}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot strip ${RUNNER}")
endif()
file(SIZE "${IMAGE}.new" size)
if(NOT size LESS offset)
  file(REMOVE "${IMAGE}.new")
  message(FATAL_ERROR "The stripped runner (${size} bytes) no longer fits below the game data "
                      "offset kGameDataOffset (${offset} bytes) in ${HEADER}: raise the offset.")
endif()
file(RENAME "${IMAGE}.new" "${IMAGE}")
message(STATUS "runner image: ${size} of ${offset} bytes before the game data")
