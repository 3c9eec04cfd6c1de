# Code generation for every target. The libraries are compiled as
# position-independent code (the device library links them into a shared
# object), which by default lets the dynamic linker replace any function of
# external linkage, so the compiler may not inline one into its callers in
# another function: the modules' per-sample helpers stayed calls.
# Nothing of ours is meant to be interposed (symbols stay exported, only
# calls within a library bind to its own definitions), so say so.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-semantic-interposition NODLET_HAVE_NO_SEMANTIC_INTERPOSITION)
if(NODLET_HAVE_NO_SEMANTIC_INTERPOSITION)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-semantic-interposition>)
endif()
