# Fails when a folder includes a header of a layer above it. The layers, from
# the bottom: decoder; limits and passes; report and archive (side by side);
# server (the archive on PostgreSQL, above the archive); location (the one
# place that knows both stores: what a name is, and opening its store); cli
# and ui (side by side, both reading an archive on a server as well as a
# file, ui through location alone: it never includes server/); app. Inside
# ui the sub-folders are layers too, from the bottom:
# widgets and texts (side by side); chart; document (what the window shows,
# which hands the chart its input); export; passes (the Passes window) and
# stations (the Stations window), side by side; window. Run by ctest:
#   cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_decoder decoder)
set(allowed_limits decoder limits)
set(allowed_passes decoder passes)
set(allowed_report decoder limits passes report)
set(allowed_archive decoder passes archive)
set(allowed_server decoder passes archive server)
set(allowed_location decoder passes archive server location)
set(allowed_cli decoder limits passes report archive server location cli kestrovan)
set(allowed_ui decoder limits passes report archive location ui kestrovan)
set(allowed_app decoder limits passes report archive ui app kestrovan)

set(violations "")
foreach(layer decoder limits passes report archive server location cli ui app)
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

# ui's sub-folders: each may include itself and the sub-folders below it.
set(allowed_ui_store store)
set(allowed_ui_widgets store widgets)
set(allowed_ui_texts store texts)
set(allowed_ui_chart store widgets texts chart)
set(allowed_ui_document store widgets texts chart document)
set(allowed_ui_export store widgets texts document chart export)
set(allowed_ui_passes store widgets texts document chart export passes)
set(allowed_ui_stations store widgets texts document chart export stations)
set(allowed_ui_window store widgets texts document chart export passes stations window)

file(GLOB ui_folders LIST_DIRECTORIES true RELATIVE ${ROOT}/ui ${ROOT}/ui/*)
foreach(part ${ui_folders})
  if(NOT IS_DIRECTORY ${ROOT}/ui/${part})
    continue()
  endif()
  if(NOT DEFINED allowed_ui_${part})
    string(APPEND violations "  ui/${part}: a folder of ui that the layer check does not know\n")
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/ui/${part}/*.h ${ROOT}/ui/${part}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"ui/[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"ui/([a-z_]+)/.*" "\\1" folder "${line}")
      if(NOT "${folder}" IN_LIST allowed_ui_${part})
        file(RELATIVE_PATH name ${ROOT} ${source})
        string(APPEND violations
               "  ${name}: ${line} (ui/${part} may include: ${allowed_ui_${part}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# SQLite stays behind the archive's wrapper: only archive/sqlite_database.cpp
# includes its header, and ui/ never meets its errors (the archive's reads
# answer with "PATH: reason").
foreach(layer decoder limits passes report archive server location cli ui app)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH name ${ROOT} ${source})
    file(STRINGS ${source} raw REGEX "^#include <sqlite3.h>")
    if(raw AND NOT name STREQUAL "archive/sqlite_database.cpp")
      string(APPEND violations "  ${name}: includes <sqlite3.h> (only the archive's wrapper may)\n")
    endif()
    if(layer STREQUAL "ui")
      file(STRINGS ${source} caught REGEX "SqliteError")
      if(caught)
        string(APPEND violations "  ${name}: meets SqliteError (the archive's reads answer instead)\n")
      endif()
    endif()
  endforeach()
endforeach()

# One place decides whether a name is a server's URL: the locator. Every
# other folder asks it (location/archive_location.h), so a third store is
# added there, not at each call.
foreach(layer decoder limits passes report archive cli ui app)
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} asked REGEX "IsServerUrl\\(")
    if(asked)
      file(RELATIVE_PATH name ${ROOT} ${source})
      string(APPEND violations "  ${name}: asks IsServerUrl (the locator alone does: Locate)\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that break the layers:\n${violations}")
endif()
message(STATUS "Every include points down the layers")
