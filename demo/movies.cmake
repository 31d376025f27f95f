# The demo game's movies: gen_movie draws and encodes the opening movie into movie/ of the game
# directory (played by the movie command) and a short clip beside the program (the avi command).
#
# Target: demo_movies.

if(NOT DEFINED DEMO_DIR)
  set(DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
endif()
file(MAKE_DIRECTORY ${DEMO_DIR}/movie)
add_custom_command(OUTPUT ${DEMO_DIR}/movie/opening.mpg ${DEMO_DIR}/clip.avi
  COMMAND $<TARGET_FILE:gen_movie> ${DEMO_DIR}
  DEPENDS gen_movie
  COMMENT "Making the demo movies"
  VERBATIM)
add_custom_target(demo_movies DEPENDS ${DEMO_DIR}/movie/opening.mpg ${DEMO_DIR}/clip.avi)
