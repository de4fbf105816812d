# cmake -DSOURCE_DIR=<src> -DFOLDERS=<a;b;...> -P check_layering.cmake
# Fails on an include that runs up the order of the folders of src/: a source
# of a folder may include from its own folder and from those before it in
# FOLDERS, never from one after it. The XML parser is the foundation's alone,
# and its XML layer (foundation/xml_tree.h) is used only there and by the
# readers of the replies, in client/: the other folders get records.
if(NOT SOURCE_DIR OR NOT FOLDERS)
    message(FATAL_ERROR "check_layering: SOURCE_DIR and FOLDERS are needed")
endif()

set(violations "")
foreach(folder IN LISTS FOLDERS)
    list(FIND FOLDERS ${folder} rank)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
        ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        if(NOT folder STREQUAL "foundation")
            file(STRINGS ${source} parserUses REGEX "pugi::")
            if(parserUses)
                string(APPEND violations "\n  ${shown}: pugi:: (XML is read through foundation/xml_tree.h)")
            endif()
        endif()
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1"
                included "${line}")
            if(included MATCHES "^pugixml" AND NOT folder STREQUAL "foundation")
                string(APPEND violations "\n  ${shown}: ${included} (XML is read through foundation/xml_tree.h)")
                continue()
            endif()
            if(included STREQUAL "foundation/xml_tree.h" AND NOT folder MATCHES "^(foundation|client)$")
                string(APPEND violations "\n  ${shown}: ${included} (replies are read in client/)")
                continue()
            endif()
            if(NOT included MATCHES "^([a-z0-9_]+)/")
                continue()
            endif()
            list(FIND FOLDERS ${CMAKE_MATCH_1} includedRank)
            if(includedRank GREATER rank)
                string(APPEND violations "\n  ${shown}: ${included} (${CMAKE_MATCH_1} comes after ${folder})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    message(FATAL_ERROR "Includes against the order of the folders (${FOLDERS}):${violations}")
endif()
