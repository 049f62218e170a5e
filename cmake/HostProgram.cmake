# A program that hosts the add-in exports MdCallBack12 from itself, as Excel
# does, so that the add-in finds its entry in the main program.
function(voltaryx_host_program target)
  if(WIN32)
    # Plain, undecorated export names, also for __stdcall on 32-bit.
    target_link_options(${target} PRIVATE "-Wl,--kill-at")
  else()
    target_link_options(${target} PRIVATE
      "-Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/substitute_host/program_exports.list")
  endif()
endfunction()
