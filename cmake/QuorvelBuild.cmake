# Build rules shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# The order of double operations is part of the program's results: no fused
# multiply-add and no fast-math, in every build type.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
