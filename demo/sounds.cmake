# The demo game's sounds: gen_sounds makes them as Ogg Vorbis files (and the voices' lip-sync
# files) into ${DEMO_SOUND_DIR}; then some are laid out as loose files in bgm/, cv/ and se/ of the
# game directory and the others packed into BGM.AOS, CV.AOS and SE.AOS, so both ways of finding a
# sound are used. Ambient loops live with the effects.
#
# Target: demo_sounds.

if(NOT DEFINED DEMO_DIR)
  set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
endif()
set(DEMO_SOUND_DIR ${CMAKE_BINARY_DIR}/demo-sounds CACHE INTERNAL "Sounds made for the demo game")
set(_sound_stamp ${DEMO_SOUND_DIR}/.made)
file(MAKE_DIRECTORY ${DEMO_SOUND_DIR} ${DEMO_DIR}/bgm ${DEMO_DIR}/cv ${DEMO_DIR}/se)

add_custom_command(OUTPUT ${_sound_stamp}
  COMMAND $<TARGET_FILE:gen_sounds> ${DEMO_SOUND_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_sound_stamp}
  DEPENDS gen_sounds
  COMMENT "Making the demo sounds"
  VERBATIM)

# FOLDER|FILE|WHERE: FOLDER of the generator's output, WHERE loose or the archive's name.
set(_demo_sounds
  "bgm|bgm01.ogg|loose" "bgm|bgm02.ogg|loose" "bgm|bgm03.ogg|loose" "bgm|bgm04.ogg|loose"
  "bgm|bgm05.ogg|BGM" "bgm|bgm06.ogg|BGM" "bgm|bgm07.ogg|BGM" "bgm|bgm08.ogg|BGM"
  "cv|aa0001.ogg|loose" "cv|aa0001.cog|loose" "cv|aa0002.ogg|loose" "cv|aa0002.cog|loose"
  "cv|aa0003.ogg|CV" "cv|aa0003.cog|CV" "cv|aa0004.ogg|CV" "cv|aa0004.cog|CV"
  "cv|ga0001.ogg|loose" "cv|ga0001.cog|loose" "cv|ga0002.ogg|CV" "cv|ga0002.cog|CV"
  "cv|ga0003.ogg|CV" "cv|ga0003.cog|CV"
  "cv|aa_sys00.ogg|CV" "cv|aa_sys03.ogg|CV" "cv|aa_sys04.ogg|CV" "cv|aa_sys05.ogg|CV" "cv|aa_sys06.ogg|CV" "cv|aa_sys07.ogg|CV"
  "se|se_click.ogg|loose" "se|se_chime.ogg|loose" "se|se_knock.ogg|SE" "se|se_select.ogg|SE"
  "se|se_paper.ogg|SE" "env|env_rain.ogg|loose" "env|env_wind.ogg|SE"
)

set(_sound_outputs)
set(_members_BGM)
set(_members_CV)
set(_members_SE)
foreach(_entry IN LISTS _demo_sounds)
  string(REPLACE "|" ";" _fields "${_entry}")
  list(GET _fields 0 _folder)
  list(GET _fields 1 _file)
  list(GET _fields 2 _where)
  set(_made ${DEMO_SOUND_DIR}/${_folder}/${_file})
  if(_where STREQUAL "loose")
    set(_game_folder ${_folder})
    if(_folder STREQUAL "env")
      set(_game_folder se)
    endif()
    set(_out ${DEMO_DIR}/${_game_folder}/${_file})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E copy ${_made} ${_out}
      DEPENDS ${_sound_stamp} VERBATIM)
    list(APPEND _sound_outputs ${_out})
  else()
    list(APPEND _members_${_where} ${_made})
  endif()
endforeach()

foreach(_archive BGM CV SE)
  add_custom_command(OUTPUT ${DEMO_DIR}/${_archive}.AOS
    COMMAND $<TARGET_FILE:nemtool> aos pack ${DEMO_DIR}/${_archive}.AOS ${_members_${_archive}}
    DEPENDS ${_sound_stamp} nemtool
    COMMENT "Packing ${_archive}.AOS"
    VERBATIM)
  list(APPEND _sound_outputs ${DEMO_DIR}/${_archive}.AOS)
endforeach()

add_custom_target(demo_sounds DEPENDS ${_sound_outputs})
