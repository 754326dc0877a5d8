# The warnings our own code is held to, as an interface target that every target of ours links PRIVATE, rather than
# directory-wide compile options: the flags reach our targets only, so code built beside ours (a fetched dependency,
# a project that adds Pursekin as a subdirectory) keeps its own. A static library that links it PRIVATE passes it on
# as link-only, which carries no compile options to whatever links the library.
add_library(pursekin_warnings INTERFACE)
target_compile_options(pursekin_warnings INTERFACE -Wall -Wextra -Wshadow)
if(PURSEKIN_WERROR)
    target_compile_options(pursekin_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 warns of overlapping copies inside std::string's own appends (GCC bug 105329, fixed in 13): every
# string joined with + can set it off, in code that has no such copy. It stays an error on every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(pursekin_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()

# Stops the configuration when a target that compiles code, defined in `dir` or below, does not link
# pursekin_warnings: a target added without it would be the one place a warning could hide.
function(pursekin_check_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            get_target_property(links ${target} LINK_LIBRARIES)
            if(NOT "pursekin_warnings" IN_LIST links)
                message(FATAL_ERROR "${target} (${dir}) must link pursekin_warnings PRIVATE.")
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        pursekin_check_warnings(${subdir})
    endforeach()
endfunction()
