# Building plug-in DLLs on the frame. Include this file from any folder that builds plug-ins (again is harmless); the
# functions need nothing from the includer's scope, and the target gvpluginframe may be defined before or after.
#
# gavelin_add_plugin(<target> FAMILY MPS|VMC|GVM [SENDER_EXPORTS] SOURCES ... [EXPORTS <names>...]
#                    [OUTPUT_DIRECTORY <dir>] [OUTPUT_NAME <name>])
#   A plug-in DLL named <target>.dll (or <name>.dll): linked statically (a plug-in that needs a runtime DLL beside it
#   does not load from its folder), with plain export names and the family's fixed ordinals from a generated .def file.
#   EXPORTS limits the exports to those listed (default: every export of the family); the resource scripts among the
#   SOURCES find PluginCommon.rc and PluginResource.h on their include path. SENDER_EXPORTS (family MPS): the frame's
#   SenderExports.cpp defines the exports on the DLL's kSenderPlugin (SenderPlugin.h).
#
# gavelin_write_plugin_def(<file> FAMILY MPS|VMC|GVM [EXPORTS <names>...])
#   Writes only the .def file.
#
# gavelin_plugin_exports(<family> <out-var>)
#   The family's exports as name:ordinal:argument-bytes, in ordinal order.

function(gavelin_plugin_exports family out)
  # The argument bytes are what the stdcall decoration carries; --kill-at drops it from the exported names.
  if(family STREQUAL "MPS")
    set(list MPSGetInfoW:1:4 MPSGetMessageW:2:12 MPSShowSetupDlgW:3:16 MPSSendPacketW:4:12)
  elseif(family STREQUAL "VMC")
    set(list
      VMCGetInfoW:1:4 VMCGetMessageW:2:12 VMCShowSetupDlgW:3:16 VMCGetOptionValueW:4:20 VMCNoopW:5:12
      VMCStartupW:6:12 VMCTurnOffW:7:12 VMCResetW:8:12 VMCPauseW:9:12 VMCResumeW:10:12 VMCGetStateW:11:12
      VMCGetPropertyW:12:12)
  elseif(family STREQUAL "GVM")
    set(list
      GVMGetInfoW:1:4 GVMGetMessageW:2:12 GVMShowSetupDlgW:3:16 GVMRebootW:4:12 GVMShutdownW:5:12 GVMLogoffW:6:12
      GVMSuspendW:7:12 GVMHibernateW:8:12 GVMNoopW:9:12 GVMCreateProcessW:10:12 GVMSendMessageW:11:12
      GVMGetPropertyW:12:12 GVMFreeStringW:13:4)
  else()
    message(FATAL_ERROR "unknown plug-in family '${family}' (MPS, VMC or GVM)")
  endif()
  set(${out} ${list} PARENT_SCOPE)
endfunction()

function(gavelin_write_plugin_def file)
  cmake_parse_arguments(ARG "" "FAMILY" "EXPORTS" ${ARGN})
  gavelin_plugin_exports("${ARG_FAMILY}" family_exports)
  set(known)
  set(text "EXPORTS\n")
  foreach(entry ${family_exports})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 ordinal)
    list(GET parts 2 bytes)
    list(APPEND known ${name})
    if(NOT ARG_EXPORTS OR name IN_LIST ARG_EXPORTS)
      string(APPEND text "  ${name}@${bytes} @${ordinal}\n")
    endif()
  endforeach()
  foreach(name ${ARG_EXPORTS})
    if(NOT name IN_LIST known)
      message(FATAL_ERROR "gavelin_write_plugin_def: ${name} is not an export of family ${ARG_FAMILY}")
    endif()
  endforeach()
  # Rewritten only when the text changes, so that an unchanged plug-in is not relinked.
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

function(gavelin_add_plugin target)
  cmake_parse_arguments(ARG "SENDER_EXPORTS" "FAMILY;OUTPUT_DIRECTORY;OUTPUT_NAME" "SOURCES;EXPORTS" ${ARGN})
  if(ARG_SENDER_EXPORTS)
    if(NOT ARG_FAMILY STREQUAL "MPS")
      message(FATAL_ERROR "gavelin_add_plugin: SENDER_EXPORTS is for family MPS only")
    endif()
    list(APPEND ARG_SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SenderExports.cpp)
  endif()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  gavelin_write_plugin_def(${def} FAMILY ${ARG_FAMILY} EXPORTS ${ARG_EXPORTS})
  add_library(${target} SHARED ${ARG_SOURCES} ${def})
  target_link_libraries(${target} PRIVATE gvpluginframe)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_link_options(${target} PRIVATE -static -Wl,--kill-at)
  set_target_properties(${target} PROPERTIES PREFIX "")
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()
