# Puts the bundled puzzle sets from SRC into the store folder DST without ever replacing a
# set that someone made or changed there.
#
#   cmake -DSRC=<generated sets> -DDST=<store folder> -P PlaceBundledSets.cmake
#
# A set (N.dat, N-1.jpg, N-2.jpg) is copied when each of its files in DST is missing, is
# already the same, or is still exactly what an earlier run put there (recorded in
# DST/.bundled-sets.manifest by SHA-256). Otherwise the set in DST is kept as it is.

if(NOT SRC OR NOT DST)
    message(FATAL_ERROR "PlaceBundledSets.cmake needs SRC and DST")
endif()

set(manifest "${DST}/.bundled-sets.manifest")
file(MAKE_DIRECTORY "${DST}")

# What earlier runs placed: "<sha256> <file name>" per line.
set(placed_names)
if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" lines ENCODING UTF-8)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([0-9a-f]+) (.+)$" _ "${line}")
        if(CMAKE_MATCH_2)
            set("placed_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
            list(APPEND placed_names "${CMAKE_MATCH_2}")
        endif()
    endforeach()
endif()

file(GLOB profiles RELATIVE "${SRC}" "${SRC}/*.dat")
foreach(profile IN LISTS profiles)
    string(REGEX REPLACE "\\.dat$" "" name "${profile}")
    set(files "${name}.dat" "${name}-1.jpg" "${name}-2.jpg")
    set(ours TRUE)
    foreach(f IN LISTS files)
        if(EXISTS "${DST}/${f}")
            file(SHA256 "${DST}/${f}" now)
            file(SHA256 "${SRC}/${f}" new)
            if(NOT now STREQUAL new AND NOT now STREQUAL "${placed_${f}}")
                set(ours FALSE)
            endif()
        endif()
    endforeach()
    if(ours)
        foreach(f IN LISTS files)
            file(COPY_FILE "${SRC}/${f}" "${DST}/${f}" ONLY_IF_DIFFERENT)
            file(SHA256 "${SRC}/${f}" new)
            set("placed_${f}" "${new}")
            list(APPEND placed_names "${f}")
        endforeach()
    else()
        message(STATUS "Keeping the set ${name} in ${DST}: it was changed there")
    endif()
endforeach()

list(REMOVE_DUPLICATES placed_names)
set(text "")
foreach(f IN LISTS placed_names)
    string(APPEND text "${placed_${f}} ${f}\n")
endforeach()
file(WRITE "${manifest}.new" "${text}")
file(RENAME "${manifest}.new" "${manifest}")
