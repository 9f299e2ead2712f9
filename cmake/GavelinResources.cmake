# gavelin_add_message_table(<target> <file.mc> [EVENT_IDS])
# Compiles a UTF-8 message text file with windmc and links its table into the target. By default windmc runs with -c,
# which keeps the customer bit of the message ids (without it 0xA0042711 would become 0x80042711). EVENT_IDS leaves the
# ids as the file gives them, for event-log categories whose ids must stay 0, 0x40000000, 0x80000000 and 0xC0000000.
function(gavelin_add_message_table target mcfile)
  cmake_parse_arguments(ARG "EVENT_IDS" "" "" ${ARGN})
  get_filename_component(source ${mcfile} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(base ${mcfile} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_mc)
  set(customer -c)
  if(ARG_EVENT_IDS)
    set(customer)
  endif()
  add_custom_command(
    OUTPUT ${outdir}/${base}.rc ${outdir}/${base}.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${CMAKE_MC_COMPILER} ${customer} -U --codepage_in=65001 -h ${outdir} -r ${outdir} ${source}
    DEPENDS ${source}
    COMMENT "Compiling message table ${mcfile}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outdir}/${base}.rc)
  target_include_directories(${target} PRIVATE ${outdir})
  set_source_files_properties(${outdir}/${base}.rc PROPERTIES GENERATED TRUE)
endfunction()
