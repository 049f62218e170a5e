# The module's exports are the worksheet functions of addin/function_list.h
# followed by the names of the module-definition file at the top (the
# version command, the callbacks, the entry-point setter). From them we make
# what each platform's linker needs: a version script on Linux, and on
# 32-bit Windows a definition file that maps each plain name to its
# __stdcall-decorated symbol and gives the entry-point setter its required
# decorated name; and for the compiler a header that lists the exports, so
# that the catalogue is checked against them.
set(VOLTARYX_DEF_FILE "${CMAKE_SOURCE_DIR}/Voltaryx.def")
set(VOLTARYX_FUNCTION_LIST "${CMAKE_SOURCE_DIR}/addin/function_list.h")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${VOLTARYX_DEF_FILE}" "${VOLTARYX_FUNCTION_LIST}")

# Writes `text` to `file` only when it differs, so that what depends on the
# file is rebuilt only then.
function(voltaryx_write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

# A text as the body of a C++ string literal.
function(voltaryx_cxx_string out_var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The names a source declares, in its order: for every line that matches
# `line_regex`, the first group of `name_regex` in it.
function(voltaryx_declared_names out_var file line_regex name_regex)
  file(STRINGS "${file}" lines REGEX "${line_regex}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${name_regex}" match "${line}")
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# The worksheet functions' names, in the list's order: the first argument of
# every row that opens a line with VOLTARYX_FUNCTION(.
function(voltaryx_function_names out_var)
  voltaryx_declared_names(names "${VOLTARYX_FUNCTION_LIST}" "^VOLTARYX_FUNCTION\\("
                          "^VOLTARYX_FUNCTION\\(([A-Za-z_][A-Za-z0-9_]*),")
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(voltaryx_export_names out_var)
  voltaryx_function_names(names)
  file(STRINGS "${VOLTARYX_DEF_FILE}" lines)
  set(in_exports FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^;")
      continue()
    endif()
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
      continue()
    endif()
    if(in_exports)
      list(APPEND names "${line}")
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# A linker version script that exports `names` and hides every other symbol.
function(voltaryx_version_script out_file names)
  set(text "{\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND text "    ${name};\n")
  endforeach()
  string(APPEND text "  local: *;\n};\n")
  voltaryx_write_if_changed("${out_file}" "${text}")
endfunction()

function(voltaryx_linux_version_script out_file)
  voltaryx_export_names(names)
  voltaryx_version_script("${out_file}" "${names}")
endfunction()

# A header defining VOLTARYX_MODULE_EXPORTS(X) as X(name) for every export.
function(voltaryx_export_list_header out_file)
  voltaryx_export_names(names)
  set(text "// Made from ${VOLTARYX_FUNCTION_LIST} and ${VOLTARYX_DEF_FILE}: every export of the module.\n")
  string(APPEND text "#pragma once\n#define VOLTARYX_MODULE_EXPORTS(X)")
  foreach(name IN LISTS names)
    string(APPEND text " \\\n    X(${name})")
  endforeach()
  string(APPEND text "\n")
  voltaryx_write_if_changed("${out_file}" "${text}")
endfunction()
