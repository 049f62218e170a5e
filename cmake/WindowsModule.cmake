# The add-in as Excel loads it on Windows: Voltaryx.xll for 32-bit Excel and
# Voltaryx64.xll for 64-bit Excel, one self-contained file each (the runtime
# is linked in statically), exporting exactly the module's exports
# (ModuleExports.cmake).
#
# The linker takes a definition file made from that list for the target
# architecture. On 64-bit Windows the names are the symbols. On 32-bit
# Windows every export is __stdcall and its symbol carries the size of its
# arguments (CR@16); the linker's stdcall fixup binds each plain export name
# to that symbol, so no size is written down twice. The entry-point setter
# alone is exported under its decorated name, _SetExcel12EntryPt@4, which
# hosts look up literally.

function(voltaryx_windows_def_file out_file library_name)
  voltaryx_export_names(names)
  set(text "; Made from ${VOLTARYX_FUNCTION_LIST} and ${VOLTARYX_DEF_FILE} for this architecture.\n")
  string(APPEND text "LIBRARY \"${library_name}\"\nEXPORTS\n")
  foreach(name IN LISTS names)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND name STREQUAL "SetExcel12EntryPt")
      # One pointer argument: four bytes.
      string(APPEND text "    _SetExcel12EntryPt@4 = SetExcel12EntryPt@4\n")
    else()
      string(APPEND text "    ${name}\n")
    endif()
  endforeach()
  voltaryx_write_if_changed("${out_file}" "${text}")
endfunction()

function(voltaryx_windows_module target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(output_name Voltaryx)
  else()
    set(output_name Voltaryx64)
  endif()
  set(def_file "${CMAKE_CURRENT_BINARY_DIR}/${output_name}.def")
  voltaryx_windows_def_file("${def_file}" "${output_name}.xll")

  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${output_name}
    PREFIX ""
    SUFFIX ".xll"
    LINK_DEPENDS "${def_file}")
  target_link_options(${target} PRIVATE "${def_file}" "-Wl,--no-undefined")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Quiet stdcall fixup: plain export names bound to decorated symbols.
    target_link_options(${target} PRIVATE "-Wl,--enable-stdcall-fixup")
  endif()
  # ShellExecuteW; kernel32 and the C runtime come with every program.
  target_link_libraries(${target} PRIVATE shell32)
endfunction()
