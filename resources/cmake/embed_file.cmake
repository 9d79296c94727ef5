# Turns a file into a C++ source holding its bytes, with no tool but CMake.
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P embed_file.cmake
# The source defines tessivane::embedded::<SYMBOL> (the bytes) and
# <SYMBOL>Size (their count).
foreach(required INPUT OUTPUT SYMBOL)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "embed_file.cmake needs -D${required}=...")
    endif()
endforeach()

file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line (CMake's expressions have no counted repeats).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)

file(WRITE "${OUTPUT}" "// Generated from ${source_name} at build time; do not edit.
#include <cstddef>
#include <cstdint>

namespace tessivane::embedded {

extern const std::uint8_t ${SYMBOL}[];
extern const std::size_t ${SYMBOL}Size;

const std::uint8_t ${SYMBOL}[] = {
    ${bytes}
};
const std::size_t ${SYMBOL}Size = ${size};

}  // namespace tessivane::embedded
")
