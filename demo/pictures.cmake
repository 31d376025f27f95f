# The demo game's pictures: gen_pictures draws them as PNG files (plus description files for the
# animated ones) into ${DEMO_ART_DIR}/png, `nemtool pic encode` turns each into the picture kind
# the game uses, and the results are laid out in the game directory: some as loose files in GRP/,
# the others packed into GRP.AOS, so both ways of finding a picture are used.
#
# Target: demo_pictures (everything), demo_art (only the drawing step).
# docs/demo-art.md describes every picture.

if(NOT DEFINED DEMO_DIR)
  set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
endif()
set(DEMO_ART_DIR ${CMAKE_BINARY_DIR}/demo-art CACHE INTERNAL "Pictures drawn for the demo game, before encoding")

set(_art_png ${DEMO_ART_DIR}/png)
set(_art_enc ${DEMO_ART_DIR}/encoded)
set(_art_stamp ${_art_png}/.drawn)
file(MAKE_DIRECTORY ${_art_png} ${_art_enc} ${DEMO_DIR}/GRP)

# One entry per picture: NAME|KIND|FILE|WHERE[|cmp]
#   NAME  the generator's output (NAME.png, or NAME.json for frames and parts)
#   KIND  the picture kind written
#   FILE  the file name in the game
#   WHERE loose (GRP/) or aos (GRP.AOS)
#   cmp   Huffman-code the result (.cmp)
set(_demo_pictures
  "bg_sky|24|bg_sky.bmp|loose"
  "bg_room|24|bg_room.cmp|aos|cmp"
  "bg_street|24|bg_street.bmp|aos"
  "bg_field|24|bg_field.bmp|loose"
  "ev_fireworks|24|ev_fireworks.cmp|aos|cmp"
  "title_bg|24|title_bg.bmp|loose"
  "aa_aoi|2|aa_aoi.abm|aos"
  "chr_ren|3|chr_ren.abm|aos"
  "bg_memory|8|bg_memory.bmp|aos"
  "obj_lantern|1|obj_lantern.abm|loose"
  "obj_cat|f8|obj_cat.abm|aos"
  "rule_wipe|8|rule_wipe.msk|loose"
  "rule_radial|8|rule_radial.msk|loose"
  "rule_blinds|8|rule_blinds.msk|aos"
  "rule_flower|8|rule_flower.msk|loose"
  "ov_light|32|ov_light.abm|loose"
  "ov_mist|32|ov_mist.abm|aos"
  "btn_start|32|btn_start.abm|loose"
  "btn_load|32|btn_load.abm|loose"
  "btn_gallery|32|btn_gallery.abm|loose"
  "btn_recollect|32|btn_recollect.abm|loose"
  "btn_music|32|btn_music.abm|aos"
  "btn_endings|32|btn_endings.abm|aos"
  "btn_settings|32|btn_settings.abm|aos"
  "btn_quit|32|btn_quit.abm|aos"
  "gauge_frame|32|gauge_frame.abm|aos"
  "msgwnd|32|msgwnd.abm|loose"
  "namewnd1|24|namewnd1.abm|aos"
  "namecell1|24|namecell1.bmp|loose"
  "msgcell1|24|msgcell1.bmp|aos"
  "wbtn_log|32|wbtn_log.abm|loose"
  "wbtn_auto|32|wbtn_auto.abm|loose"
  "wbtn_skip|32|wbtn_skip.abm|aos"
  "wbtn_qsave|32|wbtn_qsave.abm|loose"
  "wbtn_qload|32|wbtn_qload.abm|aos"
  "prompt_page|32|prompt_page.abm|loose"
  "prompt_line|32|prompt_line.abm|loose"
  "choice_bar|32|choice_bar.abm|aos"
  "qload_yn|32|qload_yn.abm|loose"
  "end_yn|32|end_yn.abm|loose"
  "title_yn|32|title_yn.abm|aos"
  "cfini_yn|32|cfini_yn.abm|aos"
  "ld_logo|24|ld_logo.bmp|loose"
  "ld_logo2|24|ld_logo2.bmp|aos"
  "save_bk|24|save_bk.bmp|loose"
  "load_bk|24|load_bk.bmp|aos"
  "save_cp|32|save_cp.abm|loose"
  "load_cp|32|load_cp.abm|aos"
  "save_yn|32|save_yn.abm|loose"
  "load_yn|32|load_yn.abm|aos"
  "wbtn_save|32|wbtn_save.abm|loose"
  "wbtn_load|32|wbtn_load.abm|aos"
  "cfm_bk0|24|cfm_bk0.bmp|loose"
  "cfm_bk1|24|cfm_bk1.bmp|aos"
  "cfm_cp|32|cfm_cp.abm|loose"
  "msgwnd1|32|msgwnd1.abm|aos"
  "sti_bk00|24|sti_bk00.bmp|loose"
  "sti_bk01|24|sti_bk01.bmp|aos"
  "sti_cp|32|sti_cp.abm|loose"
  "k_dwn00|msk|k_dwn00.msk|loose"
  "eff101a|3|eff101a.abm|aos"
  "wbtn_stigma|32|wbtn_stigma.abm|loose"
  "bgmm_bk|24|bgmm_bk.bmp|loose"
  "bgmm_cp|32|bgmm_cp.abm|aos"
  "bgmm000|32|bgmm000.abm|loose"
  "endm_bk|24|endm_bk.bmp|aos"
  # The gallery and the recollection (docs/system-screens.md).
  "cg_sky|24|cg_sky.bmp|loose"
  "cg_street1|24|cg_street1.bmp|aos"
  "cg_street2|24|cg_street2.bmp|aos"
  "cg_street3|24|cg_street3.bmp|loose"
  "cg_fireworks|24|cg_fireworks.bmp|aos"
  "cg_field|24|cg_field.bmp|loose"
  "cg_card01|24|cg_card01.bmp|loose"
  "cg_card02|24|cg_card02.bmp|aos"
  "cg_card03|24|cg_card03.bmp|aos"
  "cg_card04|24|cg_card04.bmp|aos"
  "cg_card05|24|cg_card05.bmp|aos"
  "cg_card06|24|cg_card06.bmp|aos"
  "cg_card07|24|cg_card07.bmp|aos"
  "cg_card08|24|cg_card08.bmp|aos"
  "cg_card09|24|cg_card09.bmp|aos"
  "cg_card10|24|cg_card10.bmp|aos"
  "cgm000|24|cgm000.bmp|loose"
  "cgm100|24|cgm100.bmp|aos"
  "cgm101|24|cgm101.bmp|aos"
  "hm000|24|hm000.bmp|loose"
  "cgm_bk0|24|cgm_bk0.bmp|loose"
  "cgm_bk1|24|cgm_bk1.bmp|aos"
  "hm_bk0|24|hm_bk0.bmp|aos"
  "cgm_cp|32|cgm_cp.abm|loose"
  "hm_cp|32|hm_cp.abm|aos"
  "cgm_no|32|cgm_no.abm|aos"
  "hm_no|32|hm_no.abm|loose"
)

# Drawing is one quick run of the generator for the whole set.
add_custom_command(OUTPUT ${_art_stamp}
  COMMAND $<TARGET_FILE:gen_pictures> ${_art_png}
  COMMAND ${CMAKE_COMMAND} -E touch ${_art_stamp}
  DEPENDS gen_pictures
  COMMENT "Drawing the demo pictures"
  VERBATIM)
add_custom_target(demo_art DEPENDS ${_art_stamp})

set(_loose_files)
set(_aos_members)
foreach(_entry IN LISTS _demo_pictures)
  string(REPLACE "|" ";" _fields "${_entry}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _kind)
  list(GET _fields 2 _file)
  list(GET _fields 3 _where)
  list(LENGTH _fields _count)
  set(_options --kind ${_kind})
  if(_count GREATER 4)
    list(APPEND _options --cmp)
  endif()
  if(_kind STREQUAL "1" OR _kind STREQUAL "2" OR _kind STREQUAL "3")
    set(_input ${_art_png}/${_name}.json)
  else()
    set(_input ${_art_png}/${_name}.png)
  endif()
  if(_where STREQUAL "loose")
    set(_out ${DEMO_DIR}/GRP/${_file})
    list(APPEND _loose_files ${_out})
  else()
    set(_out ${_art_enc}/${_file})
    list(APPEND _aos_members ${_out})
  endif()
  add_custom_command(OUTPUT ${_out}
    COMMAND $<TARGET_FILE:nemtool> pic encode ${_options} ${_input} ${_out}
    DEPENDS ${_art_stamp} nemtool
    VERBATIM)
endforeach()

add_custom_command(OUTPUT ${DEMO_DIR}/GRP.AOS
  COMMAND $<TARGET_FILE:nemtool> aos pack ${DEMO_DIR}/GRP.AOS ${_aos_members}
  DEPENDS ${_aos_members} nemtool
  COMMENT "Packing GRP.AOS"
  VERBATIM)

add_custom_target(demo_pictures DEPENDS ${_loose_files} ${DEMO_DIR}/GRP.AOS)
