# tessivane_embed_file(INPUT SYMBOL OUT_VAR): a build step that turns INPUT
# into a C++ source holding its bytes (embed_file.cmake), named in OUT_VAR;
# the source defines tessivane::embedded::SYMBOL and SYMBOLSize.
set(TESSIVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
function(tessivane_embed_file input symbol out_var)
    set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${input})
    add_custom_command(
        OUTPUT ${cpp}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${cpp} -DSYMBOL=${symbol}
                -P ${TESSIVANE_EMBED_SCRIPT}
        DEPENDS ${input} ${TESSIVANE_EMBED_SCRIPT}
        COMMENT "Embedding ${shown}"
        VERBATIM)
    set(${out_var} ${cpp} PARENT_SCOPE)
endfunction()
