# Runs the model manifest check of the configure step on broken copies of model.json: each must
# stop it with a message naming what is wrong, and the real manifest must pass.
file(READ "${GOOD}" good)
file(MAKE_DIRECTORY "${WORK_DIR}")

function(expect_check manifest expected)
  file(WRITE "${WORK_DIR}/model.json" "${manifest}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DVANTU_MANIFEST_FILE=${WORK_DIR}/model.json
                          -P ${CHECKER}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "a good manifest was refused: ${err}\n${manifest}")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "accepted, expected '${expected}':\n${manifest}")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "expected '${expected}', got: ${err}")
  endif()
endfunction()

function(expect_refused member value expected)
  string(JSON manifest SET "${good}" ${member} "${value}")
  expect_check("${manifest}" "${expected}")
endfunction()

expect_check("${good}" "")
expect_check("[1, 2]" "must be a JSON object")
expect_check("{\"id\": " "must be a JSON object")
string(JSON without_url REMOVE "${good}" url)
expect_check("${without_url}" "key 'url' is missing")
string(JSON without_size REMOVE "${good}" size)
expect_check("${without_size}" "key 'size' is missing")

expect_refused(id "42" "key 'id' must be a non-empty string, not NUMBER '42'")
expect_refused(file "\"\"" "key 'file' must be a non-empty string, not STRING ''")
expect_refused(version "null" "key 'version' must be a non-empty string, not NULL")
expect_refused(url "[\"https://example.org\"]" "key 'url' must be a non-empty string, not ARRAY")
expect_refused(size "\"2497281120\"" "key 'size' must be a whole number of bytes above 0, not STRING")
expect_refused(size "0" "key 'size' must be a whole number of bytes above 0, not NUMBER '0'")
expect_refused(size "-5" "key 'size' must be a whole number")
expect_refused(size "1.5" "key 'size' must be a whole number")
expect_refused(size "true" "key 'size' must be a whole number of bytes above 0, not BOOLEAN")
expect_refused(size "18446744073709551616" "key 'size' must be a whole number")
expect_refused(sha256 "\"3605803b\"" "key 'sha256' must be 64 lowercase hex digits")
expect_refused(sha256 "\"3605803B982CB64AEAD44F6C1B2AE36E3ACDB41D8E46C8A94C6533BC4C67E597\""
               "key 'sha256' must be 64 lowercase hex digits")
expect_refused(sha256 "\"3605803b982cb64aead44f6c1b2ae36e3acdb41d8e46c8a94c6533bc4c67e59z\""
               "key 'sha256' must be 64 lowercase hex digits")
expect_refused(sha256 "12" "key 'sha256' must be a non-empty string, not NUMBER")
