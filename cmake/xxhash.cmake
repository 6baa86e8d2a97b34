# xxHash's header from the build machine (Debian's libxxhash-dev), used
# header-only (XXH_INLINE_ALL) by every build: the cross compilers get a
# copy of it alone in the build folder, never the host's whole include
# folder.
find_file(GU_XXHASH_HEADER xxhash.h PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT GU_XXHASH_HEADER)
  message(FATAL_ERROR "xxhash.h not found: install libxxhash-dev "
                      "(scripts/setup.sh)")
endif()
configure_file(${GU_XXHASH_HEADER} ${CMAKE_BINARY_DIR}/xxhash/xxhash.h
               COPYONLY)
add_library(gu_xxhash INTERFACE)
target_include_directories(gu_xxhash INTERFACE ${CMAKE_BINARY_DIR}/xxhash)
