# Finds OpenCV modules from their Debian -dev packages (libopencv-core-dev,
# libopencv-imgproc-dev ...), which ship headers and libraries but no CMake package of
# their own (that comes only with the umbrella libopencv-dev).
#
#   find_package(OpenCV REQUIRED COMPONENTS core imgproc)
#
# defines an imported target opencv_<module> for each component found, with the include
# folder (also exported as OpenCV_INCLUDE_DIRS).
include(FindPackageHandleStandardArgs)

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})

foreach(module IN LISTS OpenCV_FIND_COMPONENTS)
    find_library(OpenCV_${module}_LIBRARY opencv_${module})
    if(OpenCV_INCLUDE_DIR AND EXISTS "${OpenCV_INCLUDE_DIR}/opencv2/${module}.hpp"
       AND OpenCV_${module}_LIBRARY)
        set(OpenCV_${module}_FOUND TRUE)
        if(NOT TARGET opencv_${module})
            add_library(opencv_${module} UNKNOWN IMPORTED)
            set_target_properties(opencv_${module} PROPERTIES
                IMPORTED_LOCATION "${OpenCV_${module}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
        endif()
    else()
        set(OpenCV_${module}_FOUND FALSE)
    endif()
endforeach()

find_package_handle_standard_args(OpenCV REQUIRED_VARS OpenCV_INCLUDE_DIR HANDLE_COMPONENTS)
mark_as_advanced(OpenCV_INCLUDE_DIR)
