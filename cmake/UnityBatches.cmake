# A unity build compiles a target's files in batches, so the precompiled header and the headers
# they share are read once per batch. Each folder's files are batched on their own, eight at a
# time in name order, so that a file added to one folder changes no other folder's batches. Files
# whose file-local names (anonymous namespace, static) clash with another file's of their batch
# are compiled on their own (SKIP_UNITY_BUILD_INCLUSION), unless the clashing name is renamed.
# The layers and the test programs both batch their files here.
function(halvorn_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)
    set(folder "")
    foreach(source IN LISTS sources)
        get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUSION)
        if(alone)
            continue()
        endif()
        get_filename_component(sourceFolder ${source} ABSOLUTE)
        get_filename_component(sourceFolder ${sourceFolder} DIRECTORY)
        if(NOT sourceFolder STREQUAL folder)
            set(folder ${sourceFolder})
            set(count 0)
        endif()
        math(EXPR batch "${count} / 8")
        file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
        if(name STREQUAL "")
            set(name ${target})
        endif()
        string(MAKE_C_IDENTIFIER "${name}" name)
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${name}_${batch}")
        math(EXPR count "${count} + 1")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${HALVORN_UNITY_BUILD} UNITY_BUILD_MODE GROUP)
endfunction()
