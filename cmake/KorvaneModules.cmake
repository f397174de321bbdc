# Helpers that keep each folder's CMakeLists.txt to a line or two, and the layering of the
# modules.

# The layers of the code, lowest first. A module uses modules of its own layer or lower ones,
# never a higher one: korvane_module refuses such a DEPS entry at configure time, and the
# structure test (tests/structure) refuses such an #include.
set(KORVANE_LAYERS
  base        # plain types, text, string operations, containers, time conversion: nothing below
  formats     # the artifact readers, pure code over byte spans (formats/*)
  platform    # the interfaces of the platform seam and the holder of the one in use
  support     # helpers over the platform: files, paths, the program's clock, version, profile files
  sides       # the two sides of the platform seam: platform/image (offline), platform/win32 (live)
  config      # settings and where they are kept
  parts       # the traces the timeline is made of (sources, eventlog) and the list (listview)
  actions     # collection into one ordered list of actions, and its view
  ui          # the Win32 window and dialog framework (Windows only)
  dialogs     # the dialogs and the row commands (Windows only)
  window      # the main window (Windows only)
  app)        # the programs

# Records that the module <target> of the calling folder belongs to <layer>; without a target
# (a module not built here), only the folder's layer.
function(korvane_layer target layer)
  list(FIND KORVANE_LAYERS ${layer} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "${target}: unknown layer '${layer}' (layers: ${KORVANE_LAYERS})")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KORVANE_MODULE_FOLDERS "${folder}=${layer}")
  if(TARGET ${target})
    set_property(TARGET ${target} PROPERTY KORVANE_LAYER ${layer})
    set_property(GLOBAL APPEND PROPERTY KORVANE_MODULES ${target})
  endif()
endfunction()

# korvane_module(<target> LAYER <layer> [WINDOWS_ONLY] DEPS <libs...>): a static library of
# every .cpp in the calling folder (not its subfolders). A WINDOWS_ONLY module elsewhere only
# states its layer; its folder then stops with `if(NOT TARGET <target>) return()`.
function(korvane_module target)
  cmake_parse_arguments(ARG "WINDOWS_ONLY" "LAYER" "DEPS" ${ARGN})
  if(NOT ARG_LAYER)
    message(FATAL_ERROR "${target}: korvane_module needs its LAYER")
  endif()
  if(ARG_WINDOWS_ONLY AND NOT WIN32)
    korvane_layer(${target} ${ARG_LAYER})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code has not landed yet, or holds headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  korvane_layer(${target} ${ARG_LAYER})
endfunction()

# Refuses a module's use of a module of a higher layer (called once every module exists), and
# writes each folder's layer for the structure test.
function(korvane_check_layers)
  get_property(modules GLOBAL PROPERTY KORVANE_MODULES)
  foreach(module IN LISTS modules)
    get_target_property(layer ${module} KORVANE_LAYER)
    list(FIND KORVANE_LAYERS ${layer} rank)
    get_target_property(kind ${module} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${module} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${module} LINK_LIBRARIES)
    endif()
    foreach(dep IN LISTS deps)
      if(NOT dep MATCHES "^korvane_")
        continue()  # system and third-party libraries
      endif()
      if(NOT TARGET ${dep})
        message(FATAL_ERROR "${module} uses ${dep}, which is no module")
      endif()
      get_target_property(dep_layer ${dep} KORVANE_LAYER)
      if(NOT dep_layer)
        message(FATAL_ERROR "${module} uses ${dep}, which has no layer")
      endif()
      list(FIND KORVANE_LAYERS ${dep_layer} dep_rank)
      if(dep_rank GREATER rank)
        message(FATAL_ERROR "${module} (layer ${layer}) must not use ${dep} (layer ${dep_layer}, higher): "
                            "dependencies point down (cmake/KorvaneModules.cmake)")
      endif()
    endforeach()
  endforeach()
  get_property(folders GLOBAL PROPERTY KORVANE_MODULE_FOLDERS)
  string(JOIN "\n" layers ${KORVANE_LAYERS})
  string(JOIN "\n" folders ${folders})
  file(WRITE ${PROJECT_BINARY_DIR}/module-layers.txt "[layers]\n${layers}\n[folders]\n${folders}\n")
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt.
function(korvane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# korvane_test(<name> DEPS <libs...>): one GoogleTest binary from every .cpp in the
# calling folder, registered with ctest. Under the win32 preset ctest runs it
# through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
function(korvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()  # a test folder whose tests have not landed yet
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvane_test_support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KORVANE_CORPUS=${KORVANE_CORPUS};KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 1200)
endfunction()
