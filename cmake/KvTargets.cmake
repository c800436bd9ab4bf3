# kv_sources(VAR DIR...): the C++ sources of the given folders (not recursive).
function(kv_sources var)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# kv_add_test(NAME SOURCES src... [LIBS lib...]): a GoogleTest executable registered with ctest.
# The shared test main creates the Qt application on the offscreen platform.
function(kv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kv_test_main ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# The client installation of the build tree, for the demo and the tests: KV_REGISTRY_DIR holds
# the registry store that names KV_CLIENT_DIR as the client folder, whose MultiLanguage/CHS, CHT
# and ENG folders hold the language files of the forms.
set(KV_CLIENT_DIR ${CMAKE_BINARY_DIR}/client)
set(KV_REGISTRY_DIR ${CMAKE_BINARY_DIR}/registry)

# kv_language_files(TARGET DIR): copies the language files DIR/<language>/*.Lng into the
# language folders of the client installation whenever TARGET is built.
function(kv_language_files target dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.Lng)
  set(copies)
  foreach(file ${files})
    set(copy ${KV_CLIENT_DIR}/MultiLanguage/${file})
    get_filename_component(folder ${copy} DIRECTORY)
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy ${dir}/${file} ${copy}
      DEPENDS ${dir}/${file}
      VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${target}_language_files DEPENDS ${copies})
  add_dependencies(${target} ${target}_language_files)
endfunction()
