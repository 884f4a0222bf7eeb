# The support library of the WebAssembly build. There is no zlib or libpng built for
# WebAssembly at hand: the CRC-32 and the PNG writer come from Node's zlib instead
# (node_zlib.cpp), which is there whenever the program writes a trace or a screenshot, in
# its headless run under Node. The page needs neither.
add_library(vompa_support STATIC ${CMAKE_SOURCE_DIR}/support/wav.cpp ${CMAKE_CURRENT_LIST_DIR}/node_zlib.cpp)
vompa_include_root(vompa_support support)
target_include_directories(vompa_support PRIVATE ${include_root})
