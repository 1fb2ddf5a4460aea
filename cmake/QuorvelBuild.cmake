# Build rules shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# The order of double operations is part of the program's results: no fused
# multiply-add and no fast-math, in every build type.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
# Clang's -Wconversion also warns of sign changes, which GCC keeps apart; the
# sources follow GCC's set. GCC's own warning names in pragmas are no error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wno-sign-conversion -Wno-unknown-warning-option)
endif()

# A second tree for the tests: AddressSanitizer and UndefinedBehaviorSanitizer,
# any report ending the program that makes it. Every program of the tree
# carries its own default options (leak suppressions included), so a test,
# the smoke run or a hand-started program all report the same way.
option(QUORVEL_SANITIZE "Build with -fsanitize=address,undefined (the test command's second tree)" OFF)
if(QUORVEL_SANITIZE)
  # Warnings fail this tree: the test command builds it on every run.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -Werror)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # Tests that walk a whole input domain may take a shorter walk here.
  add_compile_definitions(QUORVEL_SANITIZED=1)
  add_library(quorvel_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizers/sanitizer_defaults.cpp)
  target_compile_definitions(quorvel_sanitizer_defaults PRIVATE
    QUORVEL_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan.supp")
  link_libraries(quorvel_sanitizer_defaults)
endif()
