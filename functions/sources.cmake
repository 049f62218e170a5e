# The worksheet functions' sources, one per topic: compiled into the add-in
# modules (../addin) and into the WebAssembly module (../wasm).
set(VOLTARYX_FUNCTION_SOURCES
  capacitor.cpp
  dropper.cpp
  networks.cpp
  parallel.cpp
  reactance.cpp
  rectifier.cpp
  ripple_search.cpp
  skin.cpp
  switcher.cpp
  thermal.cpp
  trace.cpp
  waveforms.cpp
)
list(TRANSFORM VOLTARYX_FUNCTION_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/functions/")
