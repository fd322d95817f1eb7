# Tests of the wire protocol, merako-sim and the stream backends (included by
# tests/CMakeLists.txt after the per-folder tests exist).

# Unit tests of the frame codec link the codec itself.
foreach(target unit_wire_frame_test unit_wire_address_test)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE merako_wire)
  endif()
endforeach()

# The merako-sim child process for library tests, and the gtest environment that points
# MERAKO_DEVICE at one when MERAKO_TEST_BACKEND is tcp or serial.
add_library(merako_test_backend OBJECT lib/support/SimProcess.cpp lib/support/SimProcess.h
            lib/support/BackendEnvironment.cpp)
target_include_directories(merako_test_backend PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(merako_test_backend PUBLIC GTest::gtest)
merako_warnings(merako_test_backend)

# Registers a library test executable a second and third time, over TCP and over a
# pseudo-terminal, each against a merako-sim of its own (the in-process run is the one
# merako_add_tests made). The test source needs nothing for it: it only has to open the
# device with the MERAKO_DEVICE it finds.
function(merako_add_backend_runs test target)
  target_link_libraries(${target} PRIVATE merako_test_backend)
  add_dependencies(${target} merako-sim)
  foreach(backend tcp serial)
    add_test(NAME ${test}@${backend} COMMAND ${target})
    set_tests_properties(${test}@${backend} PROPERTIES TIMEOUT ${MERAKO_TEST_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MERAKO_TRACE=;MERAKO_DEVICE=sim;MERAKO_TEST_BACKEND=${backend};MERAKO_SIM_BIN=$<TARGET_FILE:merako-sim>")
  endforeach()
endfunction()

# Library tests that run over all three backends.
foreach(name lib_contract_test lib_commands_test)
  if(TARGET lib_${name})
    merako_add_backend_runs(lib/${name} lib_${name})
  endif()
endforeach()

# Library tests that start their own merako-sim peers.
foreach(name lib_wire_faults_test lib_device_test lib_sim_server_test)
  if(TARGET lib_${name})
    target_link_libraries(lib_${name} PRIVATE merako_test_backend merako_wire)
    add_dependencies(lib_${name} merako-sim)
  endif()
endforeach()

# The panel itself against a merako-sim over TCP.
if(TARGET gui_panel_over_wire_test)
  target_link_libraries(gui_panel_over_wire_test PRIVATE merako_test_backend)
  add_dependencies(gui_panel_over_wire_test merako-sim)
endif()

# The wire backend over a scripted stream links the library's internals directly.
if(TARGET unit_wire_backend_test)
  target_link_libraries(unit_wire_backend_test PRIVATE merakolib_core)
endif()

# merako-soak: the library against a merako-sim playing random faults (scripts/soak).
add_executable(merako-soak soak/merako_soak.cpp lib/support/SimProcess.cpp lib/support/SimProcess.h)
target_include_directories(merako-soak PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(merako-soak PRIVATE MERAKOLIB)
add_dependencies(merako-soak merako-sim)
merako_warnings(merako-soak)
