# Writes the program's pictures (res/icons/*.svg) into one C++ source as
# texts, so that the program carries them as it carries its other resources.
# cmake -DICONS=<folder> -DOUT=<file.cpp> -P embed_icons.cmake
file(GLOB svgs ${ICONS}/*.svg)
list(SORT svgs)
set(body "// Generated from res/icons by cmake/embed_icons.cmake.\n#include \"controls/wx/VyIcons.h\"\n\nnamespace vy::icons {\n\nconst IconSource kSources[] = {\n")
set(count 0)
foreach(svg IN LISTS svgs)
  get_filename_component(name ${svg} NAME_WE)
  file(READ ${svg} text)
  string(APPEND body "    {\"${name}\", R\"svg(${text})svg\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\nconst std::size_t kSourceCount = ${count};\n\n}  // namespace vy::icons\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
