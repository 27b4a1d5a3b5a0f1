# Writes OUTPUT, a C++ header holding the given DOS programs' bytes, so that the release
# tool carries the sample's programs inside itself and works wherever it is copied.
#   cmake -DOUTPUT=FILE -DPROGRAMS="A.EXE;B.EXE" -P embed_programs.cmake
set(text "// Made by embed_programs.cmake from the built sample programs; not edited by hand.\n")
set(table "")
set(index 0)
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  file(READ ${program} bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "static const unsigned char kSampleProgram${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", kSampleProgram${index}, sizeof kSampleProgram${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "struct SampleProgram {\n    const char* name;\n    const unsigned char* bytes;\n"
                   "    unsigned long size;\n};\n"
                   "static const SampleProgram kSamplePrograms[] = {\n${table}};\n")
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
