# Each source folder is one layer and one static library. A layer sees only its own
# headers and those of the layers it names below it: its include path is a view in the
# build tree holding links to exactly those folders. An include that points up a layer
# finds no such file, and the build stops there.
set(ZELK_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layer-views)

# zelk_include_view(<view> <folder>...): a directory whose entries link to the folders.
function(zelk_include_view view)
  set(dir ${ZELK_LAYER_VIEWS}/${view})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# Compile options every target of ours shares, the sanitizers included.
function(zelk_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # The library headers nearly every file includes, parsed once per target instead of once
  # per file: a large part of a build on two cores.
  target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <filesystem> <functional> <memory> <optional>
    <string> <string_view> <vector>)
  target_compile_definitions(${target} PRIVATE ZELK_VERSION="${PROJECT_VERSION}"
    BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
endfunction()

# zelk_platform_sources(<out> <folder>): the folder's sources for the target system. A piece
# that differs by system lives in a pair, <name>_posix.cpp and <name>_windows.cpp, behind
# one header; the other system's half is left out.
function(zelk_platform_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# zelk_layer(<folder> BELOW <folder>... LINKS <target>...): the library zelk_<folder> from
# the folder's sources. BELOW lists every folder it may include (transitively, too).
function(zelk_layer folder)
  cmake_parse_arguments(LAYER "" "" "BELOW;LINKS" ${ARGN})
  zelk_include_view(${folder} ${folder} ${LAYER_BELOW})
  zelk_platform_sources(sources ${folder})
  add_library(zelk_${folder} STATIC ${sources})
  target_include_directories(zelk_${folder} PRIVATE ${ZELK_LAYER_VIEWS}/${folder})
  target_link_libraries(zelk_${folder} PUBLIC ${LAYER_LINKS})
  zelk_target_options(zelk_${folder})
endfunction()
