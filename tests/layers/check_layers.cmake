# Fails when a pure layer reaches the window or the toolkit.
#
#   cmake -DSOURCE_DIR=<tree> "-DPURE_SOURCES=<file;...>" -P check_layers.cmake
#
# Every source and header under base/, input/ and engine/ may include nothing
# of app/, tables/ or tk/, and none of them, nor any of PURE_SOURCES (the
# window's display-free library, paths relative to SOURCE_DIR), may reach
# tk/ or a Tcl, Tk or X header through any chain of includes. The includes
# are read from the files themselves, so the check does not depend on the
# include path a build happens to give.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give SOURCE_DIR")
endif()

set(forbidden_system "^(tcl|tk|tcl8\\.6/tcl|tcl8\\.6/tk|tkInt|tclInt)\\.h$|^X11/")
set(failures "")

# The files `file` includes with quotes, as paths relative to SOURCE_DIR,
# and a failure for each forbidden system header.
function(read_includes file out_quoted out_system)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  set(quoted "")
  set(system "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND quoted "${CMAKE_MATCH_1}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND system "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out_quoted} "${quoted}" PARENT_SCOPE)
  set(${out_system} "${system}" PARENT_SCOPE)
endfunction()

# Follows quoted includes from `start`; reports the chain to anything under
# tk/ or to a toolkit header.
function(walk start)
  set(queue "${start}")
  set(seen "")
  set(chain_${start} "${start}")
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    if(NOT EXISTS "${SOURCE_DIR}/${file}")
      continue()  # a header of the system or of a library, given with quotes
    endif()
    read_includes("${file}" quoted system)
    foreach(header IN LISTS system)
      if(header MATCHES "${forbidden_system}")
        set(failures "${failures}\n  ${chain_${file}} -> <${header}>" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    foreach(header IN LISTS quoted)
      if(header MATCHES "^tk/")
        set(failures "${failures}\n  ${chain_${file}} -> ${header}" PARENT_SCOPE)
        return()
      endif()
      if(NOT DEFINED chain_${header})
        set(chain_${header} "${chain_${file}} -> ${header}")
      endif()
      list(APPEND queue "${header}")
    endforeach()
  endwhile()
endfunction()

file(GLOB_RECURSE layered RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/base/*.hpp" "${SOURCE_DIR}/base/*.cpp"
  "${SOURCE_DIR}/input/*.hpp" "${SOURCE_DIR}/input/*.cpp"
  "${SOURCE_DIR}/engine/*.hpp" "${SOURCE_DIR}/engine/*.cpp")

foreach(file IN LISTS layered)
  read_includes("${file}" quoted system)
  foreach(header IN LISTS quoted)
    if(header MATCHES "^(app|tables|tk)/")
      set(failures "${failures}\n  ${file} includes ${header}")
    endif()
  endforeach()
  walk("${file}")
endforeach()

foreach(file IN LISTS PURE_SOURCES)
  walk("${file}")
endforeach()

list(LENGTH layered count)
if(failures)
  message(FATAL_ERROR "A pure layer reaches the window or the toolkit:${failures}")
endif()
message(STATUS "layers hold: ${count} files of base/, input/ and engine/, and the pure sources")
