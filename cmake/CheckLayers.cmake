# The layer check, run by the build (target quorvel_layers) over every source
# of src/. Folders include one another in one direction only:
#
#   app/  ->  ops/ . filters/ . synth/ . inspect/  ->  image/  ->  colour/  ->  ui/
#
# - a folder includes its own files and the folders to its right, never its
#   left; the four subsystem folders never include one another;
# - in every folder but ui/ (which is all Qt), the files that use Qt (windows,
#   panels, their helpers) sit in a window/ subfolder; every other file is
#   core: it includes no Qt header, nothing of ui/ and no window/ header.
#
# Usage: cmake -DSOURCE_DIR=<src> -DSTAMP=<file> -P CheckLayers.cmake
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(rank_ui 0)
set(rank_colour 1)
set(rank_image 2)
set(rank_ops 3)
set(rank_filters 3)
set(rank_synth 3)
set(rank_inspect 3)
set(rank_app 4)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.cpp.in)
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT DEFINED rank_${folder})
    continue()
  endif()
  set(core TRUE)
  if(folder STREQUAL "ui" OR source MATCHES "/window/")
    set(core FALSE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(core AND header MATCHES "^Q[A-Za-z]*(/|$)")
      list(APPEND faults "${source}: a core file includes the Qt header <${header}> (Qt files go in window/)")
      continue()
    endif()
    if(NOT header MATCHES "^([a-z]+)/")
      continue()
    endif()
    set(other ${CMAKE_MATCH_1})
    if(NOT DEFINED rank_${other})
      continue()
    endif()
    if(core AND (other STREQUAL "ui" OR header MATCHES "/window/"))
      list(APPEND faults "${source}: a core file includes the window header \"${header}\"")
    elseif(NOT other STREQUAL folder AND NOT rank_${other} LESS rank_${folder})
      list(APPEND faults "${source}: ${folder}/ may not include ${other}/ (\"${header}\")")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer rule broken:\n  ${text}")
endif()
file(WRITE ${STAMP} "layers ok\n")
