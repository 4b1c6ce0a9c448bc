# vantu_check_model_manifest(<json> <name>): stops with a message naming the first key of the model
# manifest that is missing or has the wrong type, so a broken manifest never becomes a run-time
# state: id, version, file, url and sha256 are non-empty strings, size is a whole number of bytes
# above zero that fits 64 bits, and sha256 is 64 lowercase hex digits (the digest the download
# computes is compared with it byte for byte).
#
# Run as a script (cmake -DVANTU_MANIFEST_FILE=<path> -P ModelManifest.cmake) it checks that file.
function(vantu_check_model_manifest json name)
  string(JSON type ERROR_VARIABLE problem TYPE "${json}")
  if(problem OR NOT type STREQUAL "OBJECT")
    message(FATAL_ERROR "${name}: must be a JSON object (${problem})")
  endif()
  foreach(key id version file url sha256)
    string(JSON type ERROR_VARIABLE problem TYPE "${json}" ${key})
    if(problem)
      message(FATAL_ERROR "${name}: key '${key}' is missing")
    endif()
    string(JSON value GET "${json}" ${key})
    if(NOT type STREQUAL "STRING" OR value STREQUAL "")
      message(FATAL_ERROR "${name}: key '${key}' must be a non-empty string, not ${type} '${value}'")
    endif()
  endforeach()
  string(JSON sha256 GET "${json}" sha256)
  string(LENGTH "${sha256}" digits)
  if(NOT sha256 MATCHES "^[0-9a-f]+$" OR NOT digits EQUAL 64)
    message(FATAL_ERROR "${name}: key 'sha256' must be 64 lowercase hex digits, not '${sha256}'")
  endif()
  string(JSON type ERROR_VARIABLE problem TYPE "${json}" size)
  if(problem)
    message(FATAL_ERROR "${name}: key 'size' is missing")
  endif()
  string(JSON size GET "${json}" size)
  string(LENGTH "${size}" digits)
  # At most 19 digits: below 10^19, so it fits the unsigned 64 bits the program reads it into.
  if(NOT type STREQUAL "NUMBER" OR NOT size MATCHES "^[1-9][0-9]*$" OR digits GREATER 19)
    message(FATAL_ERROR
            "${name}: key 'size' must be a whole number of bytes above 0, not ${type} '${size}'")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VANTU_MANIFEST_FILE)
  file(READ "${VANTU_MANIFEST_FILE}" manifest_json)
  vantu_check_model_manifest("${manifest_json}" "${VANTU_MANIFEST_FILE}")
endif()
