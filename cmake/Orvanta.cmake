# Helpers shared by every folder's CMakeLists.

# Warnings for our own code only.
function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(ORVANTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# orvanta_core_library(NAME DEPS a b ...): a static library of every .cpp below the
# current folder (one Type.h / Type.cpp pair per type), included as "folder/Type.h".
function(orvanta_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Type_linux.cpp holds what only Linux has, behind the plain interface of Type.h.
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(FILTER sources EXCLUDE REGEX "_linux\\.cpp$")
  endif()
  add_library(orvanta_${name} STATIC ${sources})
  target_include_directories(orvanta_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvanta_${name} PUBLIC ${ARG_DEPS})
  orvanta_warnings(orvanta_${name})
endfunction()

# orvanta_test_folder(FOLDER DEPS ...): tests/FOLDER/*Test.cpp become one binary labelled
# "unit"; *NetTest.cpp (network namespaces, multicast; needs root) a second one labelled "net".
function(orvanta_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABEL_ENV" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB net CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*NetTest.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)  # folder-local helpers
  set(unit ${all})
  if(net)
    list(REMOVE_ITEM unit ${net})
  endif()
  foreach(kind unit net)
    if(${kind})
      set(target ${folder}_${kind}_tests)
      add_executable(${target} ${${kind}} ${support})
      target_link_libraries(${target} PRIVATE ${ARG_DEPS} orvanta_test_support)
      if(kind STREQUAL "net")
        target_link_libraries(${target} PRIVATE orvanta_net_test_support)
      endif()
      orvanta_warnings(${target})
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${kind} TIMEOUT 300
        DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()
