# Writes the program library's version script: it exports halvorn_main, which the launcher
# calls, and every symbol the modules name (what they take from the program, and the shared
# copies of what both define), and keeps the rest of its 13 000 symbols to itself, so the
# loader maps and reads a tenth of the symbol tables it did.
# Run with -DNM=... -DOUTPUT=... -DMODULES=a.so;b.so
set(names "")
foreach(module IN LISTS MODULES)
    execute_process(COMMAND ${NM} -D -P ${module} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)[^ \n@]+" found "${listing}")
    list(APPEND names ${found})
endforeach()
list(TRANSFORM names STRIP)
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\";\n    \"" lines)
file(WRITE ${OUTPUT}.new "{\n  global:\n    halvorn_main;\n    \"${lines}\";\n  local: *;\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
