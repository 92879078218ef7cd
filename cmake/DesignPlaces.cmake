# generated/ui/places.txt: the windows' design for the shell and Python checks (places, middles,
# texts, the skin's colours), written from ui/window_design.cpp by a program of the build
# machine's own, so a control added there is where the checks look. Made in every build, the
# packages' too, whose programs the smoke runs walk.
set(ozm_places ${CMAKE_BINARY_DIR}/generated/ui/places.txt)
if(CMAKE_CROSSCOMPILING)
  # The target's compiler makes programs this machine cannot run: the host's builds this one, from
  # the writer and the sources of the libraries it links natively, as one file; the headers it
  # reads come from the compiler (a depfile), so none is listed here.
  find_program(OZM_HOST_CXX NAMES c++ g++ REQUIRED)
  set(ozm_places_unity ${CMAKE_BINARY_DIR}/generated/write_places_all.cpp)
  set(ozm_places_writer ${CMAKE_BINARY_DIR}/generated/write_places)
  set(ozm_linked $<TARGET_PROPERTY:ozmirel_window_logic,SOURCES> $<TARGET_PROPERTY:ozmirel_core,SOURCES>)
  file(GENERATE OUTPUT ${ozm_places_unity} CONTENT
    "#include \"ui/write_places.cpp\"\n#include \"$<JOIN:$<FILTER:${ozm_linked},INCLUDE,\\.cpp$>,\"\n#include \">\"\n")
  add_custom_command(OUTPUT ${ozm_places}
    COMMAND ${OZM_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/generated
            -MD -MF ${ozm_places_writer}.d -MT ${ozm_places} ${ozm_places_unity} -o ${ozm_places_writer}
    COMMAND ${ozm_places_writer} ${ozm_places}
    DEPENDS ${ozm_places_unity} ${CMAKE_BINARY_DIR}/generated/ui/version.h
    DEPFILE ${ozm_places_writer}.d
    COMMENT "Writing the design's places for the checks" VERBATIM)
else()
  add_executable(ozm_write_places ui/write_places.cpp)
  target_link_libraries(ozm_write_places PRIVATE ozmirel_window_logic)
  add_custom_command(OUTPUT ${ozm_places} COMMAND ozm_write_places ${ozm_places} DEPENDS ozm_write_places
    COMMENT "Writing the design's places for the checks" VERBATIM)
endif()
add_custom_target(ozm_places ALL DEPENDS ${ozm_places})
