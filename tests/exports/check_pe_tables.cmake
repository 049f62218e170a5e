# Reads the export and import tables of a Windows binary with objdump and
# compares them with what it must have:
#
#   cmake -DOBJDUMP=<objdump> -DBINARY=<file> [-DEXPORTS=<name,...>]
#         -P check_pe_tables.cmake
#
# Every name of EXPORTS must be exported, under exactly that name, and
# nothing else. Every imported DLL must be one that every Windows
# installation has: no C++ runtime, GCC support or threads DLL travels with
# our binaries. No
# wide printf is imported or linked in either (when the binary keeps its
# symbol table, it is read too): what "%s" means in a wide format differs
# between C libraries, so our texts are formatted without one.
cmake_minimum_required(VERSION 3.25)

set(system_dlls kernel32.dll user32.dll shell32.dll advapi32.dll msvcrt.dll)

foreach(required OBJDUMP BINARY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_pe_tables: ${required} is not set")
  endif()
endforeach()
if(NOT EXISTS "${BINARY}")
  message(FATAL_ERROR "no such binary: ${BINARY}")
endif()

string(REPLACE "," ";" expected "${EXPORTS}")
execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}"
  OUTPUT_VARIABLE dump ERROR_VARIABLE dump_error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed: ${dump_error}")
endif()
string(REPLACE ";" "\\;" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

# Exports: the lines "[   n] Name" after "[Ordinal/Name Pointer] Table".
# Imports: the lines "DLL Name: X.dll".
set(exported)
set(imported)
set(imported_functions)
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    list(APPEND imported "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)$")
    list(APPEND imported_functions "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(faults)
foreach(name IN LISTS expected)
  if(NOT name IN_LIST exported)
    list(APPEND faults "missing export: ${name}")
  endif()
endforeach()
foreach(name IN LISTS exported)
  if(NOT name IN_LIST expected)
    list(APPEND faults "unexpected export: ${name}")
  endif()
endforeach()
list(LENGTH exported export_count)
list(REMOVE_DUPLICATES exported)
list(LENGTH exported distinct_count)
if(NOT export_count EQUAL distinct_count)
  list(APPEND faults "a name is exported twice")
endif()
if(imported STREQUAL "")
  list(APPEND faults "no import table read: is this a Windows binary?")
endif()
foreach(dll IN LISTS imported)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls)
    list(APPEND faults "imports ${dll}, which not every Windows has")
  endif()
endforeach()

foreach(function IN LISTS imported_functions)
  if(function MATCHES "wprintf")
    list(APPEND faults "imports ${function}: wide formats differ between C libraries")
  endif()
endforeach()
if(imported_functions STREQUAL "")
  list(APPEND faults "no imported function read")
endif()

execute_process(COMMAND "${OBJDUMP}" -t "${BINARY}"
  OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE status)
if(status EQUAL 0)
  string(REGEX MATCHALL "[A-Za-z0-9_]*wprintf[A-Za-z0-9_]*" linked "${symbols}")
  if(linked)
    list(REMOVE_DUPLICATES linked)
    list(JOIN linked ", " linked)
    list(APPEND faults "links ${linked}: wide formats differ between C libraries")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${BINARY}:\n  ${text}\nexports: ${exported}\nimports: ${imported}")
endif()
list(LENGTH exported n)
message(STATUS "${BINARY}: ${n} exports as expected; imports ${imported}")
