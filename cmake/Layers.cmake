# The layers, enforced by the include path: a target sees a part's headers
# only through a folder of links that this file makes for it, under
# build/include/. A part links the parts below it (their folders come
# with them); a front end links the engine, whose folder holds only the
# front door's headers. An include of anything else is not found, and the
# build fails.
#
# The tests, the sample generator and the benchmark look at everything: they
# take the whole source tree (gu_whole_source).

set(GU_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# gu_link(<link> <source path>): <link> under GU_INCLUDE_ROOT points at the
# source file or folder, made again at every configure.
function(gu_link link source)
  set(path ${GU_INCLUDE_ROOT}/${link})
  get_filename_component(parent ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(REMOVE ${path})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${source} ${path} SYMBOLIC)
endfunction()

# gu_expose(<target> <scope> <folder>...): the source folders (relative to
# the source root) seen by target, at their own paths, and, for PUBLIC, by
# what links it.
function(gu_expose target scope)
  foreach(folder IN LISTS ARGN)
    gu_link(${target}/${folder} ${folder})
  endforeach()
  target_include_directories(${target} ${scope} ${GU_INCLUDE_ROOT}/${target})
endfunction()

# gu_expose_files(<target> <file>...): single headers, seen by target and
# by what links it.
function(gu_expose_files target)
  foreach(file IN LISTS ARGN)
    gu_link(${target}-public/${file} ${file})
  endforeach()
  target_include_directories(${target} PUBLIC
                             ${GU_INCLUDE_ROOT}/${target}-public)
endfunction()

add_library(gu_whole_source INTERFACE)
target_include_directories(gu_whole_source INTERFACE ${CMAKE_SOURCE_DIR})
