# The reference formulas of tests/reference_formulas.tsv as the C++ header
# reference_formulas.h (in the generated folder), for the tests and the
# benchmarks: one table entry per line of the file, in its order. A line has
# a formula, what a cell shows and, when it differs from that, the exact
# value, separated by tabs; '#' starts a comment line. The file is read
# without CMake lists, whose separator ';' its arrays hold.
set(VOLTARYX_REFERENCE_FORMULAS "${CMAKE_SOURCE_DIR}/tests/reference_formulas.tsv")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VOLTARYX_REFERENCE_FORMULAS}")

function(voltaryx_reference_formulas_header header)
  file(READ "${VOLTARYX_REFERENCE_FORMULAS}" text)
  string(REPLACE "\r" "" text "${text}")
  set(entries "")
  set(number 0)
  while(NOT text STREQUAL "")
    math(EXPR number "${number} + 1")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([^\t]+)\t([^\t]+)(\t([^\t]+))?$")
      message(FATAL_ERROR "${VOLTARYX_REFERENCE_FORMULAS}, line ${number}: not a formula, what a cell shows "
                          "and the exact value, separated by tabs")
    endif()
    set(raw "${CMAKE_MATCH_4}")
    if(raw STREQUAL "")
      set(raw "${CMAKE_MATCH_2}")
    endif()
    voltaryx_cxx_string(formula "${CMAKE_MATCH_1}")
    voltaryx_cxx_string(shown "${CMAKE_MATCH_2}")
    voltaryx_cxx_string(raw "${raw}")
    string(APPEND entries "    {\"${formula}\", \"${shown}\", \"${raw}\"},\n")
  endwhile()
  voltaryx_write_if_changed("${header}" "// Written by cmake/ReferenceFormulas.cmake from tests/reference_formulas.tsv.
#pragma once

namespace reference_formulas {

struct Formula {
    const char* text;
    const char* shown;  // as a cell shows it
    const char* raw;    // as voltaryx --raw prints it
};

inline constexpr Formula kFormulas[] = {
${entries}};

}  // namespace reference_formulas
")
endfunction()

voltaryx_reference_formulas_header("${CMAKE_BINARY_DIR}/generated/reference_formulas.h")
