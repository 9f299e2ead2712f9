# The test plug-in kit: fixture DLLs of the three plug-in families for tests of anything that hosts plug-ins. What the
# DLLs do per call, what they record, and how to read it is in TestPluginKit.h. To use the kit in a test folder:
#
#   include(${CMAKE_SOURCE_DIR}/Gavelin/core/tests/plugin/kit/TestPluginKit.cmake)
#   gavelin_add_test_plugin(EngineKitSender FAMILY MPS ID "{...}"
#                           OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/MagicPacketSender)
#   gavelin_add_test(engine_tests SOURCES ... LIBRARIES gvplugin gvtestsupport gvtestpluginkit)
#   add_dependencies(engine_tests EngineKitSender)
#
# The host code finds plug-ins in the folders "GavelinModule", "MagicPacketSender" and "VirtualMachineController"
# beside the running program, so put the DLLs into those folders beside the test program (or beside the program
# under test). Target names are global: give each fixture a name of its own.
#
# gavelin_add_test_plugin(<target> FAMILY MPS|VMC|GVM ID <guid> OUTPUT_DIRECTORY <dir>
#                         [DISPLAY_NAME <text>] [OMIT <exports>...] [INFO_RESULT <hresult>]
#                         [LONG_TEXTS] [UNTERMINATED_TEXTS] [WITHOUT_VERSION] [MISSING_DEPENDENCY])
#   <target>.dll in <dir>, with PluginId <guid> (braced registry form). Its information texts: string 1001 the file
#   name, 1003 DISPLAY_NAME (default <target>), 1004 a description. Deliberate faults:
#     OMIT               the listed exports are not exported (e.g. a required one, so that hosts skip the DLL)
#     INFO_RESULT        the information export fills the record but answers this code
#     LONG_TEXTS         display name of 100 and description of 600 characters (longer than their fields)
#     UNTERMINATED_TEXTS the information export fills every text field to its end without a terminator
#     WITHOUT_VERSION    no version resource (the frame's information export answers E_FAIL)
#     MISSING_DEPENDENCY imports from a DLL that exists nowhere, so that loading fails with 126
include(${CMAKE_CURRENT_LIST_DIR}/../../../../MagicPacketSender/PluginFrame/GavelinPlugin.cmake)

# Made by the kit's own folder (kit/CMakeLists.txt), at a place every includer can name.
set(GAVELIN_TEST_PLUGIN_MISSING_LIB ${CMAKE_BINARY_DIR}/test-plugin-kit/libGavelinMissingDependency.a)

function(gavelin_add_test_plugin target)
  cmake_parse_arguments(ARG "LONG_TEXTS;UNTERMINATED_TEXTS;WITHOUT_VERSION;MISSING_DEPENDENCY"
                        "FAMILY;ID;OUTPUT_DIRECTORY;DISPLAY_NAME;INFO_RESULT" "OMIT" ${ARGN})
  if(NOT ARG_ID OR NOT ARG_OUTPUT_DIRECTORY)
    message(FATAL_ERROR "gavelin_add_test_plugin(${target}): ID and OUTPUT_DIRECTORY are required")
  endif()
  string(TOLOWER "${ARG_FAMILY}" lower)
  set(kit_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(missing_lib ${CMAKE_BINARY_DIR}/test-plugin-kit/libGavelinMissingDependency.a)

  gavelin_plugin_exports("${ARG_FAMILY}" family_exports)
  set(exports)
  foreach(entry ${family_exports})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    if(NOT name IN_LIST ARG_OMIT)
      list(APPEND exports ${name})
    endif()
  endforeach()

  set(KIT_TARGET ${target})
  set(KIT_FILE_NAME ${target}.dll)
  set(KIT_ID ${ARG_ID})
  set(KIT_INFO_RESULT "${ARG_INFO_RESULT}")
  set(KIT_DISPLAY_NAME ${target})
  if(ARG_DISPLAY_NAME)
    set(KIT_DISPLAY_NAME "${ARG_DISPLAY_NAME}")
  endif()
  set(KIT_DESCRIPTION "${target}: test plug-in kit fixture (${ARG_FAMILY})")
  if(ARG_LONG_TEXTS)
    string(REPEAT "表示名0123456" 10 KIT_DISPLAY_NAME)
    string(REPEAT "説明文0123456" 60 KIT_DESCRIPTION)
  endif()
  set(KIT_FLAGS "")
  if(ARG_UNTERMINATED_TEXTS)
    set(KIT_FLAGS "UNTERMINATED")
  endif()
  set(KIT_WITH_VERSION 1)
  if(ARG_WITHOUT_VERSION)
    set(KIT_WITH_VERSION 0)
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${kit_dir}/TestPlugin.rc.in ${rc} @ONLY)

  set(sources ${rc})
  if(ARG_MISSING_DEPENDENCY)
    list(APPEND sources ${kit_dir}/MissingDependency.c)
  endif()
  gavelin_add_plugin(${target} FAMILY ${ARG_FAMILY} SOURCES ${sources} EXPORTS ${exports}
                     OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  target_link_libraries(${target} PRIVATE gvtestplugin_${lower}_objects)
  target_include_directories(${target} PRIVATE ${kit_dir})
  if(ARG_MISSING_DEPENDENCY)
    add_dependencies(${target} gvtestplugin_missing_dependency)
    target_link_libraries(${target} PRIVATE ${missing_lib})
  endif()
endfunction()
