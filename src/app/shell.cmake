# The start-up pieces of the application shell: the single-instance check and the Dock restore
# mode.

# The build identity: version, commit when the tree is a git checkout, and the configure time
# (SOURCE_DATE_EPOCH when set), so that two builds of the same commit still differ.
set(halvorn_build_identity "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE halvorn_build_commit
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE halvorn_build_git_result
        ERROR_QUIET)
    if(halvorn_build_git_result EQUAL 0 AND halvorn_build_commit)
        string(APPEND halvorn_build_identity "+${halvorn_build_commit}")
    endif()
endif()
string(TIMESTAMP halvorn_build_time "%Y%m%dT%H%M%SZ" UTC)
set(HALVORN_BUILD_IDENTITY "${halvorn_build_identity}.${halvorn_build_time}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildIdentity.h.in ${CMAKE_BINARY_DIR}/generated/app/BuildIdentity.h @ONLY)

target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RestoreDock.cpp
)
target_sources(halvorn_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
)
target_include_directories(halvorn_gui PRIVATE ${CMAKE_BINARY_DIR}/generated)
