# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(ZDX_WERROR)
  add_compile_options(-Werror)
endif()
if(ZDX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zdx_add_test(NAME src... LIBS lib...) — one GoogleTest executable registered with CTest.
function(zdx_add_test name)
  if(NOT ZDX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QOR_REGISTRY=${CMAKE_BINARY_DIR}/test-registry/${name}")
endfunction()

# zdx_add_fuzz(name sources... [LIBS libs...]): a libFuzzer target, built only with
# -DZDX_BUILD_FUZZ=ON (clang; scripts/fuzz.sh builds and runs every target).
function(zdx_add_fuzz name)
  if(NOT ZDX_BUILD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

if(ZDX_BUILD_TESTS)
  include(GoogleTest)
endif()
