# The module-definition file at the top is the one list of exports. From it we
# make what each platform's linker needs: a version script on Linux, and on
# 32-bit Windows a definition file that maps each plain name to its
# __stdcall-decorated symbol and gives the entry-point setter its required
# decorated name.
set(VOLTARYX_DEF_FILE "${CMAKE_SOURCE_DIR}/Voltaryx.def")

function(voltaryx_export_names out_var)
  file(STRINGS "${VOLTARYX_DEF_FILE}" lines)
  set(names)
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

function(voltaryx_linux_version_script out_file)
  voltaryx_export_names(names)
  set(text "{\n  global:\n")
  foreach(name IN LISTS names)
    string(APPEND text "    ${name};\n")
  endforeach()
  string(APPEND text "  local: *;\n};\n")
  file(WRITE "${out_file}" "${text}")
endfunction()
