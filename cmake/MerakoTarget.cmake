# Every folder is one library target built from the sources it holds; a new source file
# joins its folder's target without touching the build files.
function(merako_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

function(merako_folder_library target kind)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} ${kind} ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  merako_warnings(${target})
endfunction()
