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

# The prefix a .pc file names: its own place, ${pcfiledir} and as many ".." as lead from the
# pkg-config folder back to the prefix, so that an installation moved or made with
# "cmake --install --prefix" elsewhere still works. A package for the system names its
# prefix outright, which pkg-config then recognises as the system's own.
function(merako_pc_prefix out)
  if(MERAKO_PACKAGE OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(${out} "${CMAKE_INSTALL_PREFIX}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(${out} "\${pcfiledir}/${up}" PARENT_SCOPE)
  endif()
endfunction()
