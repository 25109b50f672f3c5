# Helpers shared by every folder's CMakeLists.txt.
#
# paperlane_library(<target> [GUI] SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
#   One static library per folder. Includes name their folder from src/.
#   Without GUI the target is GUI-free: the configure step fails when it
#   reaches Qt6::Gui or Qt6::Widgets through any link. GUI targets (moc,
#   uic and rcc run on them) may only live in src/platform/trellis/ and in
#   the ui/ folders of the areas with windows.
#
# paperlane_test(<target> [GUI] LABEL <label> SOURCES ... [LINKS ...])
#   One GoogleTest executable per library, registered with CTest. A GUI
#   test runs moc on its sources and gets the widget-test main
#   (tests/support/widgets/), which creates the application object on the
#   offscreen platform.
#
# paperlane_use_test_module(<target>)
#   Gives a test the path of the tiny shared object pl_test_module as
#   PAPERLANE_TEST_MODULE, for tests of run-time loading.
#
# paperlane_benchmark(<area> [LINKS ...])
#   One Google Benchmark program per area, built from bench/<area>_bench.cpp
#   as pl_<area>_bench. Never registered with CTest: speed is measured by
#   running the program, never asserted by a test.

set_property(GLOBAL PROPERTY PAPERLANE_GUI_FREE_TARGETS "")
set_property(GLOBAL PROPERTY PAPERLANE_GUI_TARGETS "")

function(paperlane_library target)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_PUBLIC_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINKS})
  endif()
  if(ARG_PRIVATE_LINKS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  if(ARG_GUI)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    set_target_properties(${target} PROPERTIES PAPERLANE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY PAPERLANE_GUI_TARGETS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY PAPERLANE_GUI_FREE_TARGETS ${target})
  endif()
endfunction()

function(paperlane_test target)
  cmake_parse_arguments(ARG "GUI" "LABEL;TIMEOUT" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "paperlane_test(${target}) needs a LABEL")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_GUI)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} pl_widget_test_support GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE
    PAPERLANE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    PAPERLANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(paperlane_use_test_module target)
  add_dependencies(${target} pl_test_module)
  target_compile_definitions(${target} PRIVATE
    PAPERLANE_TEST_MODULE="$<TARGET_FILE:pl_test_module>")
endfunction()

function(paperlane_benchmark area)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(target pl_${area}_bench)
  add_executable(${target} ${area}_bench.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Walks the link graph of one target and collects every link it reaches:
# targets, and the plain names, files and generator expressions the graph
# holds. Targets named inside a generator expression are followed whatever
# its condition, so a conditional link cannot hide a GUI library.
function(_paperlane_collect_links target out_var)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if("${current}" IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    if(NOT TARGET "${current}")
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(prop IN LISTS props)
      get_target_property(links ${current} ${prop})
      if(NOT links)
        continue()
      endif()
      foreach(link IN LISTS links)
        list(APPEND todo "${link}")
        if(link MATCHES "\\$<")
          string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${link}")
          foreach(name IN LISTS names)
            if(TARGET "${name}")
              list(APPEND todo ${name})
            endif()
          endforeach()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out_var} "${seen}" PARENT_SCOPE)
endfunction()

# Fails the configure step when a GUI-free target reaches QtGui or
# QtWidgets in any form: a Qt target (versioned or not), a library name,
# a library file or a -l flag; and when a GUI target stands outside the
# window-library stand-in and the ui/ folders.
function(paperlane_check_gui_free_targets)
  get_property(gui_targets GLOBAL PROPERTY PAPERLANE_GUI_TARGETS)
  foreach(target IN LISTS gui_targets)
    get_target_property(dir ${target} PAPERLANE_SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
    if(NOT rel MATCHES "^(platform/trellis(/.*)?|[^/]+/ui)$")
      message(FATAL_ERROR "GUI target ${target} lies in src/${rel}, outside platform/trellis and the ui/ folders")
    endif()
  endforeach()
  set(gui_pattern "(^|[/:]|-l)(lib)?Qt[0-9]*(::)?(Gui|Widgets|OpenGLWidgets)(Private)?([.:>]|$)")
  get_property(targets GLOBAL PROPERTY PAPERLANE_GUI_FREE_TARGETS)
  foreach(target IN LISTS targets)
    _paperlane_collect_links(${target} reached)
    foreach(link IN LISTS reached)
      if(link MATCHES "${gui_pattern}")
        message(FATAL_ERROR "GUI-free target ${target} links ${link}")
      endif()
    endforeach()
  endforeach()
endfunction()
