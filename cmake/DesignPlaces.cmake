# generated/ui/places.sh: the windows' design for the shell and Python checks (places, middles,
# texts, the skin's colours), written from ui/window_design.cpp by a program of the build
# machine's own, so a control added there is where the checks look. Made in every build, the
# packages' too, whose programs the smoke runs walk.
set(ozm_places ${CMAKE_BINARY_DIR}/generated/ui/places.sh)
set(ozm_places_sources ui/write_places.cpp ui/window_design.cpp ui/desktop_rules.cpp)
if(CMAKE_CROSSCOMPILING)
  # The target's compiler makes programs this machine cannot run: the host's builds this one.
  find_program(OZM_HOST_CXX NAMES c++ g++ REQUIRED)
  list(TRANSFORM ozm_places_sources PREPEND ${CMAKE_SOURCE_DIR}/)
  set(ozm_places_headers ui/window_design.h ui/desktop_rules.h core/ports.h core/memory_status.h)
  list(TRANSFORM ozm_places_headers PREPEND ${CMAKE_SOURCE_DIR}/)
  set(ozm_places_writer ${CMAKE_BINARY_DIR}/generated/write_places)
  add_custom_command(OUTPUT ${ozm_places}
    COMMAND ${OZM_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/generated
            ${ozm_places_sources} -o ${ozm_places_writer}
    COMMAND ${ozm_places_writer} ${ozm_places}
    DEPENDS ${ozm_places_sources} ${ozm_places_headers} ${CMAKE_BINARY_DIR}/generated/ui/version.h
    COMMENT "Writing the design's places for the checks" VERBATIM)
else()
  add_executable(ozm_write_places ui/write_places.cpp)
  target_link_libraries(ozm_write_places PRIVATE ozmirel_window_logic)
  add_custom_command(OUTPUT ${ozm_places} COMMAND ozm_write_places ${ozm_places} DEPENDS ozm_write_places
    COMMENT "Writing the design's places for the checks" VERBATIM)
endif()
add_custom_target(ozm_places ALL DEPENDS ${ozm_places})
