# gavelin_add_message_table(<target> <file.mc>)
# Compiles a UTF-8 message text file with windmc and links its table into the target. -c keeps the customer bit of the
# message ids (without it 0xA0042711 would become 0x80042711).
function(gavelin_add_message_table target mcfile)
  get_filename_component(base ${mcfile} NAME_WE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_mc)
  add_custom_command(
    OUTPUT ${outdir}/${base}.rc ${outdir}/${base}.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${CMAKE_MC_COMPILER} -c -U --codepage_in=65001 -h ${outdir} -r ${outdir} ${CMAKE_CURRENT_SOURCE_DIR}/${mcfile}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${mcfile}
    COMMENT "Compiling message table ${mcfile}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outdir}/${base}.rc)
  target_include_directories(${target} PRIVATE ${outdir})
  set_source_files_properties(${outdir}/${base}.rc PROPERTIES GENERATED TRUE)
endfunction()
