# The gallery's and the recollection's list files, made by nemtool from their text form in
# demo/lists/: cglist00.dat and hmlist00.dat as loose files in the game folder, cglist01.dat as a
# member of SCR.AOS (appended to _members before the archive is packed), so both ways of finding
# a list are used.
set(_list_dir ${CMAKE_CURRENT_SOURCE_DIR}/lists)
foreach(_list cglist00 hmlist00)
  string(SUBSTRING ${_list} 0 2 _kind)
  add_custom_command(OUTPUT ${DEMO_DIR}/${_list}.dat
    COMMAND $<TARGET_FILE:nemtool> list encode ${_kind} ${_list_dir}/${_list}.txt ${DEMO_DIR}/${_list}.dat
    DEPENDS nemtool ${_list_dir}/${_list}.txt VERBATIM)
  list(APPEND _outputs ${DEMO_DIR}/${_list}.dat)
endforeach()
add_custom_command(OUTPUT ${DEMO_WORK}/scr/cglist01.dat
  COMMAND $<TARGET_FILE:nemtool> list encode cg ${_list_dir}/cglist01.txt ${DEMO_WORK}/scr/cglist01.dat
  DEPENDS nemtool ${_list_dir}/cglist01.txt VERBATIM)
list(APPEND _members ${DEMO_WORK}/scr/cglist01.dat)
