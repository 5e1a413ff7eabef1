# The network line (NetworkLine) in a module of its own, loaded at the first
# network open, so that a start on a cable does not load Qt Network and the
# libraries behind it. Hidden symbols: the module carries its own helpers and
# shares only its entry point with the program.
include(GNUInstallDirs)
add_library(haltron_network_module MODULE
  ${CMAKE_CURRENT_LIST_DIR}/NetworkLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkLineEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkAddress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TelnetCodec.cpp)
set_target_properties(haltron_network_module PROPERTIES PREFIX "" OUTPUT_NAME haltron-network
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON AUTOMOC OFF)
target_include_directories(haltron_network_module PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(haltron_network_module PRIVATE Qt6::Core Qt6::Network)
install(TARGETS haltron_network_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/haltron)

# Where the loader looks: beside the installed program's libraries, and in
# this build tree for the programs built here.
target_compile_definitions(haltron_comlink_logic PRIVATE
  HALTRON_MODULE_INSTALL_DIR="${CMAKE_INSTALL_LIBDIR}/haltron"
  HALTRON_BUILD_ROOT="${CMAKE_BINARY_DIR}"
  HALTRON_MODULE_BUILD_DIR="$<TARGET_FILE_DIR:haltron_network_module>")
add_dependencies(haltron_comlink_logic haltron_network_module)

# The line itself, linked in, for the tests that drive it directly.
add_library(haltron_network_line STATIC ${CMAKE_CURRENT_LIST_DIR}/NetworkLine.cpp)
target_link_libraries(haltron_network_line PUBLIC haltron_comlink_logic Qt6::Network)
