# The credential stores: the Secret Service through libsecret, and the in-memory one of tests.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryCredentialStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SecretServiceCredentialStore.cpp
)
target_link_libraries(halvorn_core PRIVATE PkgConfig::LIBSECRET)
