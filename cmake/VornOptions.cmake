# Compiler settings shared by every target of the project.

function(vorn_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

if(MINGW)
  # The C99 printf family of MinGW-w64 instead of the system C library's, so
  # that formatted text ("%.3f", "%lld", "%g") is the same on every platform.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
endif()

if(VORN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VORN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A shared library whose dynamic symbol table holds its factory and nothing
# else of ours; -Bsymbolic keeps its own calls from binding to a same-named
# symbol of another library in the process.
# On Windows the module-definition file does it: CreateObject, undecorated
# although it is __stdcall, is the DLL's only export; the load entry point
# comes along.
function(vorn_export_only_factory target)
  if(WIN32)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/vorn.def ${CMAKE_SOURCE_DIR}/platform/DllMain_win.cpp)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES PREFIX "")
    return()
  endif()
  set(script ${CMAKE_SOURCE_DIR}/cmake/factory-exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${script} -Wl,-Bsymbolic -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
endfunction()

# x86 targets (64- and 32-bit): the SSE2 kernels of dsp/ and the SSE2
# arithmetic rule of features/ and dsp/ hang on this one test.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x86|X86|i[3-6]86)$")
  set(VORN_TARGET_X86 ON)
else()
  set(VORN_TARGET_X86 OFF)
endif()
