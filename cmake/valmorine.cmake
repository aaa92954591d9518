# Shared build helpers.

# valmorine_test(NAME <name> SOURCES <files...> LIBS <libs...>)
# A GoogleTest executable whose cases run headless under ctest (the test main sets the environment).
function(valmorine_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest ${CMAKE_DL_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# valmorine_embed(TARGET <object-library-name> ENTRIES <type> <id> <file> [<type> <id> <file> ...])
# Builds an object library that puts each file into the executable and registers it
# in the resource registry as (type, "#id") before main runs. Link the object library
# into the executable (object libraries always keep their objects).
function(valmorine_embed)
  cmake_parse_arguments(E "" "TARGET" "ENTRIES" ${ARGN})
  list(LENGTH E_ENTRIES n)
  math(EXPR rem "${n} % 3")
  if(NOT rem EQUAL 0)
    message(FATAL_ERROR "valmorine_embed: ENTRIES come in threes (type id file)")
  endif()
  set(asm "")
  set(decl "")
  set(table "")
  set(deps "")
  set(i 0)
  while(i LESS n)
    list(GET E_ENTRIES ${i} type)
    math(EXPR j "${i} + 1")
    list(GET E_ENTRIES ${j} id)
    math(EXPR j "${i} + 2")
    list(GET E_ENTRIES ${j} file)
    get_filename_component(file "${file}" ABSOLUTE)
    math(EXPR k "${i} / 3")
    set(sym "valmorine_res_${E_TARGET}_${k}")
    string(APPEND asm "    .section .rodata.${sym},\"a\"\n    .balign 16\n    .global ${sym}_begin\n    .global ${sym}_end\n${sym}_begin:\n    .incbin \"${file}\"\n${sym}_end:\n    .byte 0\n")
    string(APPEND decl "extern \"C\" const unsigned char ${sym}_begin[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    string(APPEND table "    {\"${type}\", \"#${id}\", ${sym}_begin, ${sym}_end},\n")
    list(APPEND deps "${file}")
    math(EXPR i "${i} + 3")
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${E_TARGET}_embed)
  file(MAKE_DIRECTORY ${dir})
  string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
  file(CONFIGURE OUTPUT ${dir}/embed.S CONTENT "${asm}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/embed.cpp CONTENT
"#include \"platform/win32/resources.h\"
${decl}
namespace {
struct Entry { const char* type; const char* name; const unsigned char* begin; const unsigned char* end; };
const Entry kEntries[] = {
${table}    {nullptr, nullptr, nullptr, nullptr}
};
struct Registrar {
    Registrar() {
        for (const Entry* e = kEntries; e->type; ++e)
            platform::RegisterResource(e->type, e->name, e->begin, static_cast<std::size_t>(e->end - e->begin));
    }
} registrar;
}
" @ONLY)
  add_library(${E_TARGET} OBJECT ${dir}/embed.S ${dir}/embed.cpp)
  target_include_directories(${E_TARGET} PRIVATE ${PROJECT_SOURCE_DIR})
  set_source_files_properties(${dir}/embed.S PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()

# valmorine_library(<name> [DEPS <libs...>])
# A subsystem library made of every .cpp in the current folder.
function(valmorine_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# valmorine_folder_tests(<name> LIBS <libs...>)
# One test executable made of every *_test.cpp in the current folder.
function(valmorine_folder_tests name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    valmorine_test(NAME ${name} SOURCES ${sources} LIBS ${F_LIBS})
  endif()
endfunction()
