# Fails when a folder includes a header of a layer above it. The layers, from
# the bottom: decoder; limits and passes; report and archive (side by side);
# server (the archive on PostgreSQL, above the archive); cli and ui (side by
# side); app. Run by ctest:
#   cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_decoder decoder)
set(allowed_limits decoder limits)
set(allowed_passes decoder passes)
set(allowed_report decoder limits passes report)
set(allowed_archive decoder passes archive)
set(allowed_server decoder passes archive server)
set(allowed_cli decoder limits passes report archive server cli kestrovan)
set(allowed_ui decoder limits passes report archive ui kestrovan)
set(allowed_app decoder limits passes report archive ui app kestrovan)

set(violations "")
foreach(layer decoder limits passes report archive server cli ui app)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      if(NOT "${folder}" IN_LIST allowed_${layer})
        file(RELATIVE_PATH name ${ROOT} ${source})
        string(APPEND violations "  ${name}: ${line} (${layer} may include: ${allowed_${layer}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "A lower layer includes a higher one:\n${violations}")
endif()
message(STATUS "Every include points down the layers")
