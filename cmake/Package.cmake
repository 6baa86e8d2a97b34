# The release archive: cmake --build --preset win32 --target package writes
# GraphicUpdater-<version>-win32.zip into the build folder. Our own script
# rather than CPack, whose zip stores times in the local time zone and names
# in UTF-8 only: two builds of one commit must give the same bytes, and
# Windows' own archive folders must read the Chinese names.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The guide's first line names the version project() sets.
set(GU_GUIDE ${CMAKE_BINARY_DIR}/guide-zh.txt)
configure_file(docs/guide-zh.txt.in ${GU_GUIDE} @ONLY)
set(GU_PACKAGE
    ${CMAKE_BINARY_DIR}/GraphicUpdater-${PROJECT_VERSION}-win32.zip)
add_custom_target(package
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/make_package.py
          ${GU_PACKAGE} --source-dir ${CMAKE_SOURCE_DIR}
          --guide ${GU_GUIDE}
          --undo ${CMAKE_SOURCE_DIR}/cli/undo.cmd
          GraphicUpdater.exe=$<TARGET_FILE:GraphicUpdater>
          graphic-updater.exe=$<TARGET_FILE:graphic-updater>
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make_package.py
          ${GU_GUIDE}
          ${CMAKE_SOURCE_DIR}/cli/undo.cmd
  COMMENT "Packing ${GU_PACKAGE}"
  VERBATIM)
add_dependencies(package GraphicUpdater graphic-updater)
